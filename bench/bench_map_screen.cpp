// The Map destination on a large library: 10,000 catches and 5,000 venues spread over Ireland, the
// whole application offscreen at 1280 × 800 (software scene graph, as the tests and the tour run).
// Figures:
// - first frame of a newly made map screen (made, laid out, drawn with every dot and the first
//   clusters), target ≤ 150 ms;
// - viewport refresh: from the map's bounds to the new list of venues drawn, target ≤ 5 ms (the
//   whole path through the event loop, then the screen's own work apart, and the venue store's
//   query for comparison: the viewport is read from the venue list in memory); and on to the
//   venue markers reclustered;
// - panning: 60 frames, each a pan step of the camera and an offscreen render, target ≤ 16 ms
//   median; the same without the catch dots for comparison.
// With --gpu it instead draws 10,000 dots alone through the platform's own graphics API (run it
// under a display, e.g. xvfb-run, for OpenGL): 60 frames timed, and a pixel check that the dots'
// geometry node draws.
#include <QtTest>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <random>

#include "app_fixture.h"
#include "map/catch_dots_layer.h"
#include "map/map_cluster_layer.h"
#include "map/map_view.h"
#include "map_screen_state.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "venues/data/venues_dao.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

QString figures(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("median %1 ms, worst %2 ms over %3")
        .arg(median(ms), 0, 'f', 2)
        .arg(ms.isEmpty() ? 0 : ms.last(), 0, 'f', 2)
        .arg(ms.size());
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// Waits for `signal` of `sender` (up to 5 s); the elapsed milliseconds since `timer` started.
template <typename Signal>
double waitFor(const typename QtPrivate::FunctionPointer<Signal>::Object *sender, Signal signal,
               const QElapsedTimer &timer, bool *arrived = nullptr)
{
    QEventLoop loop;
    bool got = false;
    QObject::connect(sender, signal, &loop, [&] {
        got = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    if (arrived)
        *arrived = got;
    return timer.nsecsElapsed() / 1e6;
}

void writeLibrary(const QString &root, int catches, int venues)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(51.5, 55.3), lng(-10.4, -6.0);
    {
        DatabaseService db;
        blockingWait(db.configure(root));
        DatabaseService::WriteBatch batch(db);
        const DateTime start = DateTime::local(2020, 1, 1, 7);
        for (int i = 0; i < catches; ++i) {
            Catch c;
            c.title = QStringLiteral("Catch %1").arg(i);
            c.species = QStringLiteral("Pike");
            c.date = start.addSeconds(qint64(i) * 3 * 3600);
            c.latitude = lat(random);
            c.longitude = lng(random);
            c.imagePaths = {QStringLiteral("photos/2024/06/%1.jpg").arg(i)};
            blockingWait(db.saveCatch(c));
        }
        batch.commit();
    }
    auto database = VenueDatabase::forPath(root + QStringLiteral("/Lunkerlog/venue.db"));
    VenuesDao dao(*database);
    QList<Venue> list;
    for (int i = 0; i < venues; ++i) {
        list.append(Venue::create(QStringLiteral("Venue %1").arg(i, 4, 10, QLatin1Char('0')),
                                  kAllVenueTypes[size_t(i) % kAllVenueTypes.size()], QStringLiteral("Galway"),
                                  QStringLiteral("IE"), lat(random), lng(random), QString(), {QStringLiteral("Pike")},
                                  VenueVisibility::personal, false, {}));
    }
    dao.upsertMany(list);
}

int runGpu(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Lunkerlog\n"
                      "Window { width: 1280; height: 800; visible: true\n"
                      "  MapViewBase { objectName: 'map'; anchors.fill: parent; latitude: 53.4; longitude: -8.2; zoom: 7\n"
                      "    CatchDotsLayer { objectName: 'dots'; anchors.fill: parent } } }\n",
                      QUrl(QStringLiteral("qrc:/bench_map_screen/gpu.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "bench_map_screen: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *map = window->findChild<MapView *>(QStringLiteral("map"));
    auto *dots = window->findChild<CatchDotsLayer *>(QStringLiteral("dots"));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(51.5, 55.3), lng(-10.4, -6.0);
    MapPointList points;
    for (int i = 0; i < 10000; ++i)
        points.points.append({lat(random), lng(random)});
    dots->setPoints(points);
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "bench_map_screen: the window was not exposed\n");
    QTest::qWait(200);
    const QSGRendererInterface::GraphicsApi api = window->rendererInterface()->graphicsApi();
    std::printf("bench_map_screen --gpu: graphics API %d (%s)\n", int(api),
                api == QSGRendererInterface::Software ? "software: the geometry node is not used" : "hardware");
    QList<double> frames;
    map->beginPan(QPointF(640, 400));
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer timer;
        timer.start();
        map->updatePan(QPointF(640 - 4 * (i + 1), 400 - 2 * (i + 1)));
        const QImage frame = window->grabWindow();
        frames.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(frame);
    }
    map->endPan();
    std::printf("  pan with 10,000 dots (%d drawn), render and read back: %s\n", dots->drawnCount(),
                qPrintable(figures(frames)));
    // A dot's centre is blue-ish and a point between dots shows the background.
    const QImage frame = window->grabWindow();
    const QPointF centre = dots->dotPosition(0) * frame.devicePixelRatio();
    const QColor inside = frame.pixelColor(centre.toPoint());
    const bool drawn = inside.blue() > inside.red() + 60;
    std::printf("  dot 0 drawn: %s (pixel %s)\n", drawn ? "yes" : "NO", qPrintable(inside.name()));
    return drawn ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--gpu") == 0)
            return runGpu(argc, argv);

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testsupport::AppFixture fixture(testsupport::AppFixture::Options{.savedRoot = true, .signedIn = true});
    QDir().mkpath(fixture.rootPath());
    QElapsedTimer writing;
    writing.start();
    writeLibrary(fixture.rootPath(), 10000, 5000);
    std::printf("bench_map_screen: 10,000 catches and 5,000 venues written in %.1f s\n", writing.elapsed() / 1000.0);
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_map_screen: the application did not start: %s\n", qPrintable(fixture.errors()));
        return 1;
    }
    QElapsedTimer waited;
    waited.start();
    while ((fixture.gatePage() != QLatin1String("shell") || fixture.services().catches().catches().size() < 10000
            || fixture.services().venueList().venues().size() < 5000)
           && waited.elapsed() < 60000)
        QTest::qWait(50);
    if (fixture.services().catches().catches().size() < 10000 || fixture.services().venueList().venues().size() < 5000) {
        std::fprintf(stderr, "bench_map_screen: the library did not load\n");
        return 1;
    }
    fixture.resize(1280, 800);
    fixture.services().navigation().setIndex(2);
    fixture.settle(1500);
    QQuickWindow *window = fixture.window();

    // First frame of a map screen made afresh (opened as a page over the shell).
    {
        QQmlComponent helper(&fixture.engine());
        helper.setData("import QtQuick\nimport Lunkerlog\nQtObject { function open(page) { return Pages.open(page) } }\n",
                       QUrl(QStringLiteral("qrc:/bench_map_screen/helper.qml")));
        std::unique_ptr<QObject> opener(helper.create());
        QList<double> firsts;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            QVariant page;
            QMetaObject::invokeMethod(opener.get(), "open", Q_RETURN_ARG(QVariant, page),
                                      Q_ARG(QVariant, QStringLiteral("screens/MapScreen.qml")));
            window->requestUpdate();
            firsts.append(waitFor(window, &QQuickWindow::frameSwapped, timer));
            fixture.settle(600);
            QMetaObject::invokeMethod(fixture.findItem(QStringLiteral("page_back")), "clicked");
            fixture.settle(600);
        }
        const double m = median(firsts);
        std::printf("  first frame of a new map screen: %s  target <= 150 ms: %s\n", qPrintable(figures(firsts)),
                    verdict(m <= 150));
    }

    auto *screen = fixture.findItem(QStringLiteral("mapScreen"));
    auto *state = screen ? screen->findChild<MapScreenState *>() : nullptr;
    auto *map = qobject_cast<MapView *>(fixture.findItem(QStringLiteral("map_view")));
    auto *clusters = qobject_cast<MapClusterLayer *>(fixture.findItem(QStringLiteral("map_venue_markers")));
    auto *dots = qobject_cast<CatchDotsLayer *>(fixture.findItem(QStringLiteral("map_catch_dots")));
    if (!state || !map || !clusters || !dots) {
        std::fprintf(stderr, "bench_map_screen: the map screen is not shown\n");
        return 1;
    }

    // Viewport refresh at several cameras: bounds → venues drawn, and on to the markers.
    {
        const QList<std::tuple<double, double, double>> cameras{
            {53.4, -8.2, 7}, {53.3, -9.0, 9}, {52.7, -8.6, 11}, {54.0, -7.5, 8}, {53.0, -7.0, 10}};
        QList<double> toList, toMarkers;
        QList<int> counts;
        for (int run = 0; run < 30; ++run) {
            const auto [lat, lng, zoom] = cameras[run % cameras.size()];
            map->setZoom(zoom);
            map->setLatitude(lat);
            map->setLongitude(lng);
            fixture.settle(30);
            // Connected first: the store may answer within the call.
            double listedAt = -1, reclusteredAt = -1;
            QElapsedTimer timer;
            QEventLoop loop;
            const auto listed = QObject::connect(state, &MapScreenState::venuesDrawnChanged, &loop, [&] {
                if (listedAt < 0)
                    listedAt = timer.nsecsElapsed() / 1e6;
            });
            const auto reclustered = QObject::connect(clusters, &MapClusterLayer::clustersChanged, &loop, [&] {
                if (listedAt >= 0 && reclusteredAt < 0) {
                    reclusteredAt = timer.nsecsElapsed() / 1e6;
                    loop.quit();
                }
            });
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            timer.start();
            state->refreshViewport();
            if (reclusteredAt < 0)
                loop.exec();
            QObject::disconnect(listed);
            QObject::disconnect(reclustered);
            toList.append(listedAt);
            toMarkers.append(reclusteredAt);
            counts.append(state->venuesDrawnCount());
        }
        // The venue store's query alone, at the same cameras (what the viewport asked before it read
        // the venue list in memory).
        QList<double> query;
        for (int run = 0; run < 30; ++run) {
            const auto [lat, lng, zoom] = cameras[run % cameras.size()];
            map->setZoom(zoom);
            map->setLatitude(lat);
            map->setLongitude(lng);
            const MapBounds b = map->visibleBounds();
            QElapsedTimer timer;
            timer.start();
            const QList<Venue> found =
                blockingWait(fixture.services().venueStore().findInBounds(b.north, b.east, b.south, b.west));
            query.append(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  for comparison, the venue store's query (not on this path): %s\n", qPrintable(figures(query)));
        // The screen's own share: a new list of venues drawn (here by hiding and showing a type),
        // the marker model reset and read by the clustering layer.
        QList<double> own;
        for (int run = 0; run < 30; ++run) {
            const auto [lat, lng, zoom] = cameras[run % cameras.size()];
            map->setZoom(zoom);
            map->setLatitude(lat);
            map->setLongitude(lng);
            state->refreshViewport();
            fixture.settle(50);
            QElapsedTimer timer;
            timer.start();
            state->toggleType(QStringLiteral("lake"));
            state->toggleType(QStringLiteral("lake"));
            own.append(timer.nsecsElapsed() / 2e6);
        }
        std::printf("  of which the screen's own work (venues drawn, markers read): %s\n", qPrintable(figures(own)));
        std::sort(counts.begin(), counts.end());
        const double m = median(toList);
        std::printf("  viewport refresh, bounds to venues drawn (%d to %d venues): %s  target <= 5 ms: %s\n",
                    counts.first(), counts.last(), qPrintable(figures(toList)), verdict(m <= 5));
        std::printf("  viewport refresh, bounds to markers reclustered: %s\n", qPrintable(figures(toMarkers)));
    }

    // Panning: 60 frames, each one pan step and an offscreen render of the window.
    const auto pan = [&](const char *what) {
        map->setZoom(8);
        map->setLatitude(53.4);
        map->setLongitude(-8.2);
        state->refreshViewport();
        fixture.settle(300);
        QList<double> frames;
        map->beginPan(QPointF(640, 400));
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer timer;
            timer.start();
            map->updatePan(QPointF(640 - 6 * (i + 1), 400 - 3 * (i + 1)));
            const QImage frame = window->grabWindow();
            Q_UNUSED(frame);
            frames.append(timer.nsecsElapsed() / 1e6);
        }
        map->endPan();
        fixture.settle(400);
        const double m = median(frames);
        std::printf("  pan frame %s (%d dots drawn, %d venue markers and clusters): %s  target <= 16 ms: %s\n", what,
                    dots->isVisible() ? dots->drawnCount() : 0, clusters->itemCount(), qPrintable(figures(frames)),
                    verdict(m <= 16));
    };
    pan("with catch dots");
    state->setCatchesShown(false);
    pan("without catch dots");
    state->setCatchesShown(true);
    return 0;
}
