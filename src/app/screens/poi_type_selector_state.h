#pragma once
// PoiTypeSelectorState: the pin tag selector (PoiTypeSelector.qml). Its chips are the four pin
// types of the selector, then the saved custom tags and the custom tag last added in this sheet
// (when it is not among them). Chips toggle; the selection keeps the order tags were added in.
// choice() gives the pin's type and tags; storing new custom tags is the caller's.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class PoiTypeSelectorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The user's saved custom tags (Settings.customPoiTags or a copy).
    Q_PROPERTY(QStringList customTags READ customTags WRITE setCustomTags NOTIFY changed)
    // Each {key, label, icon, color, custom, selected}.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QStringList selection READ selection NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(QString lastAddedTag READ lastAddedTag NOTIFY changed)

public:
    using QObject::QObject;

    QStringList customTags() const { return m_customTags; }
    void setCustomTags(const QStringList &tags);
    QVariantList chips() const;
    QStringList selection() const { return m_selection; }
    QString buttonText() const;
    QString lastAddedTag() const { return m_lastAdded; }

    Q_INVOKABLE void toggle(const QString &key);
    // A custom tag typed in the "Custom Tag" dialog (trimmed; ignored when empty): it becomes the
    // last added tag and is selected.
    Q_INVOKABLE bool addCustomTag(const QString &text);
    // {type, tags, label: undefined}; the type is empty while nothing is selected.
    Q_INVOKABLE QVariantMap choice() const;

Q_SIGNALS:
    void changed();

private:
    QStringList m_customTags;
    QStringList m_selection;
    QString m_lastAdded;
};
