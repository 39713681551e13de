/*
 * Decides which positions lie near which venues, and merges positions that lie close together. The
 * exact answer comes from the geodesic in roundedDistanceKm; haversine bounds settle the clear
 * cases first, and two hash grids cut down the pairs to compare. VenueSpatialIndex files venues
 * under cells once, then positionIndicesByVenue and positionsNearNoVenue take candidates from it
 * and confirm them with isNearVenue. LocationClusters grows its grid as positions are added, so
 * the order of add calls shapes the result. Both grids store list indices, which hold good only
 * while the list they point into keeps its order.
 */
#include "domain/spatial.h"

#include <GeographicLib/Geodesic.hpp>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kCellDegrees = 0.1;
constexpr int kColumns = 3600; // 360 / kCellDegrees
constexpr double kPi = 3.14159265358979323846;
// A meridian degree is at least 110.57 km; a kilometre budget of threshold + 0.5 is widened twofold.
constexpr double kKmPerDegreeLow = 110.0;
constexpr double kSafety = 2.0;
// Venues covering more cells than this are checked against every position instead.
constexpr qint64 kMaxCellsPerVenue = 40000;

bool inRange(double lat, double lng)
{
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90.0 && std::fabs(lng) <= 180.0;
}

// Floors instead of truncating, so -0.05 falls in cell -1 and not in cell 0 with the small
// positive values.
int floorCell(double value)
{
    return int(std::floor(value / kCellDegrees));
}

// C++ % keeps the sign of the dividend, hence the correction: -1 becomes 3599 and 3600 becomes 0,
// joining the cells on both sides of the 180° meridian.
int wrapColumn(int column)
{
    const int m = column % kColumns;
    return m < 0 ? m + kColumns : m;
}

