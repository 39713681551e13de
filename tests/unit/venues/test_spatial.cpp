/*
 * Tests the distance, outline, venue matching and clustering rules that decide which venue a
 * position belongs to. Small hand-made cases fix the rules first, mainly that distances are
 * rounded to whole kilometres before they are compared and that an outline can override distance.
 * Large random fixtures then compare the fast versions with brute-force ones or with the plain
 * definition. Test positions are placed by offset, which uses GeographicLib directly, so expected
 * distances do not depend on the code under test.
 */
#include <QtTest>

#include "domain/spatial.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <random>

namespace {

// The position `km` away from (lat, lng) towards `azimuth` degrees.
GeoPosition offset(double lat, double lng, double azimuth, double km)
{
    // Direct takes metres and an azimuth clockwise from north, and writes the end point straight
    // into p.
    GeoPosition p;
    GeographicLib::Geodesic::WGS84().Direct(lat, lng, azimuth, km * 1000.0, p.latitude, p.longitude);
    return p;
}

Venue venueAt(const QString &name, double lat, double lng, std::optional<BoundaryPoints> outline = std::nullopt)
{
    Venue v;
    // Id and name are the same text, so a result can be identified by either.
    v.id = name;
    v.name = name;
    v.country = "IE";
    v.latitude = lat;
    v.longitude = lng;
    v.boundaryPoints = std::move(outline);
    return v;
}

// A star-shaped outline of `n` points around the centre, radii up to `maxKm`.
BoundaryPoints randomOutline(std::mt19937_64 &rng, double lat, double lng, int n, double maxKm)
{
    std::uniform_real_distribution<double> angle(0, 360), radius(maxKm * 0.2, maxKm);
    std::vector<double> angles(n);
    for (auto &a : angles)
        a = angle(rng);
    // Sorting makes the outline run around the centre in one direction; in random order its edges
    // would cross each other.
    std::sort(angles.begin(), angles.end());
    BoundaryPoints points;
    for (double a : angles) {
        const GeoPosition p = offset(lat, lng, a, radius(rng));
        points.append({p.latitude, p.longitude});
    }
    return points;
}

} // namespace

class TestSpatial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundedDistances();
    void pointInPolygon();
    void catchesOfVenueThresholdsAndOutlines();
    void nearbyVenues();
    void nearestVenueName();
    void clustering();
    void clusterGridEqualsDefinition();
    void prefilterEqualsDefinition();
    void nearNoVenueEqualsDefinition();
    void nearnessAgreesWithRoundedGeodesic();
    void repeatedPositionsKeepTheirIndices();
};

void TestSpatial::roundedDistances()
{
    const GeoPosition a{53.0, -8.0};
    // Each distance lies below or above a half: 0.4 gives 0, 1.49 gives 1, 2.4 gives 2 and 10.49
    // gives 10.
    for (double km : {0.4, 1.49, 2.4, 10.49}) {
        const GeoPosition b = offset(a.latitude, a.longitude, 37, km);
        QCOMPARE(roundedDistanceKm(a.latitude, a.longitude, b.latitude, b.longitude), int(std::round(km)));
    }
    // A 10 cm margin above 2.5 km keeps floating-point noise from deciding which way this rounds.
    const GeoPosition half = offset(a.latitude, a.longitude, 90, 2.5001);
    QCOMPARE(roundedDistanceKm(a.latitude, a.longitude, half.latitude, half.longitude), 3); // halves away from zero
    QCOMPARE(roundedDistanceKm(std::nan(""), 0, 1, 1), 0); // not a finite number counts as 0
}

void TestSpatial::pointInPolygon()
{
    // Points are latitude first, then longitude. The outline does not repeat its first point, so
    // the last edge closes implicitly.
    const BoundaryPoints square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    QVERIFY(isPointInPolygon(square, 5, 5));
    QVERIFY(!isPointInPolygon(square, 5, 11));
    QVERIFY(!isPointInPolygon(square, 11, 5));
    // A concave outline: the notch is outside.
    const BoundaryPoints u{{0, 0}, {10, 0}, {10, 3}, {2, 3}, {2, 7}, {10, 7}, {10, 10}, {0, 10}};
    // The notch spans longitudes 3 to 7 above latitude 2. (1, 5) lies in the base below it, (5, 5)
    // in the gap and (5, 1) in one of the arms.
    QVERIFY(isPointInPolygon(u, 1, 5));
    QVERIFY(!isPointInPolygon(u, 5, 5));
    QVERIFY(isPointInPolygon(u, 5, 1));
    QVERIFY(!isPointInPolygon({}, 0, 0));
}

