#pragma once
// `Responsive`: the window width classes for QML. Screens pass the window's logical width
// (`Window.width`), e.g. `Responsive.windowSize(Window.width) === "compact"`.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "window_size.h"

class Responsive : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Responsive(QObject *parent = nullptr) : QObject(parent) {}

    // "compact", "medium" or "expanded".
    Q_INVOKABLE QString windowSize(double logicalWidth) const;
    // "WindowSize.compact" …, the class's text form.
    Q_INVOKABLE QString windowSizeText(double logicalWidth) const;
    Q_INVOKABLE bool isCompact(double logicalWidth) const;
    Q_INVOKABLE bool isExpanded(double logicalWidth) const;
    Q_INVOKABLE int columns(double logicalWidth, int compact, int medium, int expanded) const;
};
