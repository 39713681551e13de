// The Catches grid of the whole application offscreen at 1280 × 800 on a generated journal of
// 10,000 catches over 1,400 days whose photos are 4032 × 3024 JPEGs:
//   - first frame of the grid with the photos of every visible card shown, from a cold thumbnail
//     cache (target ≤ 300 ms) and from a warm one (target ≤ 60 ms), each in a fresh process so
//     that no in-memory image cache helps. The cold case is measured twice: the grid opened once
//     start-up has settled (half a second after the journal is read; the hidden grid may already
//     have decoded some photos), and opened at once (nothing decoded yet, the worst case);
//     (BENCH_TRACE=1 prints when each photo arrives);
//   - for three kinds of photo: without an embedded preview (as Qt writes them; the worst case),
//     with the classic 160 × 120 Exif thumbnail of cameras (cards show it, enlarged, until the
//     photo is decoded: printed when every visible card shows a photo or a preview), and with a
//     512 × 384 preview as phones store (large enough for a card: no 12-megapixel decode);
//   - the decode floor of the cold case opened at once, in the same run: the photos of the visible
//     cards decoded at card size in parallel on every core with nothing else running, and the
//     ratio grid / floor (target <= 1.5);
//   - the longest UI-thread stall while the grid is scrolled from top to bottom (target ≤ 50 ms),
//     measured by a 1 ms timer on the UI thread (photos without previews).
// Without arguments it makes the photos and a thumbnail cache folder, then runs itself for each
// case (`--phase cold|cold-at-once|warm --photos DIR [--scroll]`) with XDG_CACHE_HOME pointing there.
#include <QtTest>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <random>

#include "app_fixture.h"
#include "frame_waiter.h"
#include "large_library.h"
#include "media/photo_decoder.h"

