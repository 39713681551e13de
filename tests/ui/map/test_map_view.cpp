// The map item in a window: camera controller, gestures and their events, markers, clusters,
// shapes and the zoom buttons.
#include "map/map_cluster_layer.h"
#include "map/map_shapes.h"
#include "map/map_view.h"

#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <cmath>

// Drives the map item in a real window and checks the camera, the gestures and what is drawn on
// the map. One QML scene is written to disk once, and every test loads it into a new window, so
// changes to zoom, rotation or properties do not leak into the next test. Tests act through
// synthetic mouse, wheel and touch events or by calling the map directly, then compare signal
// counts and screen positions. Because input handling, animation and clustering may finish later,
// many checks first wait for a signal or for a short time. The static plugin import makes the QML
// types available to the engine.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {
const char *kScene = R"(
import QtQuick
import Lunkerlog

Item {
    id: root
    width: 400
    height: 300
    property int markerClicks: 0

    MapView {
        id: map
        objectName: "map"
        anchors.fill: parent
        latitude: 53
        longitude: -8
        zoom: 8

        MapPolygon {
            objectName: "polygon"
            fillColor: "#400000ff"
            strokeColor: "blue"
            path: [[53.2, -8.4], [53.1, -8.1], [52.8, -8.3]]
        }

        MapMarkerLayer {
            model: [{ latitude: 52.7, longitude: -8.6 }]
            delegate: MapMarker {
                required property var modelData
                required property int index
                objectName: "marker_" + index
                latitude: modelData.latitude
                longitude: modelData.longitude
                width: 20
                height: 30
                anchorPoint: Qt.point(10, 30)
                onClicked: root.markerClicks++
            }
        }

        MapClusterLayer {
            objectName: "clusters"
            anchors.fill: parent
            model: [{ latitude: 53.0, longitude: -7.30 }, { latitude: 53.01, longitude: -7.28 },
                    { latitude: 52.99, longitude: -7.26 }, { latitude: 52.6, longitude: -7.3 }]
            delegate: MapMarker {
                required property int index
                objectName: "clustered_" + index
                width: 10
                height: 10
            }
            clusterDelegate: MapClusterBubble { objectName: "cluster_bubble" }
        }

        MapZoomControls {
            objectName: "zoom_controls"
            map: map
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 12
        }
    }
}
)";

// Records the map's signals from the moment it is built. Create it after any setup that moves the
// map, or the setup is counted as well.
struct EventSpies {
    explicit EventSpies(MapView *map)
        : started(map, &MapView::moveStarted), ended(map, &MapView::moveEnded), fling(map, &MapView::flingEnded),
          doubleTap(map, &MapView::doubleTapZoomEnded), rotation(map, &MapView::rotationEnded),
          wheel(map, &MapView::wheelZoomed), tapped(map, &MapView::tapped)
    {
    }
    // Sums the four signals that can end a movement. Wheel zooms and taps are left out because
    // they must not count as one.
    int movementEnds() const { return int(ended.size() + fling.size() + doubleTap.size() + rotation.size()); }
    QSignalSpy started, ended, fling, doubleTap, rotation, wheel, tapped;
};

// Absolute comparison, for values such as pixels and degrees where the allowed error is known.
bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }
} // namespace

class TestMapView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fitBoundsKeepsPadding();
    void fitOnePointKeepsZoom();
    void visibleBoundsAfterMove();
    void slowDragEndsWithOneMoveEnd();
    void fastDragFlings();
    void wheelZoomsAroundCursorWithoutEndingAMove();
    void doubleTapZoomsIn();
    void pinchRotationEndsWithRotationEnded();
    void twoFingerPinchZoomsAndTurns();
    void tapOnMarkerIsNotAMapTap();
    void notInteractiveIgnoresGestures();
    void clustersFollowZoomNotPan();
    void newRowsMoveTheMarkersTheyKeep();
    void tappingAClusterZoomsTowardsIt();
    void zoomButtonsStepOneLevel();
    void shapesStayExactUnderRotation();

