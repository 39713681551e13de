// Map projection, marker clustering and geodesic circles.
#include "map/map_projection.h"
#include "map/map_shapes.h"
#include "map/marker_clustering.h"

#include <QtTest>

#include <cmath>

// Checks the map's coordinate maths against values that can be worked out by hand: projection to
// world and screen pixels and back, grouping of nearby markers, and circles with a radius in
// metres. World points live in a 256 by 256 square that zoom scales by 2^zoom, and the pixel
// figures in the tests follow from that. Qt Test runs each private slot on its own and feeds a
// slot the rows of the one with the same name plus _data. No state is shared, so the order of the
// tests does not matter.
class TestMapGeometry : public QObject {
    Q_OBJECT
private slots:
    void worldPoints_data();
    void worldPoints();
    void polesAreClamped();
    void roundTripsAtFractionalZoomAndRotation_data();
    void roundTripsAtFractionalZoomAndRotation();
    void rotationTurnsTheMapClockwise();
    void antimeridianUsesTheNearestWorldCopy();
    void longitudeWraps();
    void metresPerPixel();
    void clusteringGroupsWithinRadius();
    void clusteringDependsOnZoom();
    void clusteringSkipsPointsWithoutPosition();
    void geodesicCircleHasTheRadius();
};

void TestMapGeometry::worldPoints_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("origin") << 0.0 << 0.0 << 128.0 << 128.0;
    QTest::newRow("west edge") << 0.0 << -180.0 << 0.0 << 128.0;
    // 180 must give 256 and not wrap round to 0, so geoToWorld keeps the two edges of the world
    // apart.
    QTest::newRow("east edge") << 0.0 << 180.0 << 256.0 << 128.0;
    QTest::newRow("north limit") << MapProjection::kMaxLatitude << 0.0 << 128.0 << 0.0;
    QTest::newRow("south limit") << -MapProjection::kMaxLatitude << 90.0 << 192.0 << 256.0;
    // Top-left corner of tile 10/494/332, the tile of Dublin.
    QTest::newRow("dublin tile corner") << 53.330872983017045 << -6.328125 << 494 * 0.25 << 332 * 0.25;
}

void TestMapGeometry::worldPoints()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, x);
    QFETCH(double, y);
    const QPointF world = MapProjection::geoToWorld({lat, lon});
    // Prints 17 significant digits because an error just over 1e-9 would not show in the default
    // six.
    QVERIFY2(std::abs(world.x() - x) < 1e-9 && std::abs(world.y() - y) < 1e-9,
             qPrintable(QStringLiteral("%1,%2").arg(world.x(), 0, 'g', 17).arg(world.y(), 0, 'g', 17)));
    // The two edges are the same meridian, so the longitude read back there may carry the other
    // sign; only the forward result is checked for them.
    if (lon > -180 && lon < 180) {
        const GeoPoint back = MapProjection::worldToGeo(world);
        QVERIFY(std::abs(back.latitude - lat) < 1e-9);
        QVERIFY(std::abs(back.longitude - lon) < 1e-9);
    }
}

void TestMapGeometry::polesAreClamped()
{
    // QCOMPARE on doubles is relative, so an expected 0.0 matches nothing but exact zero: the
    // clamped pole has to land right on the edge.
    QCOMPARE(MapProjection::geoToWorld({90, 0}).y(), 0.0);
    QCOMPARE(MapProjection::geoToWorld({-90, 0}).y(), 256.0);
    QVERIFY(std::abs(MapProjection::worldToGeo({128, -50}).latitude - 85.0511) < 1e-4);
    QVERIFY(std::abs(MapProjection::worldToGeo({128, 400}).latitude + 85.0511) < 1e-4);
    // The constructor has to clamp its centre too, and geoToScreen its argument, since the
    // Mercator y of a pole is infinite.
    const MapProjection atPole({89.9, 10}, 3, 0, {400, 400});
    QVERIFY(std::abs(atPole.center().latitude - MapProjection::kMaxLatitude) < 1e-12);
    QVERIFY(std::isfinite(atPole.geoToScreen({90, 10}).y()));
}