#include <QtConcurrent/QtConcurrentMap>

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {

constexpr int kPhotos = 30;
constexpr int kDays = 1400;
constexpr int kCatches = 10000;

// The card photos the window shows now: how many, how many show their photo, and how many show
// the photo or the preview standing in for it.
struct Visible {
    int shown = 0, ready = 0, showing = 0;
    bool operator==(const Visible &) const = default;
};

Visible visiblePhotos(QQuickWindow *window)
{
    const QRectF view(0, 0, window->width(), window->height());
    QList<QQuickItem *> photos;
    benchlib::visibleNamed(window->contentItem(), QStringLiteral("trip_card_photo"), photos);
    Visible visible;
    for (QQuickItem *item : photos) {
        if (!item->mapRectToScene(item->boundingRect()).intersects(view))
            continue;
        ++visible.shown;
        if (item->property("status").toInt() == 1) // Image.Ready
            ++visible.ready;
        if (item->property("showing").toBool())
            ++visible.showing;
    }
    return visible;
}

int runPhase(const QString &phase, const QString &photos, bool scroll)
{
    testsupport::AppFixture fixture(testsupport::AppFixture::Options{.savedRoot = true, .signedIn = true});
    QDir().mkpath(fixture.rootPath());
    benchlib::writeJournal(fixture.rootPath(), photos,
                           {.days = kDays, .catches = kCatches, .photos = kPhotos, .photoPerDay = true, .weather = true});
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_trips_grid: the application did not start: %s\n", qPrintable(fixture.errors()));
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while (fixture.gatePage() != QLatin1String("shell") && wait.elapsed() < 30000)
        QTest::qWait(20);
    fixture.resize(1280, 800);
    while (fixture.services().catches().catches().size() < kCatches && wait.elapsed() < 60000)
        QTest::qWait(20);
    const bool atOnce = phase == QLatin1String("cold-at-once");
    if (!atOnce)
        fixture.settle(500);
    QQuickWindow *window = fixture.window();

    benchlib::FrameWaiter waiter(window);

    // First frame: from choosing the destination to a rendered frame with every visible photo.
    QElapsedTimer clock;
    clock.start();
    fixture.services().navigation().setIndex(1);
    Visible visible, last{-1, -1, -1};
    qint64 firstFrame = -1, firstShowing = -1;
    // The cards are looked at once per rendered frame (every change to them renders one): walking
    // the tree between frames would take a core from the decoders on a small machine.
    auto nextFrame = [&] {
        waiter.next(clock, 20000);
        return clock.elapsed();
    };
    while (clock.elapsed() < 20000) {
        nextFrame();
        visible = visiblePhotos(window);
        if (qEnvironmentVariableIsSet("BENCH_TRACE") && !(visible == last)) {
            std::printf("      %lld ms: %d shown, %d with their photo, %d with a photo or preview\n",
                        static_cast<long long>(clock.elapsed()), visible.shown, visible.ready, visible.showing);
            last = visible;
        }
        // A photo may have arrived after the frame was drawn: the frame that shows it is the next.
        if (visible.shown > 0 && visible.showing == visible.shown && firstShowing < 0)
            firstShowing = visible.ready == visible.shown ? -2 : nextFrame();
        if (visible.shown > 0 && visible.ready == visible.shown) {
            firstFrame = nextFrame();
            break;
        }
    }
    const int shown = visible.shown;
    if (firstShowing >= 0)
        std::printf("    (%s: every visible card showing its photo or the photo's embedded preview: %lld ms)\n",
                    qPrintable(phase), static_cast<long long>(firstShowing));
    const bool warm = phase == QLatin1String("warm");
    const char *what = warm ? "warm thumbnail cache" : atOnce ? "cold thumbnail cache, opened at once"
                                                              : "cold thumbnail cache, opened after start-up";
    std::printf("    %s: first frame of the grid with its %d visible photos: %lld ms (target <= %s ms)\n", what, shown,
                static_cast<long long>(firstFrame), warm ? "60" : "300");
    std::fflush(stdout);
    if (!scroll || firstFrame < 0)
        return firstFrame < 0 ? 1 : 0;

    // Scrolling the whole grid, a step per frame, with a 1 ms timer catching UI-thread stalls.
    fixture.settle(300);
    QQuickItem *grid = fixture.findItem(QStringLiteral("trips_grid"));
    if (!grid) {
        std::fprintf(stderr, "bench_trips_grid: no trips_grid\n");
        return 1;
    }
    qint64 lastTick = 0;
    double longest = 0;
    std::vector<double> gaps;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick > 0) {
            const double gap = double(now - lastTick) / 1e6;
            longest = std::max(longest, gap);
            gaps.push_back(gap);
        }
        lastTick = now;
    });
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    const int framesBefore = waiter.frames();
    QElapsedTimer scrolling;
    scrolling.start();
    ticker.start();
    int steps = 0;
    for (double y = 0; y < end; y += 160, ++steps) {
        grid->setProperty("contentY", std::min(y, end));
        QTest::qWait(16);
    }
    ticker.stop();
    const qint64 scrolled = scrolling.elapsed();
    std::sort(gaps.begin(), gaps.end());
    const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
    std::printf("    scrolling %d cards top to bottom (%d steps of 160 px, %lld ms, %d frames): longest UI-thread "
                "stall %.1f ms (99th percentile of timer gaps %.1f ms), target <= 50 ms\n",
                grid->property("count").toInt(), steps, static_cast<long long>(scrolled), waiter.frames() - framesBefore,
                longest, p99);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype phaseAt = args.indexOf(QStringLiteral("--phase"));
    const qsizetype photosAt = args.indexOf(QStringLiteral("--photos"));
    if (phaseAt > 0 && photosAt > 0 && photosAt + 1 < args.size() && phaseAt + 1 < args.size())
        return runPhase(args.at(phaseAt + 1), args.at(photosAt + 1), args.contains(QStringLiteral("--scroll")));

    // `--work DIR` keeps the photos between runs (the thumbnail cache is emptied for each run).
    QTemporaryDir temporary;
    const qsizetype workAt = args.indexOf(QStringLiteral("--work"));
    const QDir work(workAt > 0 && workAt + 1 < args.size() ? args.at(workAt + 1) : temporary.path());
    const QString cache = work.filePath(QStringLiteral("cache"));
    struct Kind {
        const char *label;
        QString folder;
        QSize preview; // empty: none embedded
    };
    const std::vector<Kind> kinds{{"photos without an embedded preview", work.filePath(QStringLiteral("photos")), {}},
                                  {"photos with a camera's 160 x 120 Exif thumbnail",
                                   work.filePath(QStringLiteral("photos-160")), {160, 120}},
                                  {"photos with a phone's 512 x 384 preview",
                                   work.filePath(QStringLiteral("photos-512")), {512, 384}}};
    QElapsedTimer making;
    making.start();
    for (const Kind &kind : kinds) {
        QDir().mkpath(kind.folder);
        for (int n = 0; n < kPhotos; ++n) {
            const QString path = benchlib::photoPath(kind.folder, n);
            if (QFileInfo::exists(path))
                continue;
            const bool made = kind.preview.isEmpty()
                                  ? benchlib::writePhoto(path, n)
                                  : QFile::copy(benchlib::photoPath(kinds.front().folder, n), path) &&
                                        benchlib::embedPreview(path, kind.preview);
            if (!made)
                return 1;
        }
    }
    std::printf("bench_trips_grid: %d catches over %d days, %d distinct 4032 x 3024 JPEGs (made in %lld ms), "
                "window 1280 x 800\n",
                kCatches, kDays, kPhotos, static_cast<long long>(making.elapsed()));
    std::fflush(stdout);

    int lastShown = 0;
    qint64 lastFirstFrame = -1;
    auto run = [&](const QString &photos, const QString &phase, bool scroll) {
        if (phase != QLatin1String("warm")) {
            QDir(cache).removeRecursively();
            QDir().mkpath(cache);
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList childArgs{QStringLiteral("--phase"), phase, QStringLiteral("--photos"), photos};
        if (scroll)
            childArgs << QStringLiteral("--scroll");
        child.start(app.applicationFilePath(), childArgs);
        const bool ok = child.waitForFinished(300000) && child.exitCode() == 0;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        std::fputs(qPrintable(out), stdout);
        std::fputs(child.readAllStandardError().constData(), stderr);
        std::fflush(stdout);
        if (!ok) {
            std::fprintf(stderr, "bench_trips_grid: the %s run failed\n", qPrintable(phase));
            return false;
        }
        // "… first frame of the grid with its N visible photos: T ms …"
        static const QRegularExpression figure(QStringLiteral("with its (\\d+) visible photos: (-?\\d+) ms"));
        const QRegularExpressionMatch m = figure.match(out);
        lastShown = m.hasMatch() ? m.captured(1).toInt() : 0;
        lastFirstFrame = m.hasMatch() ? m.captured(2).toLongLong() : -1;
        return true;
    };
    // The photos of `count` visible cards (each day has its own photo) decoded at a card's size,
    // in parallel on every core: what no arrangement of the work can beat.
    auto decodeFloor = [&](const QString &photos, int count) {
        QStringList paths;
        for (int n = 0; n < count; ++n)
            paths.append(benchlib::photoPath(photos, n % kPhotos));
        QElapsedTimer floorClock;
        floorClock.start();
        QtConcurrent::blockingMap(paths, [](const QString &path) { media::readPhoto(path, QSize(260, 195), nullptr, media::Fit::Cover); });
        return floorClock.elapsed();
    };
    for (const Kind &kind : kinds) {
        std::printf("  %s:\n", kind.label);
        std::fflush(stdout);
        const bool worst = kind.preview.isEmpty();
        if (!run(kind.folder, QStringLiteral("cold-at-once"), false))
            return 1;
        const qint64 atOnce = lastFirstFrame;
        const qint64 floor = decodeFloor(kind.folder, lastShown);
        std::printf("    decode floor: the %d visible photos decoded at card size on %d cores: %lld ms; grid opened at "
                    "once / floor = %.2f (target <= 1.5)\n",
                    lastShown, QThread::idealThreadCount(), static_cast<long long>(floor),
                    floor > 0 ? double(atOnce) / floor : 0.0);
        std::fflush(stdout);
        if (!run(kind.folder, QStringLiteral("cold"), false) || !run(kind.folder, QStringLiteral("warm"), worst))
            return 1;
    }
    return 0;
}