private:
    // Waits stepMs before each of the steps and holdMs before letting go; the hold decides whether
    // the drag can end in a fling.
    void drag(QPointF from, QPointF to, int steps, int stepMs, int holdMs);
    QQuickItem *item(const QString &name) const;

    // Lives as long as the test object, so the scene file stays there for every window.
    QTemporaryDir m_dir;
    std::unique_ptr<QQuickView> m_view;
    // Not owned: the map belongs to the scene in m_view, so the pointer is only valid between init
    // and cleanup.
    MapView *m_map = nullptr;
};

void TestMapView::initTestCase()
{
    // The style has to be chosen before any Qt Quick Controls type is loaded, so it is set once
    // before the first window.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QFile file(m_dir.filePath(QStringLiteral("Scene.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when the function returns, before init reads it for the first
    // test.
    file.write(kScene);
}

// Runs before each test, so all of them start from the camera written in the scene.
void TestMapView::init()
{
    m_view = std::make_unique<QQuickView>();
    // Qt 6.4 does not search the resource import path of qt_add_qml_module by default.
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setSource(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Scene.qml"))));
    // On a QML error the engine's messages become the failure text.
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(QDebug::toString(m_view->errors())));
    m_view->show();
    // Input and positions need a window that is really shown, so a window that never appears fails
    // here instead of in a later check.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_map = m_view->rootObject()->findChild<MapView *>(QStringLiteral("map"));
    QVERIFY(m_map);
    QTest::qWait(20);
}

void TestMapView::cleanup()
{
    // Destroys the window together with its scene and the map that m_map points to.
    m_view.reset();
}

namespace {
// Depth-first search that includes the root itself and returns the first match, or null when no
// item has the name.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}
} // namespace

// Searches the visual tree: delegates of repeaters have no QObject parent to find them by.
QQuickItem *TestMapView::item(const QString &name) const
{
    return findItem(m_view->rootObject(), name);
}

void TestMapView::drag(QPointF from, QPointF to, int steps, int stepMs, int holdMs)
{
    QTest::mousePress(m_view.get(), Qt::LeftButton, {}, from.toPoint());
    // Moves in equal parts: from x 100 to 200 in 10 steps gives 110, 120 and so on, with the last
    // step landing exactly on the target.
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(stepMs);
        QTest::mouseMove(m_view.get(), (from + (to - from) * double(i) / steps).toPoint());
    }
    // With the pointer at rest the drag loses its speed, so a long hold ends without a fling while
    // 0 releases at full speed.
    QTest::qWait(holdMs);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, {}, to.toPoint());
}

void TestMapView::fitBoundsKeepsPadding()
{
    m_map->setMapRotation(0);
    // The edges are given as north, south, east and west. In the 400 by 300 view a padding of 40
    // leaves x from 40 to 360 and y from 40 to 260.
    m_map->fitBounds(55.2, 51.6, -6.0, -10.4, 40);
    QVERIFY(m_map->zoom() > 4 && m_map->zoom() < 8);
    const QPointF nw = m_map->toScreen(55.2, -10.4);
    const QPointF se = m_map->toScreen(51.6, -6.0);
    for (const QPointF p : {nw, se}) {
        QVERIFY2(p.x() >= 40 - 1e-6 && p.x() <= 360 + 1e-6, qPrintable(QString::number(p.x())));
        QVERIFY2(p.y() >= 40 - 1e-6 && p.y() <= 260 + 1e-6, qPrintable(QString::number(p.y())));
    }
    // The box touches the padding on its tighter axis.
    QVERIFY(near(nw.y(), 40, 1e-6) || near(nw.x(), 40, 1e-6));

    // Under rotation the turned box still fits inside the padding.
    m_map->setMapRotation(45);
    // Only two opposite corners are passed, yet all four are checked below, since in a turned view
    // the other two can stick out further.
    m_map->fitPoints({QVariantList{55.2, -10.4}, QVariantList{51.6, -6.0}}, 40);
    const QPointF corners[] = {m_map->toScreen(55.2, -10.4), m_map->toScreen(51.6, -6.0),
                               m_map->toScreen(55.2, -6.0), m_map->toScreen(51.6, -10.4)};
    for (const QPointF &p : corners) {
        QVERIFY(p.x() >= 40 - 1e-6 && p.x() <= 360 + 1e-6);
        QVERIFY(p.y() >= 40 - 1e-6 && p.y() <= 260 + 1e-6);
    }
}

