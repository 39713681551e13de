// Gallery paging with 12-megapixel photos: the whole application offscreen at 1280 × 800, a
// gallery over catches of two 4000 × 3000 JPEGs each, paged with the keys (next photo, next catch)
// while a 1 ms timer on the UI thread records the longest gap between its ticks (a stall of the
// UI thread) and the window's frames are timed. Also counts page changes that landed on a photo
// not decoded yet (an empty frame). Target: no UI-thread stall over 50 ms.
#include <QtTest>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <random>

#include "app_fixture.h"
#include "catch_gallery_state.h"
#include "utils/coro.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {

// A 4000 × 3000 photo-like JPEG: gradients and noise, so it neither compresses to nothing nor
// decodes faster than a real photo.
bool writeLargeJpeg(const QString &path, int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = std::clamp((x * 255 / 4000 + seed * 40) % 256 + noise(random), 0, 255);
            const int g = std::clamp(y * 255 / 3000 + noise(random), 0, 255);
            const int b = std::clamp(180 + noise(random), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "JPG", 90);
}

struct Gaps {
    double longestTickGapMs = 0;
    double longestFrameGapMs = 0;
};

} // namespace

int main(int argc, char **argv)
{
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
            if (!writeLargeJpeg(fixture.services().photoLibrary().resolvePhoto(relative), i * 2 + p))
                return 1;
            c.imagePaths.append(relative);
        }
        const std::optional<Catch> stored = blockingWait(fixture.services().catches().addCatch(c));
        if (!stored)
            return 1;
        ids.append(stored->id);
    }
    std::printf("bench_gallery: %d catches of 2 photos, 4000 x 3000 JPEG (made in %lld ms), window 1280 x 800\n",
                catches, static_cast<long long>(making.elapsed()));

    QQmlComponent helper(&fixture.engine());
    helper.setData("import QtQuick\nimport Lunkerlog\nQtObject {\n"
                   "  function open(page, properties) { return Pages.open(page, properties) }\n}\n",
                   QUrl("qrc:/bench_gallery/helper.qml"));
    std::unique_ptr<QObject> pages(helper.create());
    QVariant item;
    QMetaObject::invokeMethod(pages.get(), "open", Q_RETURN_ARG(QVariant, item),
                              Q_ARG(QVariant, QStringLiteral("screens/CatchGalleryScreen.qml")),
                              Q_ARG(QVariant, QVariantMap{{"catchIds", ids}, {"initialIndex", 0}}));
    auto *screen = item.value<QQuickItem *>();
    if (!screen)
        return 1;
    auto *state = screen->findChild<CatchGalleryState *>();
    fixture.settle(1500); // the first photos and their neighbours decode

    // The measurement: UI-thread timer ticks and frames.
    Gaps gaps;
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 lastFrame = -1;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick > 0)
            gaps.longestTickGapMs = std::max(gaps.longestTickGapMs, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    QObject::connect(fixture.window(), &QQuickWindow::frameSwapped, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastFrame >= 0)
            gaps.longestFrameGapMs = std::max(gaps.longestFrameGapMs, double(now - lastFrame) / 1e6);
        lastFrame = now;
    }, Qt::QueuedConnection);

    // Whether the photo now shown had been decoded before the page change reached it.
    auto currentPhotoReady = [&]() {
        QQuickItem *page = screen->findChild<QQuickItem *>(QStringLiteral("gallery_catch_page_%1").arg(state->currentIndex()));
        if (!page)
            return false;
        QQuickItem *photo = page->property("currentPhoto").value<QQuickItem *>();
        return photo && photo->property("ready").toBool();
    };

    int changes = 0;
    int notReady = 0;
    double worstChangeMs = 0;
    ticker.start();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < catches; ++i) {
            for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right}) {
                if (key == Qt::Key_Right && i == catches - 1)
                    continue;
                const double before = gaps.longestTickGapMs;
                gaps.longestTickGapMs = 0;
                QTest::keyClick(fixture.window(), key);
                ++changes;
                if (!currentPhotoReady())
                    ++notReady;
                QTest::qWait(700);
                worstChangeMs = std::max(worstChangeMs, gaps.longestTickGapMs);
                gaps.longestTickGapMs = std::max(before, gaps.longestTickGapMs);
            }
        }
        // Back to the start for the second round (photos decoded again as they come into reach).
        state->setCurrentIndex(0);
        QTest::qWait(1000);
    }
    ticker.stop();

    std::printf("  page changes: %d (next photo and next catch, two rounds)\n", changes);
    std::printf("  longest UI-thread stall during a page change: %7.1f ms  target <= 50 ms: %s\n", worstChangeMs,
                worstChangeMs <= 50 ? "met" : "MISSED");
    std::printf("  longest gap between frames:                   %7.1f ms\n", gaps.longestFrameGapMs);
    std::printf("  page changes that reached a photo not yet decoded: %d of %d\n", notReady, changes);
    return 0;
}