void TestSpatial::catchesOfVenueThresholdsAndOutlines()
{
    const double lat = 53.0, lng = -8.0;
    // 2.4 km rounds to 2 and is caught, 2.6 km rounds to 3 and is not.
    const GeoPosition near = offset(lat, lng, 45, 2.4), far = offset(lat, lng, 45, 2.6);
    const Venue plain = venueAt("plain", lat, lng);
    QVERIFY(isNearVenue(plain, near.latitude, near.longitude, kVenueCatchKm));
    QVERIFY(!isNearVenue(plain, far.latitude, far.longitude, kVenueCatchKm));

    // Outline around the far point: now it belongs.
    const GeoPosition n1 = offset(far.latitude, far.longitude, 0, 1), e1 = offset(far.latitude, far.longitude, 120, 1),
                      w1 = offset(far.latitude, far.longitude, 240, 1);
    const Venue outlined = venueAt("outlined", lat, lng,
                                   BoundaryPoints{{n1.latitude, n1.longitude}, {e1.latitude, e1.longitude},
                                                  {w1.latitude, w1.longitude}});
    QVERIFY(isNearVenue(outlined, far.latitude, far.longitude, kVenueCatchKm));
    // Two points are no polygon: distance only.
    const Venue line = venueAt("line", lat, lng, BoundaryPoints{{n1.latitude, n1.longitude}, {e1.latitude, e1.longitude}});
    QVERIFY(!hasVenuePolygon(line));
    QVERIFY(!isNearVenue(line, far.latitude, far.longitude, kVenueCatchKm));

    const QList<GeoPosition> positions{far, near, far};
    // The repeated far point must show up under both of its indices. The outlined venue gets index
    // 1 by distance and 0 and 2 by its outline, while the other two venues only get index 1.
    const auto byVenue = positionIndicesByVenue({plain, outlined, line}, positions);
    QCOMPARE(byVenue[0], (QList<int>{1}));
    QCOMPARE(byVenue[1], (QList<int>{0, 1, 2}));
    QCOMPARE(byVenue[2], (QList<int>{1}));
}

void TestSpatial::nearbyVenues()
{
    // A large lake: the catch is 40 km from its centre but inside the outline.
    const double lat = 53.0, lng = -8.0;
    const GeoPosition c = offset(lat, lng, 90, 40);
    BoundaryPoints outline;
    // Corners 60 km out in four directions form a diamond, and the catch 40 km to the east lies
    // well inside it.
    for (double az : {0.0, 90.0, 180.0, 270.0}) {
        const GeoPosition p = offset(lat, lng, az, 60);
        outline.append({p.latitude, p.longitude});
    }
    const GeoPosition smallAt = offset(c.latitude, c.longitude, 0, 3.3);
    const QList<Venue> venues{venueAt("small", smallAt.latitude, smallAt.longitude), venueAt("big", lat, lng, outline),
                              venueAt("remote", 10, 10)};
    // The small venue comes first in the input but second in the result, because being inside an
    // outline counts as distance 0 while 3.3 km rounds to 3.
    const auto found = findNearbyVenues(venues, c.latitude, c.longitude);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].venue.name, QStringLiteral("big"));
    QCOMPARE(found[0].distanceKm, 0.0);
    QCOMPARE(found[1].venue.name, QStringLiteral("small"));
    QCOMPARE(found[1].distanceKm, 3.0);
    // 10.6 km rounds to 11, just past the 10 km reach of the nearby search.
    const GeoPosition edge = offset(10, 10, 0, 10.6);
    QVERIFY(findNearbyVenues({venueAt("remote", 10, 10)}, edge.latitude, edge.longitude).isEmpty());
}

