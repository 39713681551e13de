#pragma once
// The texts of the trips screen: dates in the screen's fixed US-English patterns, the lines of a
// trip's grid and calendar cards, and the calendar list's header.

#include <QString>
#include <QStringList>

#include "models/fishing_trip.h"
#include "models/unit_system.h"
#include "providers/trip_with_catches.h"
#include "utils/dates.h"

// Dates read in their own zone (local or UTC), as they state themselves.
QString formatDateYMMMEd(const DateTime &date); // Sat, Jun 14, 2025
QString formatDateMMMEd(const DateTime &date);  // Sat, Jun 14
QString formatDateMMMd(const DateTime &date);   // Jun 14
QString formatDateYMMMd(const DateTime &date);  // Jun 14, 2025

// "trip_card_2025-6-14": the key of a trip's grid card (numbers without leading zeros).
QString tripCardKey(const DateTime &date);

// The grid card's second line: the venue name, else the first species among the catches (in
// catch order), else "" (no line). Empty names count as none.
QString tripCardSubtitle(const TripWithCatches &trip);

// The weather line: the weather icon, the conditions and, when both temperatures are present,
// the low / high range in `units`, joined by single blanks; "" when none of them is present.
QString tripWeatherLine(const FishingTrip &trip, UnitSystem units);

// The photo a card shows: the first photo of the first catch that has one; "" when no catch has
// a photo (the card then shows its broken-image placeholder).
QString tripCardPhoto(const TripWithCatches &trip);

// Up to `limit` distinct species of the catches, first occurrences in catch order (empty
// species skipped).
QStringList tripSpeciesTags(const TripWithCatches &trip, int limit = 3);

// "1 session this month", "0 sessions this month".
QString sessionsThisMonthText(int count);
// "3 trips without venue" (also for one).
QString tripsWithoutVenueText(int count);
// "No results for \"xyz\"".
QString noSearchResultsText(const QString &query);

// Everything a trip's card shows, worked out once per trip and unit system.
struct TripCard {
    TripWithCatches entry;
    QString key;          // tripCardKey
    QString dateText;     // "MMMd", the grid card's first line
    QString dayText;      // "MMMEd", the calendar card's first line
    QString subtitle;     // tripCardSubtitle
    QString weatherLine;  // tripWeatherLine
    QString photoPath;    // tripCardPhoto
    QString venueName;    // "" when absent
    QString catchCountText;
    QStringList speciesTags;
    bool operator==(const TripCard &) const = default;
};
TripCard makeTripCard(const TripWithCatches &entry, UnitSystem units);
