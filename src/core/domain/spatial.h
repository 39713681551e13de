#pragma once
// Spatial matching of positions to venues. Every distance is the WGS-84 ellipsoidal distance,
// rounded to whole kilometres (halves away from zero) before it meets a threshold.

#include "utils/geo_position.h"
#include "venues/models/venue.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

inline constexpr int kNearbyVenueKm = 10;       // nearby venues, nearest venue name
inline constexpr int kVenueCatchKm = 2;         // catches of a venue
inline constexpr int kSuggestedVenueCatchKm = 1; // a catch near a suggested catalogue venue
inline constexpr int kClusterBelowKm = 2;       // merging positions into one cluster

// Metres on the WGS-84 ellipsoid, divided by 1000 and rounded; a non-finite result counts as 0.
int roundedDistanceKm(double lat1, double lng1, double lat2, double lng2);

// Even-odd crossing rule, latitude vertical, longitude horizontal; the ring is closed implicitly.
bool isPointInPolygon(const BoundaryPoints &points, double latitude, double longitude);
// The outline counts as a polygon only with at least 3 points.
bool hasVenuePolygon(const Venue &venue);
// Inside the venue's polygon, or at a rounded distance of at most `thresholdKm` from its centre.
bool isNearVenue(const Venue &venue, double latitude, double longitude, int thresholdKm);

struct NearbyVenue {
    Venue venue;
    double distanceKm = 0;
};
// Venues whose polygon holds the position (distance 0.0) or within 10 km, nearest first.
QList<NearbyVenue> findNearbyVenues(const QList<Venue> &venues, double latitude, double longitude);
// The nearest venue's name by centre distance within 10 km; the first in the list wins ties.
std::optional<QString> findNearestVenueName(const QList<Venue> &venues, double latitude, double longitude);
// The first position of each cluster: a position joins when some kept one is below 2 km from it.
QList<GeoPosition> clusterLocations(const QList<GeoPosition> &positions);
// The same rule, comparing every position with every kept one: the definition the grid must equal.
QList<GeoPosition> clusterLocationsBruteForce(const QList<GeoPosition> &positions);

// clusterLocations built one position at a time, so a list that grows at its end is clustered in
// proportion to what was added. Kept positions sit in a grid of 0.02° cells and a new position is
// compared only with the kept ones of the cells around it; positions the grid cannot place (not a
// number, out of range, within 5° of a pole) are compared with every kept one, and kept ones of
// that kind with every new position, by the exact rule.
class LocationClusters {
public:
    // True when `position` starts a cluster of its own.
    bool add(const GeoPosition &position);
    const QList<GeoPosition> &positions() const { return m_kept; }
    void clear();

private:
    bool merges(int kept, const GeoPosition &position, bool placeable) const;

    QList<GeoPosition> m_kept;
    QHash<quint64, std::vector<int>> m_cells;
    std::vector<int> m_unplaced;
};

// A prefilter for "which venues can be near this position" that never misses a venue the exact
// rule (isNearVenue with the index's threshold) accepts. Venues sit in a grid of 0.1° cells under
// a box of their polygon and of their centre widened well past the threshold; venues the grid
// cannot describe safely (near the poles, non-finite or out-of-range coordinates, huge outlines)
// are candidates for every position, and so is every venue for an out-of-range position.
class VenueSpatialIndex {
public:
    VenueSpatialIndex(const QList<Venue> &venues, int thresholdKm);

    int thresholdKm() const { return m_thresholdKm; }
    // Calls `f(venueIndex)` once for every candidate venue of the position.
    template <typename F>
    void forEachCandidate(double latitude, double longitude, F &&f) const
    {
        if (!isIndexable(latitude, longitude)) {
            for (int i = 0; i < m_venueCount; ++i)
                f(i);
            return;
        }
        for (int i : m_always)
            f(i);
        const auto it = m_cells.constFind(cellKey(row(latitude), column(longitude)));
        if (it != m_cells.constEnd())
            for (int i : *it)
                f(i);
    }

    // The grid cell of a position the grid can place (see isIndexable).
    static bool isIndexable(double latitude, double longitude);
    static quint64 cellOf(double latitude, double longitude) { return cellKey(row(latitude), column(longitude)); }
    // The cells a venue is filed under for `thresholdKm`; false when the grid cannot describe the
    // venue (it is then a candidate for every position).
    static bool cellsOf(const Venue &venue, int thresholdKm, std::vector<quint64> &cells);

private:
    static int row(double latitude);
    static int column(double longitude);
    static quint64 cellKey(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }

    int m_thresholdKm;
    int m_venueCount = 0;
    QHash<quint64, std::vector<int>> m_cells;
    std::vector<int> m_always;
};

// For every venue, the indices of the positions that belong to it (isNearVenue with 2 km), in
// position order. Uses the prefilter; the brute-force form is the definition it must equal.
QList<QList<int>> positionIndicesByVenue(const QList<Venue> &venues, const QList<GeoPosition> &positions);
QList<QList<int>> positionIndicesByVenueBruteForce(const QList<Venue> &venues, const QList<GeoPosition> &positions);
// The indices of positions for which findNearbyVenues(venues, position) is empty.
QList<int> positionsNearNoVenue(const QList<Venue> &venues, const QList<GeoPosition> &positions);