void TestMapView::fitOnePointKeepsZoom()
{
    m_map->setZoom(9.5);
    EventSpies spies(m_map);
    // A single point has no extent to derive a zoom from, so only the centre moves. This also
    // covers points given as maps rather than as pairs.
    m_map->fitPoints({QVariantMap{{QStringLiteral("latitude"), 52.1}, {QStringLiteral("longitude"), -9.5}}}, 24);
    QCOMPARE(m_map->zoom(), 9.5);
    QVERIFY(near(m_map->latitude(), 52.1, 1e-9));
    QVERIFY(near(m_map->longitude(), -9.5, 1e-9));
    // A move made by code also reports its end, exactly once. The setZoom above is not counted
    // because the spies did not exist yet.
    QCOMPARE(spies.ended.size(), 1);
}

void TestMapView::visibleBoundsAfterMove()
{
    m_map->move(10, 20, 5);
    const MapBounds b = m_map->visibleBounds();
    // 400 px at zoom 5 span 400 / (256 * 32) of the world's 360 degrees.
    const double halfSpan = 200.0 / 8192.0 * 360.0;
    QVERIFY(near(b.west, 20 - halfSpan, 1e-9));
    QVERIFY(near(b.east, 20 + halfSpan, 1e-9));
    QVERIFY(near(b.north, m_map->toCoordinate({200, 0}).latitude, 1e-9));
    QVERIFY(near(b.south, m_map->toCoordinate({200, 300}).latitude, 1e-9));
    QVERIFY(b.north > 10 && b.south < 10 && b.north - 10 < 10 - b.south);   // Mercator stretches the north

    // Past the antimeridian the box is cut at 180 degrees.
    m_map->move(0, 179, 5);
    QCOMPARE(m_map->visibleBounds().east, 180.0);
    QVERIFY(m_map->visibleBounds().west < 179);
}

void TestMapView::slowDragEndsWithOneMoveEnd()
{
    EventSpies spies(m_map);
    const double lon = m_map->longitude();
    // The 150 ms hold lets the speed die away, so the release must not start a fling.
    drag({100, 150}, {200, 150}, 10, 10, 150);
    QCOMPARE(spies.started.size(), 1);
    QCOMPARE(spies.ended.size(), 1);
    // Long enough for an unwanted fling to end and show up in the count.
    QTest::qWait(800);
    QCOMPARE(spies.movementEnds(), 1);
    QCOMPARE(spies.tapped.size(), 0);
    // Dragging right by 100 px shows what was west: the centre moves west by about 100 px.
    const double degreesPerPixel = 360.0 / (256.0 * 256.0);
    QVERIFY2(near(m_map->longitude(), lon - 100 * degreesPerPixel, 20 * degreesPerPixel),
             qPrintable(QString::number(m_map->longitude())));
}

void TestMapView::fastDragFlings()
{
    EventSpies spies(m_map);
    // 200 px in about 25 ms with no hold, so the pointer is still fast when it is released.
    drag({100, 150}, {300, 150}, 5, 5, 0);
    QCOMPARE(spies.ended.size(), 1);
    const double afterDrag = m_map->longitude();
    QVERIFY(spies.fling.wait(2000));
    QCOMPARE(spies.fling.size(), 1);
    // The fling reports its end through its own signal and must not repeat moveEnded.
    QCOMPARE(spies.ended.size(), 1);
    QVERIFY(m_map->longitude() < afterDrag);   // the fling carried on westwards
}

