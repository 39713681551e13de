#pragma once
// EditCatchState: the catch edit sheet (EditCatchSheet.qml). Given a catch id, it gives the
// fields' first texts (weight and length in grams and millimetres, whatever the unit system) and
// saves the edited texts through the catch holder: title, date, position and photos stay as they
// were. A journal validation failure is reported by `failed` and the sheet stays open.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "providers/catch_notifier.h"

class EditCatchState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(QString catchId READ catchId WRITE setCatchId NOTIFY inputsChanged REQUIRED)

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

    bool found() const { return m_found; }
    QString species() const { return m_fields.species; }
    QString weight() const { return m_fields.weight; }
    QString length() const { return m_fields.length; }
    QString method() const { return m_fields.method; }
    QString bait() const { return m_fields.bait; }
    QString rig() const { return m_fields.rig; }
    QString notes() const { return m_fields.notes; }
    bool saving() const { return m_saving; }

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
    void setSaving(bool value);

    QPointer<CatchNotifier> m_catches;
    QString m_catchId;
    bool m_found = false;
    bool m_saving = false;
    Fields m_fields;
};
