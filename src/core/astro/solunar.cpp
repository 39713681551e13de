#include "astro/solunar.h"

#include "astro/track.h"

#include <algorithm>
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

SolunarLookup::SolunarLookup() = default;

SolunarLookup::~SolunarLookup() { qDeleteAll(m_days); }

SolunarLookup::Day &SolunarLookup::dayOf(const QDate &date)
{
    auto it = m_days.find(date.toJulianDay());
    if (it == m_days.end()) {
        const auto [startSeconds, endSeconds] = dayBounds(date);
        const double start = julianDayFromUnix(double(startSeconds));
        const double end = julianDayFromUnix(double(endSeconds));
        it = m_days.insert(date.toJulianDay(), new Day{start, end, detail::moonTrackOver(start, end)});
    }
    return **it;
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
        if (a <= b) {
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
    if (a <= b && (detail::aboveHorizon(moon, a, position) < 0) != (detail::aboveHorizon(moon, b, position) < 0))
        return SolunarKind::minor;
    return std::nullopt;
}

} // namespace astro
