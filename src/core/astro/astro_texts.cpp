/*
 * Builds the short strings shown for instants, missing events, fractions and solunar periods.
 * Event and period texts go through clockText, so the style and zone given by the caller reach
 * both ends of a range unchanged.
 */
#include "astro/astro_texts.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace astro {

QString clockText(const DateTime &when, ClockStyle style, const std::optional<QTimeZone> &zone)
{
    const qint64 seconds = when.toEpochSeconds();
    const QDateTime at = zone ? QDateTime::fromSecsSinceEpoch(seconds, *zone) : QDateTime::fromSecsSinceEpoch(seconds);
    if (style == ClockStyle::twentyFourHour)
        return at.toString(QStringLiteral("HH:mm"));
    // A fixed locale keeps AM and PM in English whatever the system language; being static, it is
    // built once.
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us.toString(at.time(), QStringLiteral("h:mm AP"));
}

QString noEventText(NoEvent reason)
{
    switch (reason) {
    case NoEvent::none: return {};
    case NoEvent::upAllDay: return QStringLiteral("Up all day");
    case NoEvent::downAllDay: return QStringLiteral("Down all day");
    case NoEvent::notThisDay: return QStringLiteral("Not this day");
    }
    return {};
}

QString eventText(const DayEvent &event, ClockStyle style, const std::optional<QTimeZone> &zone)
{
    return event.time ? clockText(*event.time, style, zone) : noEventText(event.reason);
}

QString illuminationText(double fraction)
{
    // Out-of-range fractions are clamped first, so 1.02 gives 100%; halves round up, so 0.125
    // gives 13%.
    return QString::number(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 100.0))) + QLatin1Char('%');
}

QString periodRangeText(const SolunarPeriod &period, ClockStyle style, const std::optional<QTimeZone> &zone)
{
    return clockText(period.start, style, zone) + QStringLiteral(" – ") + clockText(period.end, style, zone);
}

} // namespace astro