void TestMapView::wheelZoomsAroundCursorWithoutEndingAMove()
{
    EventSpies spies(m_map);
    const QPointF cursor(300, 100);
    const MapCoordinate before = m_map->toCoordinate(cursor);
    // An angle delta of 120 is one notch of an ordinary mouse wheel. The event is built by hand so
    // that its position and delta are exact.
    QWheelEvent wheel(cursor, m_view->mapToGlobal(cursor.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_view.get(), &wheel);
    QCOMPARE(m_map->zoom(), 8 + MapView::kWheelZoomPerNotch);
    // The coordinate under the cursor must stay put, so the centre shifts while the zoom changes.
    const MapCoordinate after = m_map->toCoordinate(cursor);
    QVERIFY(near(after.latitude, before.latitude, 1e-9));
    QVERIFY(near(after.longitude, before.longitude, 1e-9));
    // Leaves time for a delayed signal, so the counts below also rule out a late end of movement.
    QTest::qWait(400);
    QCOMPARE(spies.wheel.size(), 1);
    QCOMPARE(spies.started.size(), 0);
    QCOMPARE(spies.movementEnds(), 0);
}

void TestMapView::doubleTapZoomsIn()
{
    EventSpies spies(m_map);
    const QPoint point(120, 200);
    const MapCoordinate before = m_map->toCoordinate(point);
    QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, point);
    // The end signal arrives after the zoom has finished, so the exact value 9 can be compared
    // afterwards.
    QVERIFY(spies.doubleTap.wait(2000));
    QCOMPARE(m_map->zoom(), 9.0);
    const MapCoordinate after = m_map->toCoordinate(point);
    QVERIFY(near(after.latitude, before.latitude, 1e-6) && near(after.longitude, before.longitude, 1e-6));
    // A double tap ends with its own signal instead of moveEnded.
    QCOMPARE(spies.ended.size(), 0);
}

void TestMapView::pinchRotationEndsWithRotationEnded()
{
    EventSpies spies(m_map);
    const MapCoordinate underCentroid = m_map->toCoordinate({200, 150});
    m_map->beginPinch({200, 150});
    // Scale and angle are steps since the last update, not totals. The factor 2 adds one level, 8
    // to 9, and the next factor 1 adds none, while the two turns of 15 degrees add up to 30.
    m_map->updatePinch({200, 150}, 2.0, 15);
    m_map->updatePinch({200, 150}, 1.0, 15);
    m_map->endPinch();
    QCOMPARE(m_map->zoom(), 9.0);
    QCOMPARE(m_map->mapRotation(), 30.0);
    const MapCoordinate after = m_map->toCoordinate({200, 150});
    QVERIFY(near(after.latitude, underCentroid.latitude, 1e-9));
    QCOMPARE(spies.started.size(), 1);
    QCOMPARE(spies.ended.size(), 1);
    // A pinch that turned the map reports both moveEnded and rotationEnded, once each.
    QCOMPARE(spies.rotation.size(), 1);

    // A pinch without turning is no rotation.
    m_map->setProperty("rotationEnabled", false);
    m_map->beginPinch({200, 150});
    // With rotation disabled the 20 degrees are ignored, but the gesture still ends with another
    // moveEnded.
    m_map->updatePinch({220, 150}, 0.5, 20);
    m_map->endPinch();
    QCOMPARE(m_map->mapRotation(), 30.0);
    QCOMPARE(spies.rotation.size(), 1);
    QCOMPARE(spies.ended.size(), 2);
}

