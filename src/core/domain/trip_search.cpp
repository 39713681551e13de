/*
 * Filters, searches and groups the journal's days without changing them. filterTrips and
 * searchTrips each run a one-trip test over the list and keep its order, so the two can be chained
 * either way round with the same result. The extract functions gather distinct values in sets and
 * sort them, since a set has no order of its own. Years and calendar days come from the date
 * converted to local time.
 */
#include "domain/trip_search.h"

#include <QSet>

#include <algorithm>

#include "domain/species_names.h"
#include "domain/trip_texts.h"

namespace {
bool hasSpecies(const TripWithCatches &trip, const QString &species)
{
    // The wanted key is worked out once, before the loop, as it is the same for each catch.
    const QString key = speciesKey(species);
    return std::any_of(trip.catches.cbegin(), trip.catches.cend(),
                       [&](const Catch &c) { return c.species && speciesKey(*c.species) == key; });
}

QStringList sortedByCodeUnits(const QSet<QString> &set)
{
    // QSet iterates in an unspecified order, so without the sort the offered list could change
    // from run to run.
    QStringList list(set.cbegin(), set.cend());
    // QString's operator< compares UTF-16 code units.
    std::sort(list.begin(), list.end());
    return list;
}
} // namespace

bool tripPassesFilters(const TripWithCatches &trip, const TripFilters &filters)
{
    // The year is taken after conversion to local time: a trip at 23:30 UTC on 31 December 2024
    // counts as 2025 where local time is an hour ahead.
    if (filters.year && trip.trip.date.toLocal().year() != *filters.year)
        return false;
    // A filter holding an empty string is still set, and passes just the trips whose name is
    // present and empty.
    if (filters.venue && (!trip.trip.venueName || *trip.trip.venueName != *filters.venue))
        return false;
    if (filters.species && !hasSpecies(trip, *filters.species))
        return false;
    return true;
}

QList<TripWithCatches> filterTrips(const QList<TripWithCatches> &trips, const TripFilters &filters)
{
    if (!filters.isActive())
        return trips;
    QList<TripWithCatches> result;
    for (const TripWithCatches &trip : trips) {
        if (tripPassesFilters(trip, filters))
            result.append(trip);
    }
    return result;
}

QList<int> extractTripYears(const QList<TripWithCatches> &trips)
{
    QSet<int> years;
    for (const TripWithCatches &trip : trips)
        years.insert(trip.trip.date.toLocal().year());
    QList<int> list(years.cbegin(), years.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList extractTripVenueNames(const QList<TripWithCatches> &trips)
{
    QSet<QString> names;
    for (const TripWithCatches &trip : trips) {
        if (trip.trip.venueName)
            names.insert(*trip.trip.venueName);
    }
    return sortedByCodeUnits(names);
}

QStringList extractTripSpecies(const QList<TripWithCatches> &trips)
{
    // Two passes are needed: the spelling to show for a key depends on how often each one occurs,
    // so every catch must be added before display is asked for any key.
    SpeciesSpellings spellings;
    QSet<QString> keys;
    for (const TripWithCatches &trip : trips) {
        for (const Catch &c : trip.catches) {
            // Blank species are left out here so that the panel offers no empty entry.
            if (c.species && !c.species->trimmed().isEmpty()) {
                spellings.add(*c.species, c.date);
                keys.insert(speciesKey(*c.species));
            }
        }
    }
    QSet<QString> species;
    for (const QString &key : keys)
        species.insert(spellings.display(key));
    return sortedByCodeUnits(species);
}

QList<TripWithCatches> tripsWithoutVenue(const QList<TripWithCatches> &trips)
{
    QList<TripWithCatches> result;
    for (const TripWithCatches &trip : trips) {
        if (!trip.trip.venueName)
            result.append(trip);
    }
    return result;
}

QString tripSearchText(const TripWithCatches &trip)
{
    QString text;
    if (trip.trip.venueName)
        text += trip.trip.venueName->toLower() + QLatin1Char('\n');
    for (const Catch &c : trip.catches) {
        if (c.species)
            text += c.species->toLower() + QLatin1Char('\n');
    }
    // The date comes last and takes no separator, so the text is never empty even for a trip
    // without venue or catches.
    text += formatDateYMMMEd(trip.trip.date).toLower();
    return text;
}

bool tripMatchesSearch(const TripWithCatches &trip, const QString &query)
{
    if (query.isEmpty())
        return true;
    // Each text is tested on its own instead of building the joined one, which stops at the first
    // hit and keeps a query from matching across two texts.
    const QString needle = query.toLower();
    if (trip.trip.venueName && trip.trip.venueName->toLower().contains(needle))
        return true;
    for (const Catch &c : trip.catches) {
        if (c.species && c.species->toLower().contains(needle))
            return true;
    }
    return formatDateYMMMEd(trip.trip.date).toLower().contains(needle);
}

QList<TripWithCatches> searchTrips(const QList<TripWithCatches> &trips, const QString &query)
{
    if (query.isEmpty())
        return trips;
    QList<TripWithCatches> result;
    for (const TripWithCatches &trip : trips) {
        if (tripMatchesSearch(trip, query))
            result.append(trip);
    }
    return result;
}

TripsByDay tripsOfMonth(const QList<TripWithCatches> &trips, int year, int month)
{
    TripsByDay result;
    for (const TripWithCatches &trip : trips) {
        // Year and month are compared on the local date, so a trip late on the last day of a month
        // in UTC may belong to the next month here.
        const QDate local = trip.trip.date.toLocal().date();
        if (local.year() == year && local.month() == month)
            result.insert_or_assign(normalizeDate(trip.trip.date), trip);
    }
    return result;
}
