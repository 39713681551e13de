#pragma once
// EditCatchState: the catch edit sheet (EditCatchSheet.qml). Given a catch id, it gives the
// fields' first texts (weight and length in the units of the add sheet: kg or lb, cm or in, as
// the settings' unit system says) and saves the edited texts through the catch holder in grams and
// millimetres: title, date, position and photos stay as they were. A journal validation failure
// is reported by `failed` and the sheet stays open.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"

class EditCatchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(QString catchId READ catchId WRITE setCatchId NOTIFY inputsChanged REQUIRED)
    // The unit system of weight and length (metric without settings).
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged)
    Q_PROPERTY(QString weightSuffix READ weightSuffixText NOTIFY loaded)
    Q_PROPERTY(QString lengthSuffix READ lengthSuffixText NOTIFY loaded)

    // The first texts of the fields, read when the inputs are set.
    Q_PROPERTY(bool found READ found NOTIFY loaded)
    Q_PROPERTY(QString species READ species NOTIFY loaded)
    Q_PROPERTY(QString weight READ weight NOTIFY loaded)
    Q_PROPERTY(QString length READ length NOTIFY loaded)
    Q_PROPERTY(QString method READ method NOTIFY loaded)
    Q_PROPERTY(QString bait READ bait NOTIFY loaded)
    Q_PROPERTY(QString rig READ rig NOTIFY loaded)
    Q_PROPERTY(QString notes READ notes NOTIFY loaded)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    inline static const QString kTag = QStringLiteral("EditCatchSheet");
    explicit EditCatchState(QObject *parent = nullptr);

    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *value);
    QString catchId() const { return m_catchId; }
    void setCatchId(const QString &value);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *value);
    QString weightSuffixText() const;
    QString lengthSuffixText() const;

    bool found() const { return m_found; }
    QString species() const { return m_fields.species; }
    QString weight() const { return m_fields.weight; }
    QString length() const { return m_fields.length; }
    QString method() const { return m_fields.method; }
    QString bait() const { return m_fields.bait; }
    QString rig() const { return m_fields.rig; }
    QString notes() const { return m_fields.notes; }
    bool saving() const { return m_saving; }

    // The journal's limit on the field as typed ("Must be under 500 kg"), or "".
    Q_INVOKABLE QString weightError(const QString &text) const;
    Q_INVOKABLE QString lengthError(const QString &text) const;

    // Stores the edited catch; emits saved() when stored, failed(message) when not.
    Q_INVOKABLE void save(const QString &species, const QString &weight, const QString &length, const QString &method,
                          const QString &bait, const QString &rig, const QString &notes);

Q_SIGNALS:
    void inputsChanged();
    void loaded();
    void savingChanged();
    void saved();
    void failed(const QString &message);

private:
    struct Fields {
        QString species, weight, length, method, bait, rig, notes;
    };
    void load();
    UnitSystem units() const;
    void setSaving(bool value);

    QPointer<CatchNotifier> m_catches;
    QPointer<SettingsNotifier> m_settings;
    UnitSystem m_units = UnitSystem::metric; // of the texts given at the last load
    QString m_catchId;
    bool m_found = false;
    bool m_saving = false;
    Fields m_fields;
};