// Whether two points are certainly farther apart than `km` once the distance is rounded to whole
// kilometres, without the geodesic: along any path a degree of latitude is at least 110,574 m
// (the meridian radius is smallest at the equator), and the geodesic differs from the distance
// on the mean sphere by under 0.6 %, here given 1 %. A point that is not a number is near
// nothing (the geodesic of one would count as 0 km).
// The great-circle distance on the mean sphere (haversine), in metres.
double sphereMetres(double lat1, double lng1, double lat2, double lng2)
{
    constexpr double kMeanRadiusMetres = 6371008.8;
    constexpr double kRadians = kPi / 180.0;
    const double p1 = lat1 * kRadians, p2 = lat2 * kRadians;
    const double sinLat = std::sin((p2 - p1) / 2), sinLng = std::sin((lng2 - lng1) * kRadians / 2);
    const double h = sinLat * sinLat + std::cos(p1) * std::cos(p2) * sinLng * sinLng;
    // Rounding can push the root just above 1 for nearly opposite points, where asin would give
    // NaN.
    return 2 * kMeanRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

bool certainlyFartherThanKm(double lat1, double lng1, double lat2, double lng2, int km)
{
    // Comparisons with NaN are false, so without this check such a point would pass as possibly
    // near.
    if (!std::isfinite(lat1) || !std::isfinite(lng1) || !std::isfinite(lat2) || !std::isfinite(lng2))
        return true;
    // Distances round to whole kilometres, so "at most km" ends half a kilometre further out: for
    // km = 2 the limit is 2500 m.
    const double limitMetres = (km + 0.5) * 1000.0;
    // Latitude alone settles many pairs without trigonometry: for km = 10 a difference of 0.095°
    // is already 10,504 m, past the 10,500 m limit.
    if (std::fabs(lat1 - lat2) * 110574.0 > limitMetres)
        return true;
    return sphereMetres(lat1, lng1, lat2, lng2) * 0.99 > limitMetres;
}

// Whether the rounded distance is certainly at most `km` without the geodesic (the converse of
// certainlyFartherThanKm, with the same bounds): catches at one spot, or a few hundred metres
// apart, settle here.
bool certainlyNearerThanKm(double lat1, double lng1, double lat2, double lng2, int km)
{
    if (!std::isfinite(lat1) || !std::isfinite(lng1) || !std::isfinite(lat2) || !std::isfinite(lng2))
        return false;
    // For km = 1 this accepts below about 1485 m, and certainlyFartherThanKm rejects above about
    // 1515 m; the band between them is left to the geodesic.
    return sphereMetres(lat1, lng1, lat2, lng2) * 1.01 < (km + 0.5) * 1000.0;
}

// The cluster grid: 0.02° cells (2.2 km of latitude, more than the 1.5 km a merge can span).
constexpr double kClusterCellDegrees = 0.02;
constexpr int kClusterColumns = 18000; // 360 / kClusterCellDegrees
// Columns narrow towards the poles, so this limit bounds the search in LocationClusters::add: at
// 85° it reaches about 0.166° of longitude to each side, roughly eight columns.
constexpr double kClusterPoleLimit = 85.0;
// 1.5 km with room to spare, in degrees of latitude (a degree is at least 110.57 km).
constexpr double kClusterReachLat = 1.6 / 110.5;

bool clusterPlaceable(const GeoPosition &p)
{
    return inRange(p.latitude, p.longitude) && std::fabs(p.latitude) <= kClusterPoleLimit;
}

int clusterCell(double value)
{
    return int(std::floor(value / kClusterCellDegrees));
}

quint64 clusterKey(int row, int column)
{
    // The second % brings negative columns into range: -1 becomes 17999, the neighbour of column
    // 0.
    const int wrapped = ((column % kClusterColumns) + kClusterColumns) % kClusterColumns;
    return (quint64(quint32(row)) << 32) | quint32(wrapped);
}

// The distinct positions of a list (catches are often taken at the same spot) and, for each, the
// indices that share it, ascending.
struct DistinctPositions {
    QList<GeoPosition> positions;
    QList<QList<int>> indices;
};

// Keeps positions in order of first occurrence, so each one needs a single venue lookup however
// many catches share it.
DistinctPositions distinctPositions(const QList<GeoPosition> &positions)
{
    DistinctPositions out;
    QHash<QPair<double, double>, int> seen;
    seen.reserve(positions.size());
    for (int p = 0; p < positions.size(); ++p) {
        const GeoPosition &pos = positions[p];
        // NaN never equals itself: such positions stay apart.
        const auto key = qMakePair(pos.latitude, pos.longitude);
        const auto it = std::isnan(pos.latitude) || std::isnan(pos.longitude) ? seen.constEnd() : seen.constFind(key);
        if (it != seen.constEnd()) {
            out.indices[*it].append(p);
            continue;
        }
        // The size before the append is the index the new position is about to get, so this must
        // run first.
        if (!std::isnan(pos.latitude) && !std::isnan(pos.longitude))
            seen.insert(key, int(out.positions.size()));
        out.positions.append(pos);
        out.indices.append(QList<int>{p});
    }
    return out;
}

} // namespace

int roundedDistanceKm(double lat1, double lng1, double lat2, double lng2)
{
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lng1, lat2, lng2, metres);
    // Converting a non-finite double to int is undefined. The resulting 0 counts as near, so the
    // venue functions screen out non-finite coordinates beforehand, while clustering lets such a
    // position merge with a kept one.
    if (!std::isfinite(metres))
        return 0;
    return int(std::round(metres / 1000.0));
}

// Follows a ray from the point towards higher longitudes and flips the answer at each edge it
// crosses. For the square (0,0), (0,10), (10,10), (10,0) and the point (5,5), only the edge at
// longitude 10 lies ahead: one flip, inside.
bool isPointInPolygon(const BoundaryPoints &points, double latitude, double longitude)
{
    bool inside = false;
    if (points.isEmpty())
        return inside;
    // Starting with the last point makes the first edge the one that closes the ring.
    qsizetype j = points.size() - 1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double yi = points[i][0], xi = points[i][1];
        const double yj = points[j][0], xj = points[j][1];
        // A vertex exactly at this latitude counts as below, so a ray through it is not counted
        // twice where two edges meet. Edges of constant latitude fail the test, which keeps the
        // division below from dividing by zero.
        if ((yi > latitude) != (yj > latitude)) {
            const double x = (xj - xi) * (latitude - yi) / (yj - yi) + xi;
            if (longitude < x)
                inside = !inside;
        }
        j = i;
    }
    return inside;
}

bool hasVenuePolygon(const Venue &venue)
{
    return venue.boundaryPoints && venue.boundaryPoints->size() >= 3;
}

