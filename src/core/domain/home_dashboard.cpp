/*
 * Turns the journal's trips and personal bests into the values the home screen shows, without
 * keeping any state. The personal-best helpers build on one another: the card's photo comes from
 * whichever catch personalBestRecord picks. Returned lists are new, while the record is a pointer
 * into its argument.
 */
#include "domain/home_dashboard.h"

#include <QSet>

#include <algorithm>

HomeSummary homeSummary(qsizetype catchCount, const PersonalBestMap &pbBySpecies, const QList<TripWithCatches> &trips)
{
    HomeSummary summary;
    summary.catches = int(catchCount);
    summary.species = int(pbBySpecies.size());
    summary.sessions = int(trips.size());
    QSet<QString> venues;
    for (const TripWithCatches &entry : trips) {
        if (entry.trip.venueName && !entry.trip.venueName->isEmpty())
            venues.insert(*entry.trip.venueName);
    }
    summary.venues = int(venues.size());
    return summary;
}

QList<PersonalBestMap::Entry> homePersonalBests(const PersonalBestMap &pbBySpecies)
{
    QList<PersonalBestMap::Entry> shown;
    for (const PersonalBestMap::Entry &entry : pbBySpecies.entries()) {
        if (entry.second.heaviest || entry.second.longest)
            shown.append(entry);
    }
    // An entry with only a longest catch weighs 0 here, so it sorts behind those with a positive
    // weight.
    const auto weight = [](const PersonalBestMap::Entry &entry) {
        return entry.second.heaviest ? entry.second.heaviest->weightGrams.value_or(0.0) : 0.0;
    };
    std::stable_sort(shown.begin(), shown.end(),
                     [&weight](const PersonalBestMap::Entry &a, const PersonalBestMap::Entry &b) {
                         return weight(a) > weight(b);
                     });
    return shown;
}

const Catch *personalBestRecord(const PersonalBest &best)
{
    // The pointer leads into `best` itself, so it must not outlive that object or a change to it.
    if (best.heaviest)
        return &*best.heaviest;
    if (best.longest)
        return &*best.longest;
    return nullptr;
}

QString personalBestPhoto(const PersonalBest &best)
{
    const Catch *record = personalBestRecord(best);
    return record && !record->imagePaths.isEmpty() ? record->imagePaths.first() : QString();
}

std::optional<GalleryStart> personalBestGalleryStart(const QString &species, const PersonalBest &best,
                                                     const SpeciesCatchGroups &bySpecies)
{
    SpeciesStats stats;
    stats.species = species;
    stats.heaviest = best.heaviest;
    stats.longest = best.longest;
    return galleryStartForSpecies(stats, bySpecies);
}

QList<TripWithCatches> recentTrips(const QList<TripWithCatches> &trips, int limit)
{
    // QList::mid reads a negative length as "to the end", so without the clamp a limit of -1 would
    // return the whole list instead of nothing.
    return trips.mid(0, std::max(0, limit));
}

QString recentTripPhoto(const TripWithCatches &trip)
{
    // Later catches are not searched: a first catch without photos gives "" even if the second has
    // some.
    if (trip.catches.isEmpty() || trip.catches.first().imagePaths.isEmpty())
        return {};
    return trip.catches.first().imagePaths.first();
}

std::pair<int, int> stepMonth(int year, int month, int delta)
{
    // Counts months from year 0, so January 2024 with delta -1 gives 24288 - 1 = 24287, which is
    // year 2023, month 12.
    const int index = year * 12 + (month - 1) + delta;
    // Integer division truncates towards zero, so negative indexes are rounded down by hand: -1
    // gives year -1, month 12.
    const int y = index >= 0 ? index / 12 : -((-index + 11) / 12);
    return {y, index - y * 12 + 1};
}
