// The map demo page rendered offscreen, with tiles from a server in the test; screenshots light and
// dark go to <build>/screenshots/ for review.
#include "map/map_cluster_layer.h"
#include "map/map_config.h"
#include "map/map_tile_layer.h"
#include "map/map_view.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Shows the map demo page in a real QQuickView and checks what it draws, using tiles painted by an
// HTTP server inside the test. The server starts once in initTestCase(); each test then opens its
// own page through openPage(), which points MapConfig at that server before the page loads. The
// request handler records the zoom levels asked for and can refuse one of them, and the tests
// compare these records with the counters of the tile layer. Handler and tests share one thread,
// so tiles are served only while a test waits in the event loop.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {
// A plain drawn tile: land colour, a frame and its z/x/y, so seams and placement show up.
QByteArray drawTile(int z, int x, int y)
{
    QImage image(256, 256, QImage::Format_RGB32);
    // The screenshot tests look for this colour in a corner of the map, so a change here must be
    // repeated there.
    image.fill(QColor(0xF2, 0xEF, 0xE6));
    QPainter painter(&image);
    painter.setPen(QColor(0xC8, 0xC2, 0xB0));
    painter.drawRect(0, 0, 255, 255);
    painter.setPen(QColor(0x9A, 0x94, 0x80));
    painter.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    // The painter must release the image before it is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Searches depth first through the visual children, the root included, and returns the first match
// or null. The root itself must not be null.
template <typename T>
T *findItem(QQuickItem *root)
{
    if (auto *match = qobject_cast<T *>(root))
        return match;
    for (QQuickItem *child : root->childItems())
        if (T *found = findItem<T>(child))
            return found;
    return nullptr;
}
} // namespace

class TestMapDemoPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screenshots_data();
    void screenshots();
    void noTileRequestWhenTilesAreOff();
    void deepZoomEnlargesLevel19Tiles();
    void parentTilesStandInForMissingOnes();

private:
    // Returns null if the page cannot be loaded or shown. The caller owns the view, and map or
    // layer pointers found in it die with it.
    std::unique_ptr<QQuickView> openPage(bool tiles, bool dark, QSize size);

    QHttpServer m_server;
    quint16 m_port = 0;
    int m_requests = 0;
    // Zoom level of each request received, refused ones included; it grows across tests until one
    // clears it.
    QList<int> m_levels;
    // Level answered with an error; -1 matches no request.
    int m_failLevel = -1;
    QTemporaryDir m_cache;
};

void TestMapDemoPage::initTestCase()
{
    // The style must be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    m_server.route("/api/tiles/<arg>/<arg>/<arg>", [this](int z, int x, QString y) {
        ++m_requests;
        m_levels.append(z);
        if (z == m_failLevel)
            return QHttpServerResponse(QHttpServerResponder::StatusCode::ServiceUnavailable);
        // The last path part arrives with its file extension, so y is taken as text and cut at the
        // first dot: "12.png" becomes 12.
        return QHttpServerResponse("image/png", drawTile(z, x, y.section(QLatin1Char('.'), 0, 0).toInt()));
    });
    // Port 0 lets the system pick a free port, which avoids clashes with other programs; a result
    // of 0 means that listening failed.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
    QVERIFY(m_port);
}