void TestMapGeometry::roundTripsAtFractionalZoomAndRotation_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("rotation");
    QTest::newRow("z3") << 3.0 << 0.0;
    QTest::newRow("z7.3 r30") << 7.3 << 30.0;
    QTest::newRow("z13.75 r-120") << 13.75 << -120.0;
    QTest::newRow("z20 r359") << 20.0 << 359.0;
}

void TestMapGeometry::roundTripsAtFractionalZoomAndRotation()
{
    QFETCH(double, zoom);
    QFETCH(double, rotation);
    const MapProjection proj({53.27, -9.05}, zoom, rotation, {412, 733});
    QVERIFY(std::abs(proj.geoToScreen(proj.center()).x() - 206) < 1e-6);
    QVERIFY(std::abs(proj.geoToScreen(proj.center()).y() - 366.5) < 1e-6);
    for (const QPointF screen : {QPointF(0, 0), QPointF(412, 0), QPointF(37.5, 700.25), QPointF(206, 366.5)}) {
        const GeoPoint geo = proj.screenToGeo(screen);
        const QPointF back = proj.geoToScreen(geo);
        // At zoom 20 the world is 256 * 2^20, about 268 million pixels wide, so 1e-5 px leaves
        // room for rounding in doubles but not for a real offset.
        QVERIFY2(std::abs(back.x() - screen.x()) < 1e-5 && std::abs(back.y() - screen.y()) < 1e-5,
                 qPrintable(QStringLiteral("%1,%2").arg(back.x()).arg(back.y())));
    }
}

void TestMapGeometry::rotationTurnsTheMapClockwise()
{
    // With the map turned 90 degrees clockwise, a point east of the centre shows below it.
    const MapProjection proj({0, 0}, 2, 90, {200, 200});
    // Ten degrees at zoom 2 are 1024 / 360 * 10, about 28.4 px, so the point moves from (128.4,
    // 100) unrotated to (100, 128.4); screen y grows downwards.
    const QPointF east = proj.geoToScreen({0, 10});
    QVERIFY(std::abs(east.x() - 100) < 1e-9);
    QVERIFY(east.y() > 100);
    // Distances on screen do not change with the rotation.
    const MapProjection flat({0, 0}, 2, 0, {200, 200});
    const QPointF eastFlat = flat.geoToScreen({0, 10});
    QVERIFY(std::abs(QLineF(QPointF(100, 100), east).length() - QLineF(QPointF(100, 100), eastFlat).length()) < 1e-9);
}

void TestMapGeometry::antimeridianUsesTheNearestWorldCopy()
{
    const MapProjection proj({0, 179.9}, 10, 0, {400, 400});
    const QPointF acrossEast = proj.geoToScreen({0, -179.9});
    const QPointF acrossWest = proj.geoToScreen({0, 179.8});
    // The points are 0.2 degrees apart across the edge, about 146 px at this zoom, so x is near
    // 346. Without picking the nearest copy it would lie almost a whole world, some 262 000 px, to
    // the west.
    QVERIFY(acrossEast.x() > 200 && acrossEast.x() < 200 + 0.21 * 256 * 1024 / 360.0 + 1);
    QVERIFY(acrossWest.x() < 200);
    // A screen point past the edge reads back as a wrapped longitude.
    const GeoPoint beyond = proj.screenToGeo(acrossEast);
    QVERIFY(std::abs(beyond.longitude + 179.9) < 1e-9);
}

void TestMapGeometry::longitudeWraps()
{
    QCOMPARE(MapProjection::wrapLongitude(190), -170.0);
    QCOMPARE(MapProjection::wrapLongitude(-190), 170.0);
    // The range is half open, -180 included and 180 not, so every meridian has a single value.
    QCOMPARE(MapProjection::wrapLongitude(180), -180.0);
    QCOMPARE(MapProjection::wrapLongitude(540), -180.0);
    QCOMPARE(MapProjection::wrapLongitude(12.5), 12.5);
}