void TestSpatial::nearestVenueName()
{
    const double lat = 53.0, lng = -8.0;
    auto at = [&](const QString &name, double az, double km) {
        const GeoPosition p = offset(lat, lng, az, km);
        return venueAt(name, p.latitude, p.longitude);
    };
    QCOMPARE(findNearestVenueName({at("far", 0, 3.6), at("near", 90, 2.4)}, lat, lng), std::optional<QString>("near"));
    // 3.2 and 2.6 km both round to 3. On such a tie the venue earlier in the list wins, even
    // though the other is truly closer.
    QCOMPARE(findNearestVenueName({at("first", 0, 3.2), at("second", 90, 2.6)}, lat, lng),
             std::optional<QString>("first"));
    // 10.5 km rounds up to 11 and is out of reach, so there is no name at all; 10.4 km rounds to
    // 10 and still counts.
    QCOMPARE(findNearestVenueName({at("x", 0, 10.5), at("y", 90, 30)}, lat, lng), std::nullopt);
    QCOMPARE(findNearestVenueName({at("z", 0, 10.4)}, lat, lng), std::optional<QString>("z"));
}

void TestSpatial::clustering()
{
    const GeoPosition a{53.0, -8.0};
    const GeoPosition b = offset(a.latitude, a.longitude, 90, 1.2);
    // C is 1.6 km from A and 0.9 km from B.
    const double x = (1.6 * 1.6 - 0.9 * 0.9 + 1.2 * 1.2) / 2.4, y = std::sqrt(1.6 * 1.6 - x * x);
    // With x as east and y as north, atan2(x, y) gives the angle from north that offset expects,
    // about 56 degrees here.
    const GeoPosition c = offset(a.latitude, a.longitude, std::atan2(x, y) * 180 / M_PI, 1.6);
    QCOMPARE(roundedDistanceKm(b.latitude, b.longitude, c.latitude, c.longitude), 1);
    // B is 1.2 km from A, rounds to 1 and joins it. C is close to B, but B founded no cluster, so
    // C is compared with A alone; 1.6 km rounds to 2 and C starts its own.
    QCOMPARE(clusterLocations({a, b, c}), (QList<GeoPosition>{a, c}));
    QVERIFY(clusterLocations({}).isEmpty());
}

// The grid gives the pairwise rule's clusters: dense spots, positions on both sides of the 1.5 km
// edge, the date line, near a pole, and positions no grid can place; also when built in steps.
void TestSpatial::clusterGridEqualsDefinition()
{
    // A fixed seed makes a failure repeatable.
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> uni(0, 1);
    QList<GeoPosition> positions;
    QList<GeoPosition> spots;
    for (int i = 0; i < 300; ++i)
        spots.append({52 + 2 * uni(rng), -9.5 + 2 * uni(rng)});
    // These five spots sit where a degree grid is hardest to get right: beside the date line on
    // either side, and at high latitudes where a degree of longitude shrinks towards nothing.
    spots.append({10, 179.995});
    spots.append({-10, -179.99});
    spots.append({84.99, 20});
    spots.append({88.5, 120});
    spots.append({-89.9, 0});
    for (int i = 0; i < 6000; ++i) {
        const GeoPosition &spot = spots[int(uni(rng) * spots.size())];
        const double kind = uni(rng);
        if (kind < 0.3)
            positions.append(spot); // the same spot again
        else if (kind < 0.7)
            positions.append(offset(spot.latitude, spot.longitude, 360 * uni(rng), 1.3 + 0.4 * uni(rng)));
        else
            positions.append(offset(spot.latitude, spot.longitude, 360 * uni(rng), 8 * uni(rng)));
    }
    // Inserted in the middle, so that clusters already exist before them and more are built after
    // them.
    positions.insert(100, {53.0, 200.0});
    positions.insert(3000, {std::nan(""), -8.0});
    positions.append({95.0, 10.0});

    const QList<GeoPosition> expected = clusterLocationsBruteForce(positions);
    // A position that is not a number, or off the globe, joins the first cluster (its distance counts as 0).
    QVERIFY2(expected.size() > 100 && expected.size() < positions.size() / 2, qPrintable(QString::number(expected.size())));
    QCOMPARE(clusterLocations(positions), expected);

    LocationClusters steps;
    QList<GeoPosition> prefix;
    for (int i = 0; i < positions.size(); ++i) {
        steps.add(positions[i]);
        prefix.append(positions[i]);
        // Clusters depend on arrival order, so a partly filled object must match the brute-force
        // result for the same prefix. The two checks come after 1000 and 3000 positions.
        if (i == 999 || i == 2999)
            QCOMPARE(steps.positions(), clusterLocationsBruteForce(prefix));
    }
    QCOMPARE(steps.positions(), expected);
}

