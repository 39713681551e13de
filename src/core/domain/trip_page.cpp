/*
 * Works out what one day's page shows from the trip, its catches and the known venues. The venue
 * tripVenue finds can be handed to tripMapPoints, and the list that makes is what tripMapView
 * needs to pick centre, zoom and fitting. The other two functions build the picker's lists, and
 * nothing here keeps state between calls.
 */
#include "domain/trip_page.h"

#include <QSet>

std::optional<Venue> tripVenue(const FishingTrip &trip, const QList<Venue> &venues)
{
    if (!trip.venueName)
        return std::nullopt;
    for (const Venue &venue : venues)
        if (venue.name == *trip.venueName)
            return venue;
    return std::nullopt;
}

bool hasDrawableBoundary(const std::optional<Venue> &venue)
{
    // The order matters: venue and outline are both optional, so each is tested before it is
    // dereferenced.
    return venue && venue->boundaryPoints && venue->boundaryPoints->size() >= 3;
}

QList<GeoPosition> tripMapPoints(const TripWithCatches &day, const std::optional<Venue> &venue)
{
    QList<GeoPosition> points;
    for (const Catch &c : day.catches)
        points.append({c.latitude, c.longitude});
    if (hasDrawableBoundary(venue))
        for (const BoundaryPoint &p : *venue->boundaryPoints)
            points.append({p[0], p[1]});
    if (points.isEmpty())
        points.append({day.trip.latitude, day.trip.longitude});
    return points;
}

TripMapView tripMapView(const FishingTrip &trip, const QList<GeoPosition> &points)
{
    // With one catch and no outline the map centres on that catch, not on the trip's own position.
    if (points.size() == 1)
        return {points.first(), 14, {}};
    TripMapView view{{trip.latitude, trip.longitude}, 12, {}};
    if (points.size() >= 2)
        view.fit = points;
    return view;
}

QStringList filterVenueNames(const QStringList &names, const QString &filter)
{
    if (filter.isEmpty())
        return names;
    const QString needle = filter.toLower();
    QStringList shown;
    for (const QString &name : names)
        if (name.toLower().contains(needle))
            shown.append(name);
    return shown;
}

QList<VenuePackage> downloadableVenues(const QList<VenuePackage> &nearby, const QStringList &libraryNames)
{
    // Lower-cased once up front, so "Mill Pond" in the library hides a nearby "mill pond".
    QSet<QString> library;
    for (const QString &name : libraryNames)
        library.insert(name.toLower());
    QList<VenuePackage> result;
    for (const VenuePackage &package : nearby)
        if (!library.contains(package.venue.name.toLower()))
            result.append(package);
    return result;
}
