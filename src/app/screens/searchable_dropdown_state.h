#pragma once
// SearchableDropdownState: which entries the searchable drop-down (SearchableDropdown.qml)
// offers: its options, the extra options and the current value, each text once, filtered by the
// typed text (case-insensitive "contains"; all of them while the text is empty).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class SearchableDropdownState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList options MEMBER m_options NOTIFY inputsChanged)
    Q_PROPERTY(QStringList extraOptions MEMBER m_extras NOTIFY inputsChanged)
    Q_PROPERTY(QString current MEMBER m_current NOTIFY inputsChanged)
    Q_PROPERTY(QString text MEMBER m_text NOTIFY inputsChanged)
    Q_PROPERTY(QStringList offered READ offered NOTIFY inputsChanged)

public:
    using QObject::QObject;
    QStringList offered() const;

Q_SIGNALS:
    void inputsChanged();

private:
    QStringList m_options;
    QStringList m_extras;
    QString m_current;
    QString m_text;
};