void TestSpatial::prefilterEqualsDefinition()
{
    std::mt19937_64 rng(20251215);
    std::uniform_real_distribution<double> uni(0, 1);
    QList<Venue> venues;
    // Most venues in one country-sized region; a few at the antimeridian and close to a pole.
    for (int i = 0; i < 2000; ++i) {
        double lat = 51.5 + 3.5 * uni(rng), lng = -10.5 + 5 * uni(rng);
        if (i % 100 == 0) {
            lat = -20 + 10 * uni(rng);
            // Longitudes run from 179.5 to 180.5 and are wrapped above 180, so 180.3 becomes
            // -179.7 and these venues lie on both sides of the line.
            lng = 179.5 + uni(rng);
            if (lng > 180)
                lng -= 360;
        } else if (i % 100 == 1) {
            lat = 88.5 + uni(rng) * 1.4;
            lng = -180 + 360 * uni(rng);
        }
        // About a quarter get a small outline, 7% a large one, 4% just two points, and the rest
        // have none. The large ones reach far beyond the catch distance, so a search around venue
        // centres alone would miss positions inside them.
        std::optional<BoundaryPoints> outline;
        const double kind = uni(rng);
        if (kind < 0.25)
            outline = randomOutline(rng, lat, lng, 3 + int(uni(rng) * 48), 0.5 + 3 * uni(rng));
        else if (kind < 0.32)
            outline = randomOutline(rng, lat, lng, 3 + int(uni(rng) * 48), 10 + 40 * uni(rng)); // tens of km
        else if (kind < 0.36)
            outline = randomOutline(rng, lat, lng, 2, 5); // a line: distance only
        venues.append(venueAt(QString::number(i), lat, lng, outline));
    }
    QList<GeoPosition> catches;
    for (int i = 0; i < 10000; ++i) {
        // Starting from a random venue puts many catches near a decision edge; uniform positions
        // would mostly be clear cases. A venue without a usable outline falls through to the
        // uniform branch.
        const Venue &v = venues[int(uni(rng) * venues.size())];
        const double kind = uni(rng);
        if (kind < 0.4) {
            // Around a venue's centre, across the 2 km threshold.
            catches.append(offset(v.latitude, v.longitude, 360 * uni(rng), 1.5 + 1.5 * uni(rng)));
        } else if (kind < 0.6 && v.boundaryPoints && v.boundaryPoints->size() >= 3) {
            // Somewhere in the outline's box: inside the outline or just outside it.
            double minLat = 90, maxLat = -90, minLng = 180, maxLng = -180;
            for (const auto &p : *v.boundaryPoints) {
                minLat = std::min(minLat, p[0]);
                maxLat = std::max(maxLat, p[0]);
                minLng = std::min(minLng, p[1]);
                maxLng = std::max(maxLng, p[1]);
            }
            catches.append({minLat + (maxLat - minLat) * uni(rng), minLng + (maxLng - minLng) * uni(rng)});
        } else {
            catches.append({51.5 + 3.5 * uni(rng), -10.5 + 5 * uni(rng)});
        }
    }
    // Positions no grid can place: they must be checked against every venue.
    catches.append({std::nan(""), -8.0});
    catches.append({53.0, 200.0});

    // Both results hold one list of catch indices per venue, in venue order, and comparing the
    // lists checks the order of indices as well.
    const auto fast = positionIndicesByVenue(venues, catches);
    const auto brute = positionIndicesByVenueBruteForce(venues, catches);
    qsizetype matches = 0;
    for (int v = 0; v < venues.size(); ++v) {
        if (fast[v] != brute[v])
            QFAIL(qPrintable(QString("venue %1 differs: %2 vs %3 catches").arg(v).arg(fast[v].size()).arg(brute[v].size())));
        matches += brute[v].size();
    }
    // The fixture exercises both sides of the rule.
    QVERIFY2(matches > 5000, qPrintable(QString::number(matches)));
}

