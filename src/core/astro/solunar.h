#pragma once
// Solunar periods of a day: the two major periods, two hours centred on the Moon's overhead and
// underfoot passages, and the two minor periods, one hour centred on moonrise and moonset; a
// period whose event does not happen on the day is absent. The day's rating follows the usual
// rule: New and Full Moon days rate highest, the days beside them next, and a minor period
// within an hour of sunrise or sunset raises the rating by one.

#include "astro/sun_moon.h"
#include "models/catch.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace astro {

enum class SolunarKind { major, minor };
enum class SolunarEvent { moonOverhead, moonUnderfoot, moonrise, moonset };

struct SolunarPeriod {
    SolunarKind kind = SolunarKind::major;
    SolunarEvent event = SolunarEvent::moonOverhead;
    DateTime centre; // UTC instants; a period may reach into the day before or after
    DateTime start;
    DateTime end;

    // Start inclusive, end exclusive.
    bool contains(const DateTime &when) const { return !when.isBefore(start) && when.isBefore(end); }
    bool operator==(const SolunarPeriod &) const = default;
};

inline constexpr int kMinDayRating = 1;
inline constexpr int kMaxDayRating = 4;

struct SolunarDay {
    QList<SolunarPeriod> periods; // by start time
    int rating = kMinDayRating;   // 1 … 4
    bool minorNearSunEvent = false; // a minor period centred within an hour of sunrise or sunset
};

SolunarDay solunarDay(const SunMoonDay &day);

// "Major" / "Minor"; "Moon overhead", "Moon underfoot", "Moonrise", "Moonset".
QString solunarKindName(SolunarKind kind);
QString solunarEventName(SolunarEvent event);
// "Fair", "Good", "Very good", "Excellent" for ratings 1 to 4.
QString dayRatingName(int rating);

// The period an instant falls in, a major one before a minor one where they overlap.
std::optional<SolunarPeriod> periodAt(const SolunarDay &day, const DateTime &when);

// Each catch with the period its capture time fell in, in the order given.
struct CatchInPeriod {
    Catch catchRecord;
    std::optional<SolunarPeriod> period;
};
QList<CatchInPeriod> catchesInPeriods(const SolunarDay &day, const QList<Catch> &catches);

// The kind of period instants fall in, for many instants at many places (the statistics over a
// whole journal): the Sun's and the Moon's positions are worked out once per local day and shared
// by every place, and only the hours around each instant are read. Gives what
// periodAt(solunarDay(sunMoonDay(day, position)), when) gives, to a second at the periods' ends.
class SolunarLookup {
public:
    SolunarLookup();
    ~SolunarLookup();
    SolunarLookup(const SolunarLookup &) = delete;
    SolunarLookup &operator=(const SolunarLookup &) = delete;

    // `day` is the local day (system local time) whose periods count, normally that of `when`.
    std::optional<SolunarKind> kindAt(const QDate &day, const GeoPosition &position, const DateTime &when);

    struct Day;

private:
    const Day &dayOf(const QDate &date);
    QHash<qint64, std::shared_ptr<const Day>> m_days;
};

} // namespace astro