void TestMapView::twoFingerPinchZoomsAndTurns()
{
    // Static, so the touch device is created once and outlives the windows that use it.
    static QPointingDevice *touch = QTest::createTouchDevice();
    EventSpies spies(m_map);
    const QPointF centre(200, 150);
    // Puts a finger half the distance from the centre, with side 1 half a turn round from side 0.
    // A distance of 100 at 0 degrees gives (250, 150) and (150, 150).
    auto finger = [&](double distance, double degrees, int side) {
        const double a = qDegreesToRadians(degrees) + (side ? M_PI : 0);
        return (centre + QPointF(std::cos(a), std::sin(a)) * distance / 2).toPoint();
    };
    // The whole touch sequence is sent when the temporary object is destroyed at the end of the
    // statement, so both fingers arrive in one event.
    QTest::touchEvent(m_view.get(), touch).press(0, finger(100, 0, 0)).press(1, finger(100, 0, 1));
    for (int step = 1; step <= 10; ++step) {
        QTest::qWait(10);
        QTest::touchEvent(m_view.get(), touch).move(0, finger(100 + 10 * step, 3 * step, 0)).move(1, finger(100 + 10 * step, 3 * step, 1));
    }
    // The release repeats the last positions, distance 200 and 30 degrees, and so adds no further
    // movement.
    QTest::touchEvent(m_view.get(), touch).release(0, finger(200, 30, 0)).release(1, finger(200, 30, 1));
    QTRY_COMPARE(spies.ended.size(), 1);
    // Spreading the fingers to twice their distance zooms in by about one level (the first steps go
    // to the gesture's threshold), turning them turns the map.
    QVERIFY2(m_map->zoom() > 8.3 && m_map->zoom() <= 9.01, qPrintable(QString::number(m_map->zoom())));
    QVERIFY2(m_map->mapRotation() > 15 && m_map->mapRotation() <= 30.5, qPrintable(QString::number(m_map->mapRotation())));
    QCOMPARE(spies.rotation.size(), 1);
    QCOMPARE(spies.started.size(), 1);
    QCOMPARE(spies.tapped.size(), 0);
}

void TestMapView::tapOnMarkerIsNotAMapTap()
{
    EventSpies spies(m_map);
    QQuickItem *marker = item(QStringLiteral("marker_0"));
    QVERIFY(marker);
    // The anchor (the pin's tip) sits on the coordinate.
    const QPointF tip = marker->mapToItem(m_map, QPointF(10, 30));
    const QPointF expected = m_map->toScreen(52.7, -8.6);
    QVERIFY(near(tip.x(), expected.x(), 1e-6) && near(tip.y(), expected.y(), 1e-6));

    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, marker->mapToScene(QPointF(10, 15)).toPoint());
    QTRY_COMPARE(m_view->rootObject()->property("markerClicks").toInt(), 1);
    // A tap may be reported late, so the map gets a moment to emit one before its absence is
    // checked.
    QTest::qWait(50);
    QCOMPARE(spies.tapped.size(), 0);

    const QPoint empty(60, 60);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, empty);
    QTRY_COMPARE(spies.tapped.size(), 1);
    const MapCoordinate c = m_map->toCoordinate(empty);
    // The tap signal carries the latitude first and the longitude second.
    QVERIFY(near(spies.tapped.first().at(0).toDouble(), c.latitude, 1e-9));
    QVERIFY(near(spies.tapped.first().at(1).toDouble(), c.longitude, 1e-9));
    QCOMPARE(m_view->rootObject()->property("markerClicks").toInt(), 1);
    QCOMPARE(spies.movementEnds(), 0);

    // The marker keeps its screen size whatever the zoom.
    m_map->setZoom(12);
    QCOMPARE(marker->size(), QSizeF(20, 30));
}