bool isNearVenue(const Venue &venue, double latitude, double longitude, int thresholdKm)
{
    // The polygon comes first because a point inside a large outline may be far from the centre.
    if (hasVenuePolygon(venue) && isPointInPolygon(*venue.boundaryPoints, latitude, longitude))
        return true;
    if (certainlyFartherThanKm(latitude, longitude, venue.latitude, venue.longitude, thresholdKm))
        return false;
    return roundedDistanceKm(latitude, longitude, venue.latitude, venue.longitude) <= thresholdKm;
}

// Applies the rule of isNearVenue but keeps the distance; positionsNearNoVenue depends on the two
// agreeing, so change them together.
QList<NearbyVenue> findNearbyVenues(const QList<Venue> &venues, double latitude, double longitude)
{
    QList<NearbyVenue> out;
    for (const auto &venue : venues) {
        if (hasVenuePolygon(venue) && isPointInPolygon(*venue.boundaryPoints, latitude, longitude)) {
            out.append({venue, 0.0});
            continue;
        }
        if (certainlyFartherThanKm(latitude, longitude, venue.latitude, venue.longitude, kNearbyVenueKm))
            continue;
        const int d = roundedDistanceKm(latitude, longitude, venue.latitude, venue.longitude);
        if (d <= kNearbyVenueKm)
            out.append({venue, double(d)});
    }
    // Distances are whole kilometres and ties are common; the stable sort leaves tied venues in
    // list order.
    std::stable_sort(out.begin(), out.end(),
                     [](const NearbyVenue &a, const NearbyVenue &b) { return a.distanceKm < b.distanceKm; });
    return out;
}

// Looks at centres alone, so a position inside a large polygon can still get no name when the
// centre is beyond 10 km.
std::optional<QString> findNearestVenueName(const QList<Venue> &venues, double latitude, double longitude)
{
    double best = std::numeric_limits<double>::infinity();
    std::optional<QString> name;
    for (const auto &venue : venues) {
        if (certainlyFartherThanKm(latitude, longitude, venue.latitude, venue.longitude, kNearbyVenueKm))
            continue;
        const int d = roundedDistanceKm(latitude, longitude, venue.latitude, venue.longitude);
        // Compares rounded values: centres at 4.4 km and 3.6 km both count as 4, and the one
        // listed first keeps its place.
        if (d < best && d <= kNearbyVenueKm) {
            best = d;
            name = venue.name;
        }
    }
    return name;
}

// The result depends on order. With points at 0, 1 and 2 km along a line, the second joins the
// first and the third stands alone, as it is compared with kept points only; starting from the
// middle point, all three merge.
QList<GeoPosition> clusterLocations(const QList<GeoPosition> &positions)
{
    LocationClusters clusters;
    for (const GeoPosition &p : positions)
        clusters.add(p);
    return clusters.positions();
}

bool LocationClusters::merges(int kept, const GeoPosition &p, bool placeable) const
{
    const GeoPosition &c = m_kept[kept];
    // The quick bounds hold for positions the grid places; the others take the exact rule.
    if (placeable && clusterPlaceable(c)) {
        // Below 2 in whole kilometres means at most 1, the form the quick bounds take, hence the
        // minus one.
        if (certainlyFartherThanKm(c.latitude, c.longitude, p.latitude, p.longitude, kClusterBelowKm - 1))
            return false;
        if (certainlyNearerThanKm(c.latitude, c.longitude, p.latitude, p.longitude, kClusterBelowKm - 1))
            return true;
    }
    return roundedDistanceKm(c.latitude, c.longitude, p.latitude, p.longitude) < kClusterBelowKm;
}

