#pragma once
// Texts of the Sun and Moon values, shared by the card and the command line.

#include "astro/solunar.h"
#include "astro/sun_moon.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace astro {

enum class ClockStyle {
    twentyFourHour, // "05:07", for scripts
    usEnglish,      // "5:07 AM", for screens
};

// An instant as a time of day in `zone`, or in system local time without one.
QString clockText(const DateTime &when, ClockStyle style, const std::optional<QTimeZone> &zone = std::nullopt);

// Why an event is absent: "Up all day", "Down all day", "Not this day"; "" when it happens.
QString noEventText(NoEvent reason);
// The event's time, or why there is none.
QString eventText(const DayEvent &event, ClockStyle style, const std::optional<QTimeZone> &zone = std::nullopt);

// "98%": the illuminated fraction in whole percent.
QString illuminationText(double fraction);

// "4:12 AM – 6:12 AM".
QString periodRangeText(const SolunarPeriod &period, ClockStyle style, const std::optional<QTimeZone> &zone = std::nullopt);

} // namespace astro
