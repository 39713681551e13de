#pragma once
// Theme: the Material 3 colour roles of the blue seed, light or dark, for every screen. The mode
// ("system", "light", "dark") is bound from the settings; "system" follows the desktop's colour
// scheme live. A change of colours animates over 200 ms.

#include <QColor>
#include <QObject>
#include <QVariantAnimation>
#include <QHash>
#include <QtQml/qqmlregistration.h>

#include "theme/theme_colors.h"
#include "utils/material_color.h"

class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(ThemeColors *colors READ colors CONSTANT)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    Q_PROPERTY(int animationMs READ animationMs WRITE setAnimationMs NOTIFY animationMsChanged)

public:
    explicit Theme(QObject *parent = nullptr);

    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    bool dark() const { return m_dark; }
    ThemeColors *colors() { return &m_colors; }
    const ThemeColors *colors() const { return &m_colors; }
    QColor seed() const { return m_seed; }
    int animationMs() const { return m_animationMs; }
    void setAnimationMs(int ms);

    // The desktop's scheme as last seen; tests set it directly.
    bool systemDark() const { return m_systemDark; }
    Q_INVOKABLE void setSystemDark(bool dark);

    // The colours of a scheme without animation, for code that needs a role's final value.
    Q_INVOKABLE QColor role(const QString &name) const;

    static bool desktopPrefersDark();

Q_SIGNALS:
    void modeChanged();
    void darkChanged();
    void colorsChanged(); // with m_colors.changed(): every role at once
    void animationMsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(bool animate);

    QString m_mode = QStringLiteral("system");
    bool m_systemDark = false;
    bool m_dark = false;
    QColor m_seed{0x21, 0x96, 0xF3};
    ColorScheme m_light;
    ColorScheme m_darkScheme;
    ThemeColors m_colors;
    QHash<QString, QColor> m_from;
    QHash<QString, QColor> m_to;
    QVariantAnimation m_animation;
    int m_animationMs = 200;
};
