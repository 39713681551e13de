#pragma once
// The trips screen's rules over the journal's days: the year / venue / species filter, the lists
// its filter panel offers, the text search of the grid and the month map of the calendar.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include "providers/trip_with_catches.h"
#include "utils/dates.h"

// The filter values handed to filterTrips; a trip passes every value that is set.
struct TripFilters {
    std::optional<int> year;        // local year of the trip's date
    std::optional<QString> venue;   // the trip's venueName, exactly (a trip without venue fails)
    std::optional<QString> species; // some catch's species, letter case and outer blanks aside
    bool isActive() const { return year || venue || species; }
    bool operator==(const TripFilters &) const = default;
};

// With no value set: `trips` itself (the same shared list). Otherwise the trips passing every set
// value, in input order.
QList<TripWithCatches> filterTrips(const QList<TripWithCatches> &trips, const TripFilters &filters);
bool tripPassesFilters(const TripWithCatches &trip, const TripFilters &filters);

// Distinct local years of the trips' dates, ascending.
QList<int> extractTripYears(const QList<TripWithCatches> &trips);
// Distinct venue names that are present (an empty name counts), ascending by code units.
QStringList extractTripVenueNames(const QList<TripWithCatches> &trips);
// The species of all catches (absent and blank ones left out), one per species as grouped by
// species_names.h, in the spelling used most, ascending by code units.
QStringList extractTripSpecies(const QList<TripWithCatches> &trips);

// The trips whose venueName is absent, in list order (the journal's list is newest first).
QList<TripWithCatches> tripsWithoutVenue(const QList<TripWithCatches> &trips);

// The lower-cased text a search looks in: the venue name, every species and the date as
// "yMMMEd", separated by a line break so that no query runs across two of them.
QString tripSearchText(const TripWithCatches &trip);
// Whether the lower-cased `query` occurs in one of the trip's searched texts (an empty query
// matches every trip).
bool tripMatchesSearch(const TripWithCatches &trip, const QString &query);
// The trips that match `query` (any case), in input order; an empty query gives `trips` itself.
QList<TripWithCatches> searchTrips(const QList<TripWithCatches> &trips, const QString &query);

// The trips of one local year and month, keyed by their day (local midnight); when two trips
// fall on one day the later one in list order wins.
using TripsByDay = std::map<DateTime, TripWithCatches>;
TripsByDay tripsOfMonth(const QList<TripWithCatches> &trips, int year, int month);
