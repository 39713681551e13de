/*
 * Computes lists from the trips, catches and points of interest passed in, keeping nothing between
 * calls. tripListProvider() groups catches by day and attaches the stored trips, and
 * calendarTripsProvider() cuts one month out of such a list. The others group catches by species,
 * collect the tags in use and filter points of interest by tag.
 */
#include "providers/journal_derivations.h"

#include "domain/species_names.h"

#include <QHash>

#include <algorithm>

namespace {
// normalizeDate goes through the time-zone rules several times per call; the derived lists ask it
// for thousands of dates that fall on far fewer days. Each local day already met is kept as the
// interval [its midnight, the next midnight), and a date inside a known interval is answered from it.
class LocalDayCache {
public:
    DateTime dayOf(const DateTime &date)
    {
        // UTC dates bypass the map, whose intervals run between local midnights.
        if (date.isUtc())
            return normalizeDate(date);
        const qint64 us = date.microsecondsSinceEpoch();
        // upper_bound finds the first day starting after the date, so only the one before it can
        // contain the date. With days starting at 100 and 200, 150 finds 200, steps back to 100
        // and is checked against that day's end.
        auto it = m_days.upper_bound(us);
        if (it != m_days.begin()) {
            --it;
            if (us < it->second)
                return DateTime::fromMicrosecondsSinceEpoch(it->first);
        }
        const QDate d = date.date();
        const DateTime day = DateTime::local(d.year(), d.month(), d.day());
        // The next midnight comes from the calendar, not from adding 24 hours, because a day with
        // a clock change can be shorter or longer.
        const QDate n = d.addDays(1);
        const DateTime next = DateTime::local(n.year(), n.month(), n.day());
        // An interval that does not contain its own date is not kept, so it cannot answer for
        // others.
        if (day.microsecondsSinceEpoch() <= us && us < next.microsecondsSinceEpoch())
            m_days.emplace(day.microsecondsSinceEpoch(), next.microsecondsSinceEpoch());
        return day;
    }

private:
    std::map<qint64, qint64> m_days;
};
} // namespace

QList<TripWithCatches> tripListProvider(const QList<FishingTrip> &trips, const QList<Catch> &catches)
{
    // Days in order of first appearance, each with its catches in list order.
    LocalDayCache dayCache;
    QHash<qint64, qsizetype> dayIndex;
    QList<TripWithCatches> days;
    dayIndex.reserve(catches.size());
    for (const Catch &c : catches) {
        const DateTime day = dayCache.dayOf(c.date);
        const qint64 key = day.microsecondsSinceEpoch();
        auto it = dayIndex.find(key);
        if (it == dayIndex.end()) {
            it = dayIndex.insert(key, days.size());
            // A new day starts with a trip made from its first catch; a stored trip of that day
            // replaces it below.
            TripWithCatches entry;
            entry.trip.date = day;
            entry.trip.latitude = c.latitude;
            entry.trip.longitude = c.longitude;
            days.append(std::move(entry));
        }
        days[*it].catches.append(c);
    }
    // The later trip of a day wins.
    for (const FishingTrip &trip : trips) {
        // A trip on a day without catches finds no entry and is left out of the result.
        const auto it = dayIndex.constFind(dayCache.dayOf(trip.date).microsecondsSinceEpoch());
        if (it != dayIndex.cend())
            days[*it].trip = trip;
    }
    std::stable_sort(days.begin(), days.end(), [](const TripWithCatches &a, const TripWithCatches &b) {
        return a.trip.date > b.trip.date;
    });
    return days;
}

std::map<DateTime, TripWithCatches> calendarTripsProvider(const QList<TripWithCatches> &tripList, int year,
                                                          int month)
{
    std::map<DateTime, TripWithCatches> result;
    for (const TripWithCatches &entry : tripList) {
        const QDate local = entry.trip.date.toLocal().date();
        // emplace keeps the first entry if two fall on the same day.
        if (local.year() == year && local.month() == month)
            result.emplace(normalizeDate(entry.trip.date), entry);
    }
    return result;
}

QList<QPair<QString, QList<Catch>>> catchesBySpeciesProvider(const QList<Catch> &catches)
{
    QList<QPair<QString, QList<Catch>>> groups;
    QHash<QString, qsizetype> index; // species key → group
    const SpeciesSpellings spellings = speciesSpellingsOf(catches);
    for (const Catch &c : catches) {
        if (!c.species)
            continue;
        // Spellings with the same key share one group. Groups stay in order of first appearance;
        // only the catches inside them are sorted, newest first.
        const QString key = speciesKey(*c.species);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, groups.size());
            groups.append({spellings.display(key), {}});
        }
        groups[*it].second.append(c);
    }
    for (auto &group : groups) {
        std::stable_sort(group.second.begin(), group.second.end(),
                         [](const Catch &a, const Catch &b) { return a.date > b.date; });
    }
    return groups;
}

QStringList venuePoiTagsProvider(const QList<Poi> &pois)
{
    QSet<QString> tags;
    for (const Poi &poi : pois) {
        for (const QString &tag : poi.tags)
            tags.insert(tag);
    }
    QStringList sorted(tags.cbegin(), tags.cend());
    // The set has no fixed order, so sorting makes the result repeatable. Capitals come first:
    // "Pier" stands before "boat_ramp".
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return sorted;
}

QList<Poi> filteredVenuePoiProvider(const QList<Poi> &pois, const QSet<QString> &tagFilter)
{
    // An empty filter lets everything through; otherwise one matching tag is enough, and a point
    // without tags is dropped.
    if (tagFilter.isEmpty())
        return pois;
    QList<Poi> result;
    for (const Poi &poi : pois) {
        if (std::any_of(poi.tags.cbegin(), poi.tags.cend(), [&](const QString &t) { return tagFilter.contains(t); }))
            result.append(poi);
    }
    return result;
}
