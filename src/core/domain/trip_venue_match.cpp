/*
 * Decides which single venue a day's catches agree on, or why there is none. Each position is
 * turned into a list of venue indices by venuesOfPosition, and matchTripVenue folds those lists
 * into one running verdict and a count of distinct venues. The indices refer to the venues list
 * passed in, so a given index must belong to that same list. tripVenueReason then words the
 * outcome.
 */
#include "domain/trip_venue_match.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The venues a position points at: the one outline holding it, or else the venues whose centre is
// within the nearby distance. More than one means doubt.
std::vector<int> venuesOfPosition(const QList<Venue> &venues, const GeoPosition &p, const VenueSpatialIndex *index)
{
    // A venue goes into one list at most. Lying outside its outline does not rule it out: its
    // centre may still be near enough.
    std::vector<int> inside;
    std::vector<int> near;
    const auto consider = [&](int v) {
        const Venue &venue = venues[v];
        if (hasVenuePolygon(venue) && isPointInPolygon(*venue.boundaryPoints, p.latitude, p.longitude))
            inside.push_back(v);
        else if (roundedDistanceKm(p.latitude, p.longitude, venue.latitude, venue.longitude) <= kNearbyVenueKm)
            near.push_back(v);
    };
    if (index)
        index->forEachCandidate(p.latitude, p.longitude, consider);
    else
        for (int v = 0; v < venues.size(); ++v)
            consider(v);
    // An outline holding the point beats nearness: inside venue 4 and near venues 1 and 7 gives
    // just 4. Sorting makes the result independent of the order in which the index offers its
    // candidates.
    std::vector<int> &found = inside.empty() ? near : inside;
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

bool catchHasPosition(double latitude, double longitude)
{
    return std::isfinite(latitude) && std::isfinite(longitude);
}

TripVenueMatch matchTripVenue(const QList<Venue> &venues, const QList<GeoPosition> &positions,
                              const VenueSpatialIndex *nearbyIndex)
{
    TripVenueMatch match;
    std::vector<int> pointedAt; // every venue some catch points at
    int single = -1;            // the one venue of every catch so far; -2 once they differ
    bool someNearNone = false;
    for (const GeoPosition &p : positions) {
        // Catches without a position are skipped rather than counted as doubt, so they neither
        // block a match nor add to catchCount.
        if (!catchHasPosition(p.latitude, p.longitude))
            continue;
        ++match.catchCount;
        const std::vector<int> found = venuesOfPosition(venues, p, nearbyIndex);
        pointedAt.insert(pointedAt.end(), found.begin(), found.end());
        if (found.empty())
            someNearNone = true;
        // Once -2 is set it stays, because indices are never negative and so no later catch can
        // equal it. Finding no venue or several for one catch is enough to set it.
        if (found.size() != 1)
            single = -2;
        else if (single == -1)
            single = found.front();
        else if (single != found.front())
            single = -2;
    }
    // std::unique only drops neighbouring duplicates, so the sort must come first: 2, 5, 2 becomes
    // 2, 2, 5 and counts as 2 venues.
    std::sort(pointedAt.begin(), pointedAt.end());
    match.venueCount = int(std::unique(pointedAt.begin(), pointedAt.end()) - pointedAt.begin());
    if (match.catchCount == 0)
        match.outcome = TripVenueMatch::Outcome::NoPosition;
    else if (single >= 0) {
        match.outcome = TripVenueMatch::Outcome::Matched;
        match.venueName = venues[single].name;
    } else if (match.venueCount >= 2)
        match.outcome = TripVenueMatch::Outcome::SeveralVenues;
    else {
        // Without a match and with fewer than two venues in all, some catch must have found none:
        // a catch with several venues, or two catches that differ, would have raised the count to
        // 2. One catch near venue 3 and one near nothing ends here, with a count of 1.
        Q_ASSERT(someNearNone);
        match.outcome = TripVenueMatch::Outcome::NoVenueNearby;
    }
    return match;
}

TripVenueMatch matchTripVenue(const QList<Venue> &venues, const QList<Catch> &dayCatches,
                              const VenueSpatialIndex *nearbyIndex)
{
    // Positions are copied as they are; the overload called below sorts out the ones that are not
    // finite.
    QList<GeoPosition> positions;
    positions.reserve(dayCatches.size());
    for (const Catch &c : dayCatches)
        positions.append({c.latitude, c.longitude});
    return matchTripVenue(venues, positions, nearbyIndex);
}

QString tripVenueReason(const TripVenueMatch &match)
{
    switch (match.outcome) {
    case TripVenueMatch::Outcome::Matched:
        return {};
    case TripVenueMatch::Outcome::SeveralVenues:
        return QString::number(match.venueCount) + QStringLiteral(" venues nearby");
    case TripVenueMatch::Outcome::NoVenueNearby:
        return QStringLiteral("no venue within %1 km").arg(kNearbyVenueKm);
    case TripVenueMatch::Outcome::NoPosition:
        return QStringLiteral("no catch position");
    }
    return {};
}

QString matchedFromText(int catchCount)
{
    return QStringLiteral("Matched from %1 catch%2").arg(catchCount).arg(catchCount == 1 ? "" : "es");
}