void TestMapView::notInteractiveIgnoresGestures()
{
    m_map->setProperty("interactive", false);
    EventSpies spies(m_map);
    const double lon = m_map->longitude();
    // The same slow drag as in the drag test, which would move the map if it were interactive.
    drag({100, 150}, {200, 150}, 10, 10, 100);
    QWheelEvent wheel(QPointF(200, 150), m_view->mapToGlobal(QPoint(200, 150)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_view.get(), &wheel);
    QTest::qWait(50);
    QCOMPARE(m_map->longitude(), lon);
    QCOMPARE(m_map->zoom(), 8.0);
    QCOMPARE(spies.started.size() + spies.movementEnds() + spies.wheel.size(), 0);
    // The camera controller still moves it.
    m_map->move(50, 5, 4);
    QCOMPARE(m_map->zoom(), 4.0);
}

void TestMapView::clustersFollowZoomNotPan()
{
    auto *layer = m_view->rootObject()->findChild<MapClusterLayer *>(QStringLiteral("clusters"));
    QVERIFY(layer);
    // Two items stand for four rows: one bubble for the three close markers and one lone marker.
    QTRY_COMPARE(layer->itemCount(), 2);
    QCOMPARE(layer->clusterCount(), 1);
    QCOMPARE(layer->clusterSizes(), QList<int>{3});
    QQuickItem *bubble = item(QStringLiteral("cluster_bubble"));
    QVERIFY(bubble);
    QCOMPARE(bubble->property("count").toInt(), 3);

    QSignalSpy reclustered(layer, &MapClusterLayer::clustersChanged);
    drag({100, 100}, {150, 120}, 5, 10, 100);
    QTest::qWait(50);
    // Panning keeps the pixel distances between markers, so the groups must not be worked out
    // again.
    QCOMPARE(reclustered.size(), 0);

    // At zoom 14 a step of 0.02 degrees of longitude is about 233 px, against under 4 px at zoom
    // 8, so all four markers stand alone.
    m_map->setZoom(14);
    QVERIFY(reclustered.wait(1000));
    QCOMPARE(layer->itemCount(), 4);
    QCOMPARE(layer->clusterCount(), 0);
    QVERIFY(item(QStringLiteral("clustered_1")));

    // A larger radius merges them again at the same zoom.
    m_map->setZoom(10);
    QVERIFY(reclustered.wait(1000));
    QCOMPARE(layer->clusterSizes(), QList<int>{3});
    // At zoom 10 the lone marker is a little under 500 px from the others, so a radius of 1000
    // takes in all four.
    layer->setRadius(1000);
    QVERIFY(reclustered.wait(1000));
    QCOMPARE(layer->clusterSizes(), QList<int>{4});
}

void TestMapView::newRowsMoveTheMarkersTheyKeep()
{
    // A new list of rows keeps the lone markers' items (no new item per marker on each refresh of
    // the map's venues) and gives each the position and data of its new row.
    auto *layer = m_view->rootObject()->findChild<MapClusterLayer *>(QStringLiteral("clusters"));
    QVERIFY(layer);
    QSignalSpy reclustered(layer, &MapClusterLayer::clustersChanged);
    m_map->setZoom(14);
    QTRY_COMPARE(layer->itemCount(), 4);
    // The QPointer turns null if the item is deleted, which is how the test notices a replaced
    // marker.
    const QPointer<QQuickItem> lone = item(QStringLiteral("clustered_3"));
    QVERIFY(lone);
    const auto row = [](double lat, double lng, const QString &name) {
        return QVariantMap{{"latitude", lat}, {"longitude", lng}, {"name", name}};
    };
    reclustered.clear();
    layer->setModel(QVariantList{row(53.0, -7.30, "a"), row(53.01, -7.28, "b"), row(52.99, -7.26, "c"),
                                 row(52.61, -7.31, "moved")});
    QVERIFY(reclustered.wait(1000));
    // Without this turn of the event loop, an item waiting to be deleted would still look alive
    // and the next check would prove nothing.
    QTest::qWait(0); // items dropped are deleted later
    QCOMPARE(layer->itemCount(), 4);
    QVERIFY(lone);
    // The scene's delegate binds no latitude, so the value must have been set by the layer.
    QCOMPARE(lone->property("latitude").toDouble(), 52.61);
    QCOMPARE(lone->property("modelData").toMap().value("name").toString(), QStringLiteral("moved"));

    // A shorter list must also remove the items left over, not only update those it keeps.
    layer->setModel(QVariantList{row(53.0, -7.30, "a")});
    QVERIFY(reclustered.wait(1000));
    QCOMPARE(layer->itemCount(), 1);
}

void TestMapView::tappingAClusterZoomsTowardsIt()
{
    auto *layer = m_view->rootObject()->findChild<MapClusterLayer *>(QStringLiteral("clusters"));
    QTRY_COMPARE(layer->clusterCount(), 1);
    QQuickItem *bubble = item(QStringLiteral("cluster_bubble"));
    QVERIFY(bubble);
    EventSpies spies(m_map);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, bubble->mapToScene(QPointF(20, 20)).toPoint());
    QVERIFY(spies.ended.wait(2000));
    // The bubble takes the tap, so the map must not report it as one of its own.
    QCOMPARE(spies.tapped.size(), 0);
    QVERIFY(m_map->zoom() > 10);
    // The three markers now lie on screen, apart.
    QTRY_COMPARE(layer->clusterCount(), 0);
    // Being split apart is not enough: the zoom must also keep all three members inside the 400 by
    // 300 view.
    for (const QPointF p : {m_map->toScreen(53.0, -7.30), m_map->toScreen(53.01, -7.28), m_map->toScreen(52.99, -7.26)})
        QVERIFY(p.x() >= 0 && p.x() <= 400 && p.y() >= 0 && p.y() <= 300);
}