std::unique_ptr<QQuickView> TestMapDemoPage::openPage(bool tiles, bool dark, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Importing the module registers its types; then its MapConfig can be pointed at the test server.
    QQmlComponent importer(view->engine());
    importer.setData("import QtQml\nimport Lunkerlog\nQtObject {}", QUrl());
    delete importer.create();
    auto *config = view->engine()->singletonInstance<MapConfig *>(qmlTypeId("Lunkerlog", 1, 0, "MapConfig"));
    if (!config)
        return nullptr;
    // Has to happen before setSource(), which creates the page and with it the first tile
    // requests.
    config->setServiceBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    config->setCacheDirectory(m_cache.path());
    // Initial properties apply only to a root object created afterwards, so they too precede
    // setSource().
    view->setInitialProperties({{QStringLiteral("tilesEnabled"), tiles}, {QStringLiteral("darkTheme"), dark}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/dev/MapDemoPage.qml")));
    if (view->status() != QQuickView::Ready) {
        qWarning() << view->errors();
        return nullptr;
    }
    view->show();
    // A window that is not exposed renders nothing, and the grabs in the tests need a drawn frame.
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

void TestMapDemoPage::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::newRow("light 1280x800") << false << QSize(1280, 800);
    QTest::newRow("dark 1280x800") << true << QSize(1280, 800);
    QTest::newRow("light 400x800") << false << QSize(400, 800);
    QTest::newRow("dark 400x800") << true << QSize(400, 800);
}

void TestMapDemoPage::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    auto view = openPage(true, dark, size);
    QVERIFY(view);
    auto *map = findItem<MapView>(view->rootObject());
    auto *clusters = findItem<MapClusterLayer>(view->rootObject());
    QVERIFY(map && clusters);
    QTRY_VERIFY(findItem<MapTileLayer>(view->rootObject()));
    auto *tiles = findItem<MapTileLayer>(view->rootObject());
    // Without this check the next comparison could pass at once with 0 loaded of 0 visible tiles.
    QTRY_VERIFY(tiles->visibleTileCount() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(tiles->loadedTileCount(), tiles->visibleTileCount(), 10000);

    // All 2,000 markers are accounted for, most of them in clusters at this zoom.
    QTRY_VERIFY(clusters->itemCount() > 0);
    int clustered = 0;
    for (int size : clusters->clusterSizes())
        clustered += size;
    // Items are clusters plus single markers, so the difference is the number of singles. With 60
    // items, 50 of them clusters holding 1990 markers, the sum is 1990 + 10 = 2000.
    QCOMPARE(clustered + (clusters->itemCount() - clusters->clusterCount()), 2000);
    QVERIFY(clusters->itemCount() < 200);

    QTest::qWait(100);
    const QImage shot = view->grabWindow();
    // Holds only at a device pixel ratio of 1, since the grabbed image is measured in physical
    // pixels.
    QCOMPARE(shot.size(), size);
    // The tile colour fills the map where nothing else is drawn (the bottom-left corner).
    const QColor corner = shot.pixelColor(5, size.height() - 5);
    // The same colour is expected in the dark rows, as the theme leaves the tiles unchanged. The
    // tolerance of 12 allows for slight blending.
    QVERIFY2(qAbs(corner.red() - 0xF2) < 12 && qAbs(corner.blue() - 0xE6) < 12, qPrintable(corner.name()));

    const QString dir = qEnvironmentVariable("LUNKERLOG_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(dir));
    // Theme and size keep the four rows apart, for example map_demo_dark_400x800.png.
    const QString name = QStringLiteral("map_demo_%1_%2x%3.png")
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                             .arg(size.width())
                             .arg(size.height());
    QVERIFY(shot.save(dir + QLatin1Char('/') + name));
}

void TestMapDemoPage::noTileRequestWhenTilesAreOff()
{
    // The counter runs on through all tests, so only the difference matters.
    const int before = m_requests;
    QTemporaryDir emptyCache;
    auto view = openPage(false, false, QSize(800, 600));
    QVERIFY(view);
    auto *map = findItem<MapView>(view->rootObject());
    QVERIFY(map);
    // Goes to a new place and zoom, which would need fresh tiles if the layer were active.
    map->move(52.0, -9.0, 9);
    // The server can answer only while events are processed, so a stray request would be counted
    // during this wait.
    QTest::qWait(300);
    QCOMPARE(findItem<MapTileLayer>(view->rootObject()), nullptr);
    QCOMPARE(m_requests, before);
    // The plain light grey background shows instead.
    const QImage shot = view->grabWindow();
    QCOMPARE(shot.pixelColor(5, shot.height() - 5), QColor(0xE0, 0xE0, 0xE0));
}

void TestMapDemoPage::deepZoomEnlargesLevel19Tiles()
{
    auto view = openPage(true, false, QSize(800, 600));
    QVERIFY(view);
    auto *map = findItem<MapView>(view->rootObject());
    QVERIFY(map);
    QTRY_VERIFY(findItem<MapTileLayer>(view->rootObject()));
    auto *tiles = findItem<MapTileLayer>(view->rootObject());
    // Drops the levels requested while the page opened, so the maximum below belongs to the deep
    // zoom.
    m_levels.clear();
    map->move(53.2712, -9.0489, 20);
    QCOMPARE(map->zoom(), 20.0);
    QTRY_VERIFY(tiles->visibleTileCount() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(tiles->loadedTileCount(), tiles->visibleTileCount(), 10000);
    QVERIFY(!m_levels.isEmpty());
    QCOMPARE(*std::max_element(m_levels.begin(), m_levels.end()), 19);
    // Level-19 tiles drawn twice their size: 800 x 600 needs at most a 3 x 3 block of them.
    QVERIFY(tiles->visibleTileCount() <= 9);
    // Zooming past the limit is clamped to 20 rather than refused or passed on.
    map->setZoom(25);
    QCOMPARE(map->zoom(), 20.0);
}

void TestMapDemoPage::parentTilesStandInForMissingOnes()
{
    auto view = openPage(true, false, QSize(800, 600));
    QVERIFY(view);
    auto *map = findItem<MapView>(view->rootObject());
    QTRY_VERIFY(findItem<MapTileLayer>(view->rootObject()));
    auto *tiles = findItem<MapTileLayer>(view->rootObject());
    QTRY_VERIFY(tiles->visibleTileCount() > 0);
    QTRY_COMPARE_WITH_TIMEOUT(tiles->loadedTileCount(), tiles->visibleTileCount(), 10000);

    // Level 9 cannot be had: the level-7 tiles in memory are drawn enlarged in their place.
    m_failLevel = 9;
    // The centre stays the same, so the closer view lies inside the area already covered by the
    // loaded tiles.
    map->move(map->latitude(), map->longitude(), 9);
    // Proves that level 9 was really requested and refused, not merely left out.
    QTRY_VERIFY(m_levels.contains(9));
    QTRY_COMPARE_WITH_TIMEOUT(tiles->standInTileCount(), tiles->visibleTileCount(), 5000);
    QCOMPARE(tiles->loadedTileCount(), 0);
    QTest::qWait(50);
    const QImage shot = view->grabWindow();
    const QColor corner = shot.pixelColor(5, shot.height() - 5);
    // The bare map background 0xE0E0E0 would fail this: its red differs from 0xF2 by 18, more than
    // the 12 allowed.
    QVERIFY2(qAbs(corner.red() - 0xF2) < 12 && qAbs(corner.blue() - 0xE6) < 12, qPrintable(corner.name()));
    // The member outlives this test, so the server is set back to answering every level.
    m_failLevel = -1;
}

QTEST_MAIN(TestMapDemoPage)
#include "test_map_demo_page.moc"