bool LocationClusters::add(const GeoPosition &p)
{
    const bool placeable = clusterPlaceable(p);
    // These positions are filed in no cell, so the grid search below would miss them.
    for (int k : m_unplaced)
        if (merges(k, p, placeable))
            return false;
    int row = 0, column = 0;
    if (!placeable) {
        for (int k = 0; k < m_kept.size(); ++k)
            if (merges(k, p, placeable))
                return false;
    } else {
        row = clusterCell(p.latitude + 90.0);
        column = clusterCell(p.longitude + 180.0);
        // A degree of longitude shrinks with latitude, so the reach is computed at the poleward
        // edge of the search, where it is widest in degrees. At 60° it is about 0.029°, against
        // 0.0145° of latitude.
        const double poleward = std::min(89.0, std::fabs(p.latitude) + kClusterReachLat) * kPi / 180.0;
        const double reachLng = 1.6 / (111.0 * std::cos(poleward));
        const int r0 = clusterCell(p.latitude - kClusterReachLat + 90.0), r1 = clusterCell(p.latitude + kClusterReachLat + 90.0);
        // Left unwrapped so that c0 <= c1 holds across the 180° meridian; clusterKey wraps each
        // column as it is looked up.
        const int c0 = clusterCell(p.longitude - reachLng + 180.0), c1 = clusterCell(p.longitude + reachLng + 180.0);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const auto it = m_cells.constFind(clusterKey(r, c));
                if (it == m_cells.constEnd())
                    continue;
                for (int k : *it)
                    if (merges(k, p, placeable))
                        return false;
            }
        }
    }
    // Taken before the append, so it is the new position's own index in m_kept, which is what both
    // the cells and m_unplaced hold.
    const int index = int(m_kept.size());
    m_kept.append(p);
    if (placeable)
        m_cells[clusterKey(row, column)].push_back(index);
    else
        m_unplaced.push_back(index);
    return true;
}

// The cells and m_unplaced hold indices into m_kept, so all three must be emptied together.
void LocationClusters::clear()
{
    m_kept.clear();
    m_cells.clear();
    m_unplaced.clear();
}

QList<GeoPosition> clusterLocationsBruteForce(const QList<GeoPosition> &positions)
{
    QList<GeoPosition> clusters;
    for (const auto &p : positions) {
        const bool merged = std::any_of(clusters.cbegin(), clusters.cend(), [&](const GeoPosition &c) {
            return roundedDistanceKm(c.latitude, c.longitude, p.latitude, p.longitude) < kClusterBelowKm;
        });
        if (!merged)
            clusters.append(p);
    }
    return clusters;
}

bool VenueSpatialIndex::isIndexable(double latitude, double longitude)
{
    return inRange(latitude, longitude);
}

int VenueSpatialIndex::row(double latitude)
{
    return floorCell(latitude + 90.0);
}

int VenueSpatialIndex::column(double longitude)
{
    return wrapColumn(floorCell(longitude + 180.0));
}

bool VenueSpatialIndex::cellsOf(const Venue &v, int thresholdKm, std::vector<quint64> &cells)
{
    cells.clear();
    // For a threshold of 10 km this is 10.5 / 110 * 2, about 0.19°; for 2 km it is about 0.045°.
    const double latMargin = (thresholdKm + 0.5) / kKmPerDegreeLow * kSafety;
    // Staying below 89° keeps the cosine used for the longitude margin well away from zero.
    if (!inRange(v.latitude, v.longitude) || std::fabs(v.latitude) + latMargin >= 89.0)
        return false;
    // Centre box: rows and (wrapping) columns around the centre.
    const double poleward = (std::fabs(v.latitude) + latMargin) * kPi / 180.0;
    // Widened as meridians converge: at 60° and 10 km the 0.19° of latitude become about 0.38° of
    // longitude.
    const double lngMargin = latMargin / std::cos(poleward);
    const int r0 = row(v.latitude - latMargin), r1 = row(v.latitude + latMargin);
    const int c0 = floorCell(v.longitude - lngMargin + 180.0), c1 = floorCell(v.longitude + lngMargin + 180.0);
    qint64 cellCount = qint64(r1 - r0 + 1) * (c1 - c0 + 1);
    // A box as wide as the whole circle would wrap onto its own columns.
    if (c1 - c0 + 1 >= kColumns || cellCount > kMaxCellsPerVenue)
        return false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            cells.push_back(cellKey(r, wrapColumn(c)));
    if (hasVenuePolygon(v)) {
        // Polygon box in raw coordinates: the crossing rule never holds outside it.
        double minLat = 90, maxLat = -90, minLng = 180, maxLng = -180;
        for (const auto &p : *v.boundaryPoints) {
            // Cells may already be filled at this point; on false the caller must ignore them, as
            // the constructor does.
            if (!inRange(p[0], p[1]))
                return false;
            minLat = std::min(minLat, p[0]);
            maxLat = std::max(maxLat, p[0]);
            minLng = std::min(minLng, p[1]);
            maxLng = std::max(maxLng, p[1]);
        }
        // A small margin, so an edge lying on a cell border is not lost to rounding.
        constexpr double eps = 1e-6;
        const int pr0 = row(std::max(-90.0, minLat - eps)), pr1 = row(std::min(90.0, maxLat + eps));
        const int pc0 = floorCell(minLng - eps + 180.0), pc1 = floorCell(maxLng + eps + 180.0);
        cellCount += qint64(pr1 - pr0 + 1) * (pc1 - pc0 + 1);
        if (cellCount > kMaxCellsPerVenue)
            return false;
        for (int r = pr0; r <= pr1; ++r)
            for (int c = pc0; c <= pc1; ++c)
                cells.push_back(cellKey(r, wrapColumn(c)));
    }
    // The centre box and the polygon box usually overlap. A key left in twice would make
    // forEachCandidate report the venue twice, and positionIndicesByVenue would then list its
    // positions twice.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return true;
}