void TestSpatial::nearNoVenueEqualsDefinition()
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> uni(0, 1);
    QList<Venue> venues;
    for (int i = 0; i < 300; ++i) {
        const double lat = 52 + 2 * uni(rng), lng = -9 + 2 * uni(rng);
        std::optional<BoundaryPoints> outline;
        // Every fifth venue gets an outline of 3, 8, 13 or 18 points, with radii up to 15 km,
        // which is beyond the 10 km reach of distance alone.
        if (i % 5 == 0)
            outline = randomOutline(rng, lat, lng, 3 + i % 20, 15);
        venues.append(venueAt(QString::number(i), lat, lng, outline));
    }
    QList<GeoPosition> positions;
    // The positions cover half a degree more than the venues on each side, so that some have no
    // venue in reach.
    for (int i = 0; i < 2000; ++i)
        positions.append({51.5 + 3 * uni(rng), -9.5 + 3 * uni(rng)});
    // The expected list comes straight from the definition: a position belongs in it when the
    // nearby search finds nothing.
    QList<int> expected;
    for (int i = 0; i < positions.size(); ++i)
        if (findNearbyVenues(venues, positions[i].latitude, positions[i].longitude).isEmpty())
            expected.append(i);
    QVERIFY(!expected.isEmpty() && expected.size() < positions.size());
    QCOMPARE(positionsNearNoVenue(venues, positions), expected);
}

// The quick ruling-out before the geodesic never changes an answer: at the equator, mid and high
// latitudes, across the date line, in every direction and on both sides of the rounding edges.
void TestSpatial::nearnessAgreesWithRoundedGeodesic()
{
    const QList<GeoPosition> centres{{0, 0}, {53, -8}, {-33.9, 151.2}, {69.6, 18.9}, {85, 40}, {10, 179.99}};
    // 2.499 and 2.501 km lie one metre either side of the rounding edge for the catch threshold,
    // as 10.499 and 10.501 do for the nearby one. The 60 and 400 km entries are clear misses that
    // a quick test can rule out.
    const QList<double> distancesKm{0.3, 1.9, 2.45, 2.499, 2.501, 2.55, 9.4, 10.45, 10.499, 10.501, 10.6, 10.7, 12, 60, 400};
    int checked = 0, near = 0;
    for (const GeoPosition &c : centres) {
        const Venue venue = venueAt("v", c.latitude, c.longitude);
        // Steps of 22.5 degrees give 16 directions. With 6 centres, 15 distances and 2 thresholds
        // that makes 2880 comparisons.
        for (double azimuth = 0; azimuth < 360; azimuth += 22.5) {
            for (double km : distancesKm) {
                const GeoPosition p = offset(c.latitude, c.longitude, azimuth, km);
                for (int threshold : {kVenueCatchKm, kNearbyVenueKm}) {
                    const bool expected =
                        roundedDistanceKm(p.latitude, p.longitude, c.latitude, c.longitude) <= threshold;
                    if (isNearVenue(venue, p.latitude, p.longitude, threshold) != expected)
                        QFAIL(qPrintable(QString("(%1, %2) at %3 km, bearing %4, threshold %5")
                                             .arg(c.latitude).arg(c.longitude).arg(km).arg(azimuth).arg(threshold)));
                    ++checked;
                    // The bool adds 1 for each expected hit, so the check after the loops can tell
                    // that both outcomes occurred.
                    near += expected;
                }
            }
        }
    }
    QVERIFY(near > 0 && near < checked);
    // Nearest and nearby agree with the definition as well.
    const Venue a = venueAt("a", 53, -8), b = venueAt("b", 53.08, -8);
    const GeoPosition p = offset(53, -8, 0, 10.45);
    QCOMPARE(findNearestVenueName({a, b}, p.latitude, p.longitude), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(findNearbyVenues({a, b}, p.latitude, p.longitude).size(), 2);
}

// Catches at one spot are matched once and reported under every one of their indices, in order.
void TestSpatial::repeatedPositionsKeepTheirIndices()
{
    const Venue lake = venueAt("lake", 53, -8), far = venueAt("far", 54, -8);
    // "at" is about 130 m from the lake, and "away" is some 55 km from both venues.
    const GeoPosition at{53.001, -8.001}, away{53.5, -8};
    const QList<GeoPosition> positions{at, away, at, {std::nan(""), -8}, at, away};
    const auto byVenue = positionIndicesByVenue({lake, far}, positions);
    QCOMPARE(byVenue[0], (QList<int>{0, 2, 4}));
    QVERIFY(byVenue[1].isEmpty());
    // The complement of the lists above: the two "away" entries and the one that is not a number,
    // which matches no venue here.
    QCOMPARE(positionsNearNoVenue({lake, far}, positions), (QList<int>{1, 3, 5}));
}

QTEST_GUILESS_MAIN(TestSpatial)
#include "test_spatial.moc"
