#pragma once
// `TextRules`: what the text fields ask while the user types, e.g. which letter a field that
// capitalises words writes in upper case:
//   const at = TextRules.capitalIndex("words", text, previousLength, cursorPosition)

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TextRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TextRules(QObject *parent = nullptr) : QObject(parent) {}

    // `mode` "words", "sentences" or "none"; -1 when nothing is to change (typedCapitalIndex).
    Q_INVOKABLE int capitalIndex(const QString &mode, const QString &text, int previousLength, int cursor) const;
};
