#pragma once
// CatchFormState: the catch details form (CatchDetailsForm.qml) of the add-catch sheet. It offers
// the drop-downs' options and the suggestions from earlier catches (kept current as the catches
// and the home country change), the unit suffixes of the settings' unit system, the values chosen
// in the four drop-downs (absent until chosen, "" for absent), and save(): the form's CatchInput,
// converted to grams and millimetres, as a map for QML.

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/platform_access.h"
#include "domain/catch_form.h"
#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"

// A CatchInput for QML and back: the keys of its fields, absent ones left out.
QVariantMap catchInputToMap(const CatchInput &input);
CatchInput catchInputFromMap(const QVariantMap &map);

class CatchFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    // The country registry (`Platform`), for the home country's species.
    Q_PROPERTY(PlatformAccess *platform READ platform WRITE setPlatform NOTIFY inputsChanged REQUIRED)

    Q_PROPERTY(QString weightSuffix READ weightSuffixText NOTIFY changed)
    Q_PROPERTY(QString lengthSuffix READ lengthSuffixText NOTIFY changed)
    Q_PROPERTY(QStringList speciesOptions READ speciesOptions NOTIFY changed)
    Q_PROPERTY(QStringList speciesExtras READ speciesExtras NOTIFY changed)
    Q_PROPERTY(QStringList methodOptions READ methodOptions CONSTANT)
    Q_PROPERTY(QStringList methodExtras READ methodExtras NOTIFY changed)
    Q_PROPERTY(QStringList baitOptions READ baitOptions CONSTANT)
    Q_PROPERTY(QStringList baitExtras READ baitExtras NOTIFY changed)
    Q_PROPERTY(QStringList rigOptions READ rigOptions CONSTANT)
    Q_PROPERTY(QStringList rigExtras READ rigExtras NOTIFY changed)
    // The weight and length fields' input filter: digits with at most one decimal point.
    Q_PROPERTY(QRegularExpression numberPattern READ numberPattern CONSTANT)

    // The drop-downs' chosen values ("" while absent).
    Q_PROPERTY(QString species MEMBER m_species NOTIFY valuesChanged)
    Q_PROPERTY(QString method MEMBER m_method NOTIFY valuesChanged)
    Q_PROPERTY(QString bait MEMBER m_bait NOTIFY valuesChanged)
    Q_PROPERTY(QString rig MEMBER m_rig NOTIFY valuesChanged)

public:
    explicit CatchFormState(QObject *parent = nullptr);

    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *value);
    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *value);
    PlatformAccess *platform() const { return m_platform; }
    void setPlatform(PlatformAccess *value);

    QString weightSuffixText() const { return weightSuffix(units()); }
    QString lengthSuffixText() const { return lengthSuffix(units()); }
    QStringList speciesOptions() const { return m_countrySpecies; }
    QStringList speciesExtras() const { return m_speciesExtras; }
    QStringList methodOptions() const { return builtInMethods(); }
    QStringList methodExtras() const { return m_methodExtras; }
    QStringList baitOptions() const { return builtInBaits(); }
    QStringList baitExtras() const { return m_baitExtras; }
    QStringList rigOptions() const { return builtInRigs(); }
    QStringList rigExtras() const { return m_rigExtras; }
    QRegularExpression numberPattern() const;

    // The journal's limit on the weight or length as typed, in the unit typed ("Must be under
    // 500 kg"), or "" within it.
    Q_INVOKABLE QString weightError(const QString &text) const { return formWeightLimitText(text, units()); }
    Q_INVOKABLE QString lengthError(const QString &text) const { return formLengthLimitText(text, units()); }

    // The form's CatchInput as a map, or an undefined value when the trimmed title is empty.
    Q_INVOKABLE QVariant save(const QString &title, const QString &weight, const QString &length,
                              const QString &notes) const;

Q_SIGNALS:
    void inputsChanged();
    void changed();
    void valuesChanged();

private:
    UnitSystem units() const;
    void recompute();

    QPointer<SettingsNotifier> m_settings;
    QPointer<CatchNotifier> m_catches;
    QPointer<PlatformAccess> m_platform;
    QStringList m_countrySpecies;
    QStringList m_speciesExtras;
    QStringList m_methodExtras;
    QStringList m_baitExtras;
    QStringList m_rigExtras;
    QString m_species;
    QString m_method;
    QString m_bait;
    QString m_rig;
};
