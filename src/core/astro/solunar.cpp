#include "astro/solunar.h"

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

} // namespace astro
