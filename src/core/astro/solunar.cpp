#include "astro/solunar.h"

#include "astro/track.h"

#include <QMutex>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdlib>

namespace astro {

namespace {

constexpr qint64 kHourUs = 3600LL * 1000000;
constexpr double kNearNewOrFull = 0.06; // illuminated fraction within 6% of 0 or 1: about 1.4 days

void addPeriod(SolunarDay &day, SolunarKind kind, SolunarEvent event, const DayEvent &at)
{
    if (!at.time)
        return;
    const qint64 half = kind == SolunarKind::major ? kHourUs : kHourUs / 2;
    const DateTime centre = *at.time;
    day.periods.append({kind, event, centre, centre.addMicroseconds(-half), centre.addMicroseconds(half)});
}

bool withinHour(const DateTime &a, const std::optional<DateTime> &b)
{
    return b && std::llabs(a.microsecondsTo(*b)) <= kHourUs;
}

} // namespace

SolunarDay solunarDay(const SunMoonDay &sunMoon)
{
    SolunarDay day;
    addPeriod(day, SolunarKind::major, SolunarEvent::moonOverhead, sunMoon.moonOverhead);
    addPeriod(day, SolunarKind::major, SolunarEvent::moonUnderfoot, sunMoon.moonUnderfoot);
    addPeriod(day, SolunarKind::minor, SolunarEvent::moonrise, sunMoon.moonrise);
    addPeriod(day, SolunarKind::minor, SolunarEvent::moonset, sunMoon.moonset);
    std::stable_sort(day.periods.begin(), day.periods.end(),
                     [](const SolunarPeriod &a, const SolunarPeriod &b) { return a.start < b.start; });

    int rating = kMinDayRating;
    if (sunMoon.phase == MoonPhase::newMoon || sunMoon.phase == MoonPhase::fullMoon)
        rating = 3;
    else if (sunMoon.illumination <= kNearNewOrFull || sunMoon.illumination >= 1.0 - kNearNewOrFull)
        rating = 2;
    for (const SolunarPeriod &p : std::as_const(day.periods)) {
        if (p.kind == SolunarKind::minor
            && (withinHour(p.centre, sunMoon.sunrise.time) || withinHour(p.centre, sunMoon.sunset.time)))
            day.minorNearSunEvent = true;
    }
    if (day.minorNearSunEvent)
        ++rating;
    day.rating = std::min(rating, kMaxDayRating);
    return day;
}

QString solunarKindName(SolunarKind kind)
{
    return kind == SolunarKind::major ? QStringLiteral("Major") : QStringLiteral("Minor");
}

QString solunarEventName(SolunarEvent event)
{
    switch (event) {
    case SolunarEvent::moonOverhead: return QStringLiteral("Moon overhead");
    case SolunarEvent::moonUnderfoot: return QStringLiteral("Moon underfoot");
    case SolunarEvent::moonrise: return QStringLiteral("Moonrise");
    case SolunarEvent::moonset: return QStringLiteral("Moonset");
    }
    return {};
}

QString dayRatingName(int rating)
{
    switch (std::clamp(rating, kMinDayRating, kMaxDayRating)) {
    case 1: return QStringLiteral("Fair");
    case 2: return QStringLiteral("Good");
    case 3: return QStringLiteral("Very good");
    default: return QStringLiteral("Excellent");
    }
}

std::optional<SolunarPeriod> periodAt(const SolunarDay &day, const DateTime &when)
{
    std::optional<SolunarPeriod> found;
    for (const SolunarPeriod &p : day.periods) {
        if (!p.contains(when))
            continue;
        if (!found || (found->kind == SolunarKind::minor && p.kind == SolunarKind::major))
            found = p;
    }
    return found;
}

QList<CatchInPeriod> catchesInPeriods(const SolunarDay &day, const QList<Catch> &catches)
{
    QList<CatchInPeriod> result;
    result.reserve(catches.size());
    for (const Catch &c : catches)
        result.append({c, periodAt(day, c.date)});
    return result;
}

struct SolunarLookup::Day {
    double start, end; // Julian days (UT)
    detail::Track moon;
};

namespace {

// The Moon's track of every local day worked out so far in this process, by the day's bounds (so
// a change of the zone makes new entries rather than reading stale ones). The statistics are
// recomputed on every change of the journal; the Moon of a day does not change.
struct DayCache {
    QMutex mutex;
    QHash<QPair<qint64, qint64>, std::shared_ptr<const SolunarLookup::Day>> days;
};

DayCache &dayCache()
{
    static DayCache cache;
    return cache;
}

// Upper bounds, in degrees an hour, of how fast the Moon's hour angle grows (the Earth's turn,
// 15.04°, less the Moon's own eastward motion) and how fast its altitude changes (its apparent
// speed across the sky: the Earth's turn plus its own motion of at most 0.6°).
constexpr double kMaxHourAngleRate = 15.1;
constexpr double kMaxAltitudeRate = 15.7;

constexpr qsizetype kMaxCachedDays = 50000; // beyond any journal; emptied rather than grown past it

} // namespace

SolunarLookup::SolunarLookup() = default;

SolunarLookup::~SolunarLookup() = default;

const SolunarLookup::Day &SolunarLookup::dayOf(const QDate &date)
{
    auto it = m_days.find(date.toJulianDay());
    if (it != m_days.end())
        return **it;
    const QPair<qint64, qint64> bounds = dayBounds(date);
    DayCache &cache = dayCache();
    std::shared_ptr<const Day> day;
    {
        QMutexLocker lock(&cache.mutex);
        day = cache.days.value(bounds);
    }
    if (!day) {
        const double start = julianDayFromUnix(double(bounds.first));
        const double end = julianDayFromUnix(double(bounds.second));
        day = std::make_shared<const Day>(Day{start, end, detail::moonTrackOver(start, end)});
        QMutexLocker lock(&cache.mutex);
        if (cache.days.size() >= kMaxCachedDays)
            cache.days.clear();
        cache.days.insert(bounds, day);
    }
    return **m_days.insert(date.toJulianDay(), day);
}

std::optional<SolunarKind> SolunarLookup::kindAt(const QDate &date, const GeoPosition &position, const DateTime &when)
{
    const Day &day = dayOf(date);
    const double t = julianDayFromUnix(double(when.microsecondsSinceEpoch()) / 1e6);
    const double hour = 1.0 / 24.0;
    const double epsilon = 1e-9; // the day's end belongs to the next day
    // An event of the day lies within half a period of `when`: the function changes sign on the
    // part of [t − half, t + half] inside the day.
    // The hour angle passes 0° (overhead) or 180° (underfoot) within an hour of `when`, on the day.
    {
        const double a = std::max(day.start, t - hour);
        const double b = std::min(day.end - epsilon, t + hour);
        // Most instants are far from a passage: one look at the middle of the window rules it
        // out when the hour angle cannot reach 0° or 180° before either end.
        const double middle = (a + b) / 2;
        const double reach = kMaxHourAngleRate * (b - a) / 2 / hour + 0.5;
        const double hm = a <= b ? detail::hourAngle(day.moon.at(middle), middle, position.longitude) : 0.0;
        if (a <= b && (std::abs(signedDegrees(hm)) <= reach || std::abs(signedDegrees(hm - 180.0)) <= reach)) {
            const double ha = detail::hourAngle(day.moon.at(a), a, position.longitude);
            const double hb = detail::hourAngle(day.moon.at(b), b, position.longitude);
            for (const double passage : {0.0, 180.0}) {
                const double fa = signedDegrees(ha - passage), fb = signedDegrees(hb - passage);
                if (fa < 0 && fb >= 0 && fb - fa < 180.0) // no jump across ±180°
                    return SolunarKind::major;
            }
        }
    }
    // The Moon rises or sets within half an hour of `when`, on the day.
    const double a = std::max(day.start, t - hour / 2);
    const double b = std::min(day.end - epsilon, t + hour / 2);
    const detail::Body moon{day.moon, true};
    if (a > b)
        return std::nullopt;
    const double middle = (a + b) / 2;
    if (std::abs(detail::aboveHorizon(moon, middle, position)) > kMaxAltitudeRate * (b - a) / 2 / hour + 0.5)
        return std::nullopt; // too far above or below the horizon to rise or set in the window
    if ((detail::aboveHorizon(moon, a, position) < 0) != (detail::aboveHorizon(moon, b, position) < 0))
        return SolunarKind::minor;
    return std::nullopt;
}

} // namespace astro
