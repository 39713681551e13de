// Gallery paging with 12-megapixel photos: the whole application offscreen at 1280 × 800, a
// gallery over catches of two 4032 × 3024 JPEGs each, paged with the keys (next photo, next catch)
// while a 1 ms timer on the UI thread records the longest gap between its ticks (a stall of the
// UI thread) and the window's frames are timed. Also counts page changes that landed on a photo
// not decoded yet (an empty frame). Target: no UI-thread stall over 50 ms.
#include <QtTest>

#include <QElapsedTimer>
#include <QImage>
#include <QSGRendererInterface>
#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <random>

#include "app_fixture.h"
#include "catch_gallery_state.h"
#include "large_library.h"
#include "utils/coro.h"
#include "utils/dates.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testsupport::AppFixture fixture(testsupport::AppFixture::Options{.savedRoot = true, .signedIn = true});
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_gallery: the application did not start: %s\n", qPrintable(fixture.errors()));
        return 1;
    }
    QElapsedTimer waitGate;
    waitGate.start();
    while (fixture.gatePage() != QLatin1String("shell") && waitGate.elapsed() < 20000)
        QTest::qWait(50);
    fixture.resize(1280, 800);

    const int catches = 5;
    QStringList ids;
    QElapsedTimer making;
    making.start();
    for (int i = 0; i < catches; ++i) {
        Catch c;
        c.title = QStringLiteral("Large %1").arg(i);
        c.latitude = 53.2;
        c.longitude = -9.0;
        c.date = DateTime::local(2025, 6, 1 + i, 7, 0);
        for (int p = 0; p < 2; ++p) {
            const QString relative = QStringLiteral("photos/2025/06/large_%1_%2.jpg").arg(i).arg(p);
            const QString path = fixture.services().photoLibrary().resolvePhoto(relative);
            QDir().mkpath(QFileInfo(path).absolutePath());
            if (!benchlib::writePhoto(path, i * 2 + p))
                return 1;
            c.imagePaths.append(relative);
        }
        const std::optional<Catch> stored = blockingWait(fixture.services().catches().addCatch(c));
        if (!stored)
            return 1;
        ids.append(stored->id);
    }
    std::printf("bench_gallery: %d catches of 2 photos, 4032 x 3024 JPEG (made in %lld ms), window 1280 x 800\n",
                catches, static_cast<long long>(making.elapsed()));

    QQmlComponent helper(&fixture.engine());
    helper.setData("import QtQuick\nimport Lunkerlog\nQtObject {\n"
                   "  function open(page, properties) { return Pages.open(page, properties) }\n}\n",
                   QUrl("qrc:/bench_gallery/helper.qml"));
    std::unique_ptr<QObject> pages(helper.create());
    QVariant item;
    const QVariantMap properties{{QStringLiteral("catchIds"), ids}, {QStringLiteral("initialIndex"), 0}};
    QMetaObject::invokeMethod(pages.get(), "open", Q_RETURN_ARG(QVariant, item),
                              Q_ARG(QVariant, QStringLiteral("screens/CatchGalleryScreen.qml")),
                              Q_ARG(QVariant, QVariant(properties)));
    auto *screen = item.value<QQuickItem *>();
    if (!screen)
        return 1;
    auto *state = screen->findChild<CatchGalleryState *>();
    fixture.settle(1500); // the first photos and their neighbours decode

    // The measurement: a 1 ms timer on the UI thread (the longest gap between its ticks is the
    // longest stall), the frames the window shows and how long each took to render. The offscreen
    // platform renders on the UI thread with the software scene graph here, so a frame's render
    // time is part of a stall; it is printed apart.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    double tickGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick > 0)
            tickGap = std::max(tickGap, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    QQuickWindow *window = fixture.window();
    qint64 renderStart = 0;
    double renderMax = 0;
    qint64 lastFrame = -1;
    double frameGap = 0;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] { renderStart = clock.nsecsElapsed(); },
                     Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::afterRendering, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        renderMax = std::max(renderMax, double(now - renderStart) / 1e6);
        if (lastFrame >= 0)
            frameGap = std::max(frameGap, double(now - lastFrame) / 1e6);
        lastFrame = now;
        ++frames;
    }, Qt::DirectConnection);

    const char *api = "unknown";
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software: api = "software"; break;
    case QSGRendererInterface::OpenGL: api = "OpenGL"; break;
    default: api = "other"; break;
    }

    // Whether the photo now shown had been decoded before the page change reached it.
    auto currentPhotoReady = [screen] {
        auto *photo = screen->property("currentPhoto").value<QQuickItem *>();
        return photo && photo->property("ready").toBool();
    };

    int changes = 0;
    int notReady = 0;
    std::vector<double> stalls, renders, gaps;
    ticker.start();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < catches; ++i) {
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right}) {
                if (key == Qt::Key_Right && i == catches - 1)
                    continue;
                QTest::qWait(50);
                tickGap = renderMax = frameGap = 0;
                lastTick = 0;
                lastFrame = -1;
                QTest::keyClick(window, key);
                ++changes;
                if (!currentPhotoReady())
                    ++notReady;
                QTest::qWait(450); // the 300 ms page animation and the decoding it starts
                stalls.push_back(tickGap);
                renders.push_back(renderMax);
                gaps.push_back(frameGap);
                QTest::qWait(800); // the neighbours decode before the next change
            }
        }
        // Back to the start for the second round.
        state->setCurrentIndex(0);
        QTest::qWait(1500);
    }
    ticker.stop();

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    auto maximum = [](const std::vector<double> &v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("  scene graph: %s; page changes: %d (next photo and next catch, two rounds)\n", api, changes);
    std::printf("  UI-thread stall in a page change:  median %6.1f ms, longest %6.1f ms  target <= 50 ms: %s\n",
                median(stalls), maximum(stalls), maximum(stalls) <= 50 ? "met" : "MISSED");
    std::printf("  of which rendering one frame:      median %6.1f ms, longest %6.1f ms\n", median(renders),
                maximum(renders));
    std::printf("  gap between frames while paging:   median %6.1f ms, longest %6.1f ms\n", median(gaps),
                maximum(gaps));
    std::printf("  page changes that reached a photo not yet decoded: %d of %d\n", notReady, changes);
    std::printf("  stall / render per change (ms):");
    for (size_t i = 0; i < stalls.size(); ++i)
        std::printf(" %.0f/%.0f", stalls[i], renders[i]);
    std::printf("\n");
    return 0;
}
