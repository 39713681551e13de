#pragma once
// The Sun and the Moon over one local day at one place: rise and set times, the Moon's meridian
// passages (overhead and underfoot), its illuminated fraction and phase name. A day is the span
// from local midnight to the next local midnight, in a given time zone or, by default, in the
// system's local time as the journal's days are (normalizeDate). Events that do not happen within
// the day are absent, with the reason; they are never moved to a neighbouring day.

#include "utils/dates.h"
#include "utils/geo_position.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace astro {

enum class MoonPhase {
    newMoon,
    waxingCrescent,
    firstQuarter,
    waxingGibbous,
    fullMoon,
    waningGibbous,
    lastQuarter,
    waningCrescent,
};

// "New Moon", "Waxing Crescent", … "Waning Crescent".
QString moonPhaseName(MoonPhase phase);
// New Moon, First Quarter, Full Moon and Last Quarter: the phases that fall at one instant.
bool isPrincipalPhase(MoonPhase phase);

// Why an event is absent from a day.
enum class NoEvent {
    none,        // the event happens (time is set)
    upAllDay,    // the body stays above the horizon all day (polar day, circumpolar Moon)
    downAllDay,  // the body stays below the horizon all day (polar night)
    notThisDay,  // it rises or sets on this day but this event falls on the day before or after
};

struct DayEvent {
    std::optional<DateTime> time; // a UTC instant
    NoEvent reason = NoEvent::none;

    bool happens() const { return time.has_value(); }
    bool operator==(const DayEvent &) const = default;
};

struct SunMoonDay {
    QDate date;
    GeoPosition position;
    DateTime start; // local midnight, as a UTC instant
    DateTime end;   // the next local midnight (23 or 25 hours later on a clock change)

    DayEvent sunrise;
    DayEvent sunset;
    DayEvent moonrise;
    DayEvent moonset;
    DayEvent moonOverhead;  // upper meridian passage (transit)
    DayEvent moonUnderfoot; // lower meridian passage

    MoonPhase phase = MoonPhase::newMoon;
    // The instant of the principal phase that names the day (New Moon, First Quarter, …), when
    // the day has one.
    std::optional<DateTime> phaseInstant;
    double illumination = 0; // illuminated fraction of the disc at the middle of the day, 0..1
};

// Rise and set use the standard altitudes of the upper limb with refraction: −0.8333° for the
// Sun and 0.7275·parallax − 0.5667° for the Moon.
SunMoonDay sunMoonDay(const QDate &date, const GeoPosition &position, const QTimeZone &zone);
SunMoonDay sunMoonDay(const QDate &date, const GeoPosition &position); // system local time

// The phase name of a local day alone: the principal phase whose instant falls within the day,
// else the quarter of the lunation at the middle of the day. The phase does not depend on the
// place, only on the day's bounds.
MoonPhase moonPhaseOn(const QDate &date, const QTimeZone &zone);
MoonPhase moonPhaseOn(const QDate &date); // system local time
// The same for a day given by its bounds, Unix seconds.
MoonPhase moonPhaseBetween(qint64 startSeconds, qint64 endSeconds, std::optional<qint64> *instant = nullptr);

// Illuminated fraction of the Moon at an instant, 0..1.
double moonIllumination(const DateTime &when);

// Local midnight of `date` and of the day after in `zone` (or in system local time), Unix seconds.
QPair<qint64, qint64> dayBounds(const QDate &date, const QTimeZone &zone);
QPair<qint64, qint64> dayBounds(const QDate &date);

} // namespace astro
