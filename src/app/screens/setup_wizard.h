#pragma once
// SetupWizard: the state and rules of the first-run wizard (SetupScreen.qml declares one). Three
// steps (welcome, home country, library folder); finishing saves the country and the library root
// through the settings and then offers, through Prompts, to import the photos already in that
// folder.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "app/import_actions.h"
#include "app/platform_access.h"
#include "app/prompts.h"
#include "constants/country_config_registry.h"
#include "providers/settings_notifier.h"


class SetupWizard : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs: the settings it saves to, the platform (documents folder, folder chooser, countries),
    // the imports that run the offered sync, and the prompts that make the offer.
    Q_PROPERTY(SettingsNotifier *settings MEMBER m_settings NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(PlatformAccess *platform MEMBER m_platform NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(ImportActions *imports MEMBER m_imports NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(Prompts *prompts MEMBER m_prompts NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString selectedCountry READ selectedCountry WRITE selectCountry NOTIFY changed)
    Q_PROPERTY(QString defaultPath READ defaultPath NOTIFY changed)
    Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY changed)
    Q_PROPERTY(bool loadingDefault READ loadingDefault NOTIFY changed)
    Q_PROPERTY(bool finishing READ finishing NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QVariantList countries READ countries NOTIFY changed)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY changed)
    Q_PROPERTY(QString locationTitle READ locationTitle NOTIFY changed)
    Q_PROPERTY(QString libraryFolderText READ libraryFolderText NOTIFY changed)
    Q_PROPERTY(bool showUseDefault READ showUseDefault NOTIFY changed)
    Q_PROPERTY(QString stepText READ stepText NOTIFY changed)
    Q_PROPERTY(QString finishError READ finishError NOTIFY changed)

public:
    static constexpr int kSteps = 3;

    explicit SetupWizard(QObject *parent = nullptr);
    // Reads the home country from the settings and starts looking up the documents folder; QML
    // does this once its inputs are set.
    void start();
    void classBegin() override {}
    void componentComplete() override { start(); }

    // Pure rules.
    // (code, name) pairs whose name contains `search` (lower-cased both), sorted by name in
    // code-unit order.
    static QList<CountryListEntry> filterCountries(const CountryConfigMap &configs, const QString &search);
    // The folder the services will use: `path` joined with "Lunkerlog" by the platform's rules.
    static QString libraryFolderFor(const QString &path);
    // The photos the import would take from `folder` (.jpg, .jpeg, .png, .heic, .heif in any case;
    // with `recursive`, of its whole tree, as media::listPhotoFiles walks it), sorted; none when the
    // folder does not exist. Throws when the folder cannot be listed.
    static QStringList findImages(const QString &folder, bool recursive = false);
    static QString importOfferText(int count);

    int step() const { return m_step; }
    QString selectedCountry() const { return m_country; }
    void selectCountry(const QString &code);
    QString defaultPath() const { return m_defaultPath.value_or(QString()); }
    QString selectedPath() const { return m_selectedPath.value_or(QString()); }
    bool loadingDefault() const { return m_loadingDefault; }
    bool finishing() const { return m_finishing; }
    bool canContinue() const;
    QString search() const { return m_search; }
    void setSearch(const QString &text);
    QVariantList countries() const;
    QString noMatchText() const;
    QString locationTitle() const;
    QString libraryFolderText() const;
    bool showUseDefault() const;
    QString stepText() const { return QStringLiteral("Step %1 of %2").arg(m_step + 1).arg(kSteps); }
    QString finishError() const { return m_finishError; }

    Q_INVOKABLE void next();  // Continue on steps 0 and 1, Finish on step 2
    Q_INVOKABLE void back();  // previous step; nothing on step 0 or while finishing
    Q_INVOKABLE void useDefaultLocation();
    Q_INVOKABLE void chooseFolder();

    QCoro::Task<void> lookUpDefaultPath();
    QCoro::Task<void> pickFolder();
    QCoro::Task<void> finish();

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    QPointer<SettingsNotifier> m_settings;
    QPointer<PlatformAccess> m_platform;
    QPointer<ImportActions> m_imports;
    QPointer<Prompts> m_prompts;
    bool m_started = false;
    int m_step = 0;
    QString m_country;
    std::optional<QString> m_defaultPath;
    std::optional<QString> m_selectedPath;
    bool m_loadingDefault = true;
    bool m_finishing = false;
    QString m_search;
    QString m_finishError;
};
