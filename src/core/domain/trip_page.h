#pragma once
// Rules of one fishing day's page: its venue, the points and first view of its map, and the
// venue picker's lists.

#include "models/fishing_trip.h"
#include "providers/trip_with_catches.h"
#include "utils/geo_position.h"
#include "venues/models/venue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The first venue whose name equals the trip's venue name exactly; none without a name.
std::optional<Venue> tripVenue(const FishingTrip &trip, const QList<Venue> &venues);

// Whether the venue's outline is drawn and used for fitting: at least three points.
bool hasDrawableBoundary(const std::optional<Venue> &venue);

// The map's points: the catches' positions, then the venue's outline when it is drawable; the
// trip's own position when that leaves none.
QList<GeoPosition> tripMapPoints(const TripWithCatches &day, const std::optional<Venue> &venue);

// The map's first view: one point → that point at zoom 14; otherwise the trip's position at zoom
// 12, fitted to every point (with `padding`) when there are two or more.
struct TripMapView {
    GeoPosition centre;
    double zoom = 12;
    QList<GeoPosition> fit; // empty: no fitting
    static constexpr double padding = 32;
    bool operator==(const TripMapView &) const = default;
};
TripMapView tripMapView(const FishingTrip &trip, const QList<GeoPosition> &points);

// The picker's library names that contain `filter` (compared in lower case); all for an empty one.
QStringList filterVenueNames(const QStringList &names, const QString &filter);
// The nearby catalogue venues whose name, lower-cased, is not among the library's, in found order.
QList<VenuePackage> downloadableVenues(const QList<VenuePackage> &nearby, const QStringList &libraryNames);
