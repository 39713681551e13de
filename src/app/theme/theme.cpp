/*
 * Keeps the displayed colours in step with the chosen mode and the desktop's scheme. setMode() and
 * setSystemDark() both end in apply(), which works out light or dark and, on a change, blends from
 * the colours now shown to the target scheme. The handler connected in the constructor writes each
 * step of the blend into the shared colours object.
 */
#include "theme/theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

Theme::Theme(QObject *parent)
    : QObject(parent),
      m_light(ColorScheme::fromSeed(m_seed, false)),
      m_darkScheme(ColorScheme::fromSeed(m_seed, true))
{
    m_colors.setParent(this);
    m_systemDark = desktopPrefersDark();
    m_dark = m_systemDark;
    m_colors.setRoles((m_dark ? m_darkScheme : m_light).roles);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        QHash<QString, QColor> blended;
        for (auto it = m_to.cbegin(); it != m_to.cend(); ++it) {
            const QColor a = m_from.value(it.key());
            const QColor b = it.value();
            // Each channel moves linearly: red from 0.2 to 0.6 is 0.4 at t = 0.5.
            blended.insert(it.key(), QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                                      float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                                      float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                                      float(a.alphaF() + (b.alphaF() - a.alphaF()) * t)));
        }
        m_colors.setRoles(std::move(blended));
        Q_EMIT colorsChanged();
    });
    if (qApp)
        qApp->installEventFilter(this);
}

bool Theme::desktopPrefersDark()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    // A window background darker than its text is taken as a dark desktop.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void Theme::setMode(const QString &mode)
{
    // An unknown mode falls back to "system".
    const QString normalized =
        (mode == QLatin1String("light") || mode == QLatin1String("dark")) ? mode : QStringLiteral("system");
    if (normalized == m_mode)
        return;
    m_mode = normalized;
    Q_EMIT modeChanged();
    apply(true);
}

void Theme::setAnimationMs(int ms)
{
    if (ms == m_animationMs)
        return;
    m_animationMs = ms;
    Q_EMIT animationMsChanged();
}

void Theme::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    apply(true);
}

QColor Theme::role(const QString &name) const
{
    return (m_dark ? m_darkScheme : m_light).role(name);
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setSystemDark(desktopPrefersDark());
    return QObject::eventFilter(watched, event);
}

void Theme::apply(bool animate)
{
    const bool dark = m_mode == QLatin1String("dark") || (m_mode == QLatin1String("system") && m_systemDark);
    // Going from "system" to "dark" on a dark desktop ends here: the mode changed but the colours
    // did not.
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
    m_animation.stop();
    // Starting from the colours on display, possibly half blended, lets an interrupted change turn
    // round without a jump.
    m_from = m_colors.roles();
    m_to = (dark ? m_darkScheme : m_light).roles;
    if (!animate || m_animationMs <= 0) {
        m_colors.setRoles(m_to);
        Q_EMIT colorsChanged();
        return;
    }
    m_animation.setDuration(m_animationMs);
    m_animation.start();
}