void TestMapView::zoomButtonsStepOneLevel()
{
    // A fractional start shows that a button adds or takes a whole level, 8.4 to 9.4, rather than
    // rounding to the next integer.
    m_map->setZoom(8.4);
    const double lat = m_map->latitude();
    QQuickItem *zoomIn = item(QStringLiteral("map_zoom_in"));
    QQuickItem *zoomOut = item(QStringLiteral("map_zoom_out"));
    QVERIFY(zoomIn && zoomOut);
    QCOMPARE(zoomIn->size(), QSizeF(40, 40));
    // The zoom-in button is on top: its 40 px height plus a gap of 8 px gives the top of the other
    // button.
    QVERIFY(zoomIn->mapToScene({0, 0}).y() + 40 + 8 == zoomOut->mapToScene({0, 0}).y());
    EventSpies spies(m_map);
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, zoomIn->mapToScene({20, 20}).toPoint());
    QVERIFY(spies.ended.wait(2000));
    QVERIFY(near(m_map->zoom(), 9.4, 1e-9));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, zoomOut->mapToScene({20, 20}).toPoint());
    QVERIFY(spies.ended.wait(2000));
    QVERIFY(near(m_map->zoom(), 8.4, 1e-9));
    // The buttons zoom around the centre of the view, so the latitude must come back unchanged.
    QVERIFY(near(m_map->latitude(), lat, 1e-9));
    QCOMPARE(spies.tapped.size(), 0);
}

void TestMapView::shapesStayExactUnderRotation()
{
    auto *polygon = m_view->rootObject()->findChild<MapPolygon *>(QStringLiteral("polygon"));
    QVERIFY(polygon);
    for (double rotation : {0.0, 37.0, 200.0}) {
        // Through the property QML sees: the map's rotation, not the item's.
        QVERIFY(QQmlProperty::write(m_map, QStringLiteral("rotation"), rotation));
        QCOMPARE(m_map->mapRotation(), rotation);
        QCOMPARE(m_map->QQuickItem::rotation(), 0.0);
        const QPainterPath path = polygon->screenPath();
        QCOMPARE(path.elementCount(), 4);   // three corners and the closing line
        const QList<QPointF> corners{m_map->toScreen(53.2, -8.4), m_map->toScreen(53.1, -8.1), m_map->toScreen(52.8, -8.3)};
        for (int i = 0; i < 3; ++i) {
            // The path is in the polygon's own coordinates, so each corner is mapped to the map
            // item before being compared with toScreen.
            const QPointF drawn = polygon->mapToItem(m_map, QPointF(path.elementAt(i)));
            QVERIFY2(near(drawn.x(), corners[i].x(), 1e-6) && near(drawn.y(), corners[i].y(), 1e-6),
                     qPrintable(QStringLiteral("%1: %2,%3").arg(rotation).arg(drawn.x()).arg(drawn.y())));
        }
    }
}

QTEST_MAIN(TestMapView)
#include "test_map_view.moc"