void TestMapGeometry::metresPerPixel()
{
    const MapProjection z0({0, 0}, 0, 0, {256, 256});
    QVERIFY(std::abs(z0.metresPerPixel(0) - 156543.03392804097) < 1e-6);
    const MapProjection z10({60, 0}, 10, 0, {256, 256});
    // Zoom 10 divides the equator's scale by 1024 and cos 60° = 1/2 halves it again, giving about
    // 76.4 m. This scale rests on the equatorial radius, not the mean radius used for circles
    // below.
    QVERIFY(std::abs(z10.metresPerPixel(60) - 156543.03392804097 / 1024 / 2) < 1e-6);
}

void TestMapGeometry::clusteringGroupsWithinRadius()
{
    // At zoom 0 one world pixel is one screen pixel.
    const QList<QPointF> points{{10, 10}, {50, 10}, {75, 10}, {10, 69}, {200, 200}};
    // Distance counts from the seed, not from other members: point 2 is 25 px from point 1 yet
    // starts a cluster of its own.
    const QList<MarkerCluster> clusters = clusterMarkers(points, 0, 60);
    QCOMPARE(clusters.size(), 3);
    // Seed 0 takes the points closer than 60 px to it: 1 (40 px) and 3 (59 px); 2 is 65 px away.
    QCOMPARE(clusters[0].members, (QList<int>{0, 1, 3}));
    // The cluster sits at the mean of its members, not on the seed: (10 + 50 + 10) / 3 and (10 +
    // 10 + 69) / 3.
    QVERIFY(std::abs(clusters[0].world.x() - 70.0 / 3) < 1e-9);
    QVERIFY(std::abs(clusters[0].world.y() - 89.0 / 3) < 1e-9);
    QCOMPARE(clusters[1].members, QList<int>{2});
    QCOMPARE(clusters[2].members, QList<int>{4});
    // Exactly the radius apart is not closer than it.
    QCOMPARE(clusterMarkers({{0, 0}, {60, 0}}, 0, 60).size(), 2);
    QCOMPARE(clusterMarkers({}, 0, 60).size(), 0);
}

void TestMapGeometry::clusteringDependsOnZoom()
{
    // Two points 1/64 world pixel apart: one cluster below zoom 12, apart from zoom 12 (64 px).
    const QList<QPointF> points{{100, 100}, {100 + 1.0 / 64, 100}};
    // At 11.9 the gap is 2^5.9, about 59.7 px, just under the radius; rounding the zoom to 12
    // would make it 64 px and split the pair.
    QCOMPARE(clusterMarkers(points, 11.9, 60).size(), 1);
    QCOMPARE(clusterMarkers(points, 12, 60).size(), 2);
    QCOMPARE(clusterMarkers(points, 12, 80).size(), 1);
}

void TestMapGeometry::clusteringSkipsPointsWithoutPosition()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<MarkerCluster> clusters = clusterMarkers({{nan, 0}, {5, 5}, {5, 6}}, 0, 60);
    QCOMPARE(clusters.size(), 1);
    // Members are indices into the list passed in, so the skipped point still uses up index 0.
    QCOMPARE(clusters[0].members, (QList<int>{1, 2}));
}

void TestMapGeometry::geodesicCircleHasTheRadius()
{
    const QList<GeoPoint> ring = geodesicCircle({53.5, -8.0}, 500);
    // Eighteen points make a quarter turn, so 72 in steps of 5 degrees go round once without
    // repeating the first.
    QCOMPARE(ring.size(), 72);
    // Due north by 500 m is 500 / 111 195 degrees of latitude on the mean sphere.
    QVERIFY(std::abs(ring[0].latitude - (53.5 + 500.0 / 6371008.8 * 180 / M_PI)) < 1e-9);
    QVERIFY(std::abs(ring[0].longitude + 8.0) < 1e-9);
    // Due east: same distance, more degrees of longitude at this latitude.
    QVERIFY(std::abs((ring[18].longitude + 8.0) * std::cos(53.5 * M_PI / 180) - 500.0 / 6371008.8 * 180 / M_PI) < 1e-6);
    // A zero radius gives an empty list rather than 72 points on one spot.
    QVERIFY(geodesicCircle({0, 0}, 0).isEmpty());
}

// Runs without a GUI application, which is enough while the tests only compute; one that opens a
// window would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestMapGeometry)
#include "test_map_geometry.moc"
