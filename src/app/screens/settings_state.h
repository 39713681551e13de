#pragma once
// SettingsScreenState: the C++ side of the settings screen. It shows the settings and the account
// as the rows read them, stores every change through the settings holder, and runs the rows'
// actions: changing the library folder (with the offer to import the photos in it), the country
// picker, clearing the journal, the legal pages, deleting the account and signing out, exporting
// the journal to a file and backing the library up. Long work (export, backup) runs on a worker
// thread; the row shows its progress.
//
// Every action that goes on after a dialog or a chooser checks that the screen is still there
// before it touches it again.

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlparserstatus.h>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <optional>

#include "constants/country_config_registry.h"
#include "providers/settings_notifier.h"

class AppServices;

class SettingsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Row subtitles and controls.
    Q_PROPERTY(QString libraryText READ libraryText NOTIFY changed)
    Q_PROPERTY(QString homeCountry READ homeCountry NOTIFY changed)
    Q_PROPERTY(QString homeCountryName READ homeCountryName NOTIFY changed)
    Q_PROPERTY(bool imperial READ imperial NOTIFY changed)
    Q_PROPERTY(QString unitsText READ unitsText NOTIFY changed)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY changed) // 0 system, 1 light, 2 dark
    Q_PROPERTY(QString themeText READ themeText NOTIFY changed)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY changed)
    Q_PROPERTY(QString aboutText READ aboutText NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString signOutText READ signOutText NOTIFY changed) // "" without a display name
    // Export and backup in progress: the row's progress (0–1, negative while unknown) and line.
    Q_PROPERTY(bool exporting READ exporting NOTIFY workChanged)
    Q_PROPERTY(double exportProgress READ exportProgress NOTIFY workChanged)
    Q_PROPERTY(QString exportStatus READ exportStatus NOTIFY workChanged)
    Q_PROPERTY(bool backingUp READ backingUp NOTIFY workChanged)
    Q_PROPERTY(double backupProgress READ backupProgress NOTIFY workChanged)
    Q_PROPERTY(QString backupStatus READ backupStatus NOTIFY workChanged)
    Q_PROPERTY(bool hasLibrary READ hasLibrary NOTIFY changed)

public:
    explicit SettingsScreenState(QObject *parent = nullptr);
    ~SettingsScreenState() override;

    // Works on `services` (QML: the engine's graph, taken when the component is complete).
    void attach(AppServices &services);
    void classBegin() override {}
    void componentComplete() override;

    // Rules.
    // The photos the import offer counts: the files directly in `folder` (no sub-folders) whose
    // lower-cased extension is .jpg, .jpeg or .png, sorted. None when the folder does not exist;
    // throws when it exists but cannot be listed.
    static QStringList findTopLevelImages(const QString &folder);
    // "Found 1 image in the selected folder.\n\nWould you like to import them now?"
    static QString importOfferText(int count);
    // The countries whose name contains `search` (both lower-cased), in list order.
    static QList<CountryListEntry> filterCountries(const QList<CountryListEntry> &countries, const QString &search);
    // The service's address followed by `path` ("/privacy").
    static QString legalPageAddress(const QString &baseUrl, const QString &path);
    static QString themeSubtitle(ThemeMode mode);
    // A day typed as YYYY-MM-DD; an empty text is no day. Throws std::invalid_argument for any
    // other text.
    static std::optional<QDate> parseDay(const QString &text);

    QString libraryText() const;
    QString homeCountry() const;
    QString homeCountryName() const;
    bool imperial() const;
    QString unitsText() const;
    int themeIndex() const;
    QString themeText() const;
    bool mapTilesEnabled() const;
    QString aboutText() const;
    bool signedIn() const;
    QString signOutText() const;
    bool hasLibrary() const;
    bool exporting() const { return bool(m_export); }
    double exportProgress() const;
    QString exportStatus() const;
    bool backingUp() const { return bool(m_backup); }
    double backupProgress() const;
    QString backupStatus() const;

    // The country picker's rows for `search`: [{code, name, current}].
    Q_INVOKABLE QVariantList countryRows(const QString &search) const;

    // Row actions, started without waiting.
    Q_INVOKABLE void changeLibraryFolder();
    Q_INVOKABLE void pickCountry(const QString &code);
    Q_INVOKABLE void setImperial(bool imperial);
    Q_INVOKABLE void setTheme(int index);
    Q_INVOKABLE void setMapTiles(bool enabled);
    Q_INVOKABLE void clearAllData();
    Q_INVOKABLE void openLegalPage(const QString &path);
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void signOut();
    // Checks the export choices; "" when they are fine (the export then starts: file chooser,
    // progress, message), else the problem to show in the export dialog. `format` is "csv",
    // "gpx", "kml" or "geojson"; `from` and `to` are YYYY-MM-DD or empty.
    Q_INVOKABLE QString exportJournal(const QString &format, const QString &from, const QString &to);
    Q_INVOKABLE void backUpLibrary();
    // Stops the export or backup that is running.
    Q_INVOKABLE void cancelWork();

    // The tasks behind the actions (tests await them).
    QCoro::Task<void> changeLibraryFolderTask();
    QCoro::Task<void> clearAllDataTask();
    QCoro::Task<void> deleteAccountTask();
    QCoro::Task<void> exportTask(QString format, std::optional<QDate> from, std::optional<QDate> to);
    QCoro::Task<void> backupTask();

Q_SIGNALS:
    void changed();
    void workChanged();

private:
    struct Work {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        std::atomic<int> phase{0};
        std::atomic<bool> cancel{false};
    };

    QPointer<AppServices> m_app;
    std::shared_ptr<Work> m_export;
    std::shared_ptr<Work> m_backup;
    QTimer m_progressTimer;
};
