#pragma once
// Which venue a day was fished at, read from the positions of its catches, when they leave no
// doubt: every catch with a position lies inside one and the same venue's outline, or is near
// (the nearby distance of the spatial matching, by centre) one venue and no other, and all the
// catches name that same venue. A catch inside two outlines, or near two venues, leaves the day
// without a venue, and so does a catch near none.

#include "domain/spatial.h"
#include "models/catch.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>

struct TripVenueMatch {
    enum class Outcome {
        Matched,       // `venueName`, from `catchCount` catches
        SeveralVenues, // the catches point at `venueCount` venues (at least two)
        NoVenueNearby, // some catch is near no venue
        NoPosition,    // no catch of the day has a position
    };
    Outcome outcome = Outcome::NoPosition;
    QString venueName;
    int catchCount = 0; // catches with a position
    int venueCount = 0; // distinct venues the catches point at

    bool matched() const { return outcome == Outcome::Matched; }
    bool operator==(const TripVenueMatch &) const = default;
};

// A catch with a finite latitude and longitude has a position.
bool catchHasPosition(double latitude, double longitude);

// The day's venue from the positions of its catches. `nearbyIndex`, when given, must be an index
// of `venues` made with the nearby distance (kNearbyVenueKm); it only narrows the venues looked at.
TripVenueMatch matchTripVenue(const QList<Venue> &venues, const QList<GeoPosition> &positions,
                              const VenueSpatialIndex *nearbyIndex = nullptr);
TripVenueMatch matchTripVenue(const QList<Venue> &venues, const QList<Catch> &dayCatches,
                              const VenueSpatialIndex *nearbyIndex = nullptr);

// Why a day got no venue, one line for its card: "2 venues nearby", "no venue within 10 km",
// "no catch position"; empty for a match.
QString tripVenueReason(const TripVenueMatch &match);
// "Matched from 3 catches" ("1 catch").
QString matchedFromText(int catchCount);