// Files a venue either under cells or in m_always, not both, so a lookup reports it once. The
// venues themselves are not kept: callers must apply the indices to the same list.
VenueSpatialIndex::VenueSpatialIndex(const QList<Venue> &venues, int thresholdKm)
    : m_thresholdKm(thresholdKm), m_venueCount(int(venues.size()))
{
    std::vector<quint64> cells;
    for (int index = 0; index < m_venueCount; ++index) {
        if (!cellsOf(venues[index], thresholdKm, cells)) {
            m_always.push_back(index);
            continue;
        }
        for (quint64 key : cells)
            m_cells[key].push_back(index);
    }
}

QList<QList<int>> positionIndicesByVenue(const QList<Venue> &venues, const QList<GeoPosition> &positions)
{
    QList<QList<int>> result(venues.size());
    if (venues.isEmpty() || positions.isEmpty())
        return result;
    // The threshold must match the one given to isNearVenue below; an index built for a smaller
    // one could miss venues.
    const VenueSpatialIndex index(venues, kVenueCatchKm);
    const DistinctPositions distinct = distinctPositions(positions);
    QList<bool> touched(venues.size(), false);
    for (int d = 0; d < distinct.positions.size(); ++d) {
        const GeoPosition &pos = distinct.positions[d];
        index.forEachCandidate(pos.latitude, pos.longitude, [&](int v) {
            if (isNearVenue(venues[v], pos.latitude, pos.longitude, kVenueCatchKm)) {
                result[v].append(distinct.indices[d]);
                touched[v] = true;
            }
        });
    }
    // Shared positions arrive in groups: for spots A, B, A the venue collects 0, 2, 1, and sorting
    // restores position order.
    for (int v = 0; v < venues.size(); ++v)
        if (touched[v])
            std::sort(result[v].begin(), result[v].end());
    return result;
}

QList<QList<int>> positionIndicesByVenueBruteForce(const QList<Venue> &venues, const QList<GeoPosition> &positions)
{
    QList<QList<int>> result(venues.size());
    for (int v = 0; v < venues.size(); ++v)
        for (int p = 0; p < positions.size(); ++p)
            if (isNearVenue(venues[v], positions[p].latitude, positions[p].longitude, kVenueCatchKm))
                result[v].append(p);
    return result;
}

QList<int> positionsNearNoVenue(const QList<Venue> &venues, const QList<GeoPosition> &positions)
{
    QList<int> out;
    const VenueSpatialIndex index(venues, kNearbyVenueKm);
    const DistinctPositions distinct = distinctPositions(positions);
    for (int d = 0; d < distinct.positions.size(); ++d) {
        const GeoPosition &pos = distinct.positions[d];
        bool near = false;
        index.forEachCandidate(pos.latitude, pos.longitude, [&](int v) {
            // The visit cannot be stopped early, so the flag skips the remaining distance tests
            // once a venue is found.
            if (!near && isNearVenue(venues[v], pos.latitude, pos.longitude, kNearbyVenueKm))
                near = true;
        });
        if (!near)
            out.append(distinct.indices[d]);
    }
    std::sort(out.begin(), out.end());
    return out;
}
