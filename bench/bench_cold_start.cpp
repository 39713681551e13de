// Cold start with a large journal: from process start to the first frame of the home dashboard
// with its data drawn (summary counts of the whole journal, recent trips and personal bests with
// their photos), on a generated library of 10,000 catches over 1,400 trip days, 500 pending
// photos and 5,000 venues, whose catches point at phone-sized JPEGs. Each run is a fresh process on a warm disk
// cache; the "ColdStart" line gives the median of 5 runs (target <= 400 ms).
//
// The photos are 30 distinct 4032 x 3024 JPEGs shared by the catches (what the dashboard reads of
// them is the same as for 30,000 files: a handful of visible photos).
#include <QtTest>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "app_fixture.h"
#include "frame_waiter.h"
#include "home_state.h"
#include "large_library.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {

constexpr int kPhotos = 30;
constexpr int kDays = 1400;
constexpr int kCatches = 10000;
constexpr int kPending = 500;
constexpr int kVenues = 5000;
constexpr int kRuns = 5;

QElapsedTimer g_processClock;

// Whether the dashboard shows the whole journal and every photo it shows in the window is drawn.
bool homeDrawn(testsupport::AppFixture &fixture)
{
    auto *home = fixture.controller<HomeState>(QStringLiteral("homeScreen"));
    if (!home || home->catchCount() != kCatches || !home->hasTrips() || !home->hasPersonalBests())
        return false;
    QQuickWindow *window = fixture.window();
    const QRectF view(0, 0, window->width(), window->height());
    QList<QQuickItem *> images;
    benchlib::visibleNamed(fixture.findItem(QStringLiteral("homeScreen")), QStringLiteral("platform_image"), images);
    int shown = 0;
    for (QQuickItem *image : images) {
        if (!image->mapRectToScene(image->boundingRect()).intersects(view))
            continue;
        ++shown;
        if (image->property("status").toInt() != 1) // Image.Ready
            return false;
    }
    return shown > 0;
}

void traceHome(testsupport::AppFixture &fixture)
{
    static QString last;
    auto *home = fixture.controller<HomeState>(QStringLiteral("homeScreen"));
    QList<QQuickItem *> images;
    if (QQuickItem *screen = fixture.findItem(QStringLiteral("homeScreen")))
        benchlib::visibleNamed(screen, QStringLiteral("platform_image"), images);
    const auto ready = std::count_if(images.cbegin(), images.cend(),
                                     [](QQuickItem *image) { return image->property("status").toInt() == 1; });
    const QString now = !home ? QStringLiteral("no dashboard")
                              : QStringLiteral("catches %1, trips %2, bests %3, photos %4 of %5 ready")
                                    .arg(home->catchCount())
                                    .arg(home->hasTrips())
                                    .arg(home->hasPersonalBests())
                                    .arg(ready)
                                    .arg(images.size());
    if (now != last)
        std::printf("  %lld ms: %s\n", static_cast<long long>(g_processClock.elapsed()), qPrintable(now));
    last = now;
}

int runOnce(const QString &root)
{
    testsupport::AppFixture fixture(testsupport::AppFixture::Options{.savedRoot = true, .signedIn = true});
    fixture.preferences.setString(QStringLiteral("library_root_path"), root);
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_cold_start: the application did not start: %s\n", qPrintable(fixture.errors()));
        return 1;
    }
    // BENCH_TRACE=1 prints when each part of the dashboard became ready.
    const bool trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    if (trace)
        std::printf("  %lld ms: engine started\n", static_cast<long long>(g_processClock.elapsed()));
    fixture.window()->resize(1280, 800);
    // Looked at once per rendered frame: walking the page between frames would take a core from
    // the threads reading the journal and the photos.
    benchlib::FrameWaiter waiter(fixture.window());
    qint64 drawn = -1;
    const bool done = waiter.until(g_processClock, 60000, [&] {
        if (trace)
            traceHome(fixture);
        return homeDrawn(fixture);
    });
    // The photo that came last may have arrived after the frame was drawn: the next one shows it.
    if (done && waiter.next(g_processClock, 60000))
        drawn = g_processClock.elapsed();
    std::printf("run: %lld\n", static_cast<long long>(drawn));
    return drawn < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    g_processClock.start();
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype rootAt = args.indexOf(QStringLiteral("--root"));
    if (rootAt > 0 && rootAt + 1 < args.size())
        return runOnce(args.at(rootAt + 1));

    // `--work DIR` keeps the photos and the library between runs of the benchmark.
    QTemporaryDir temporary;
    const qsizetype workAt = args.indexOf(QStringLiteral("--work"));
    const QDir work(workAt > 0 && workAt + 1 < args.size() ? args.at(workAt + 1) : temporary.path());
    const QString photos = work.filePath(QStringLiteral("photos"));
    const QString root = work.filePath(QStringLiteral("library"));
    const QString cache = work.filePath(QStringLiteral("cache"));
    QDir().mkpath(photos);
    QDir().mkpath(cache);
    QElapsedTimer making;
    making.start();
    for (int n = 0; n < kPhotos; ++n)
        if (!QFileInfo::exists(benchlib::photoPath(photos, n)) && !benchlib::writePhoto(benchlib::photoPath(photos, n), n))
            return 1;
    if (!QFileInfo::exists(root + QStringLiteral("/Lunkerlog/journal.db"))) {
        QDir().mkpath(root);
        benchlib::writeJournal(root, photos, {.days = kDays, .catches = kCatches, .pending = kPending, .photos = kPhotos,
                                              .measurements = true});
        benchlib::writeVenues(root, kVenues);
    }
    std::printf("bench_cold_start: %d catches over %d days, %d pending photos, %d venues, %d distinct 4032 x 3024 "
                "JPEGs (library made in %lld ms), window 1280 x 800\n",
                kCatches, kDays, kPending, kVenues, kPhotos, static_cast<long long>(making.elapsed()));
    std::fflush(stdout);

    QList<qint64> runs;
    for (int i = 0; i < kRuns; ++i) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer wall;
        wall.start();
        child.start(app.applicationFilePath(), {QStringLiteral("--root"), root});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::fprintf(stderr, "bench_cold_start: run %d failed: %s\n", i + 1, child.readAllStandardError().constData());
            return 1;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = out.indexOf(QStringLiteral("run: "));
        if (at < 0)
            return 1;
        runs << out.mid(at + 5).section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong();
        std::printf("  run %d: first frame of Home with its data %lld ms after main() (process wall time %lld ms)\n",
                    i + 1, static_cast<long long>(runs.last()), static_cast<long long>(wall.elapsed()));
        std::fflush(stdout);
    }
    QList<qint64> sorted = runs;
    std::sort(sorted.begin(), sorted.end());
    std::printf("ColdStart: %lld ms (median of %d, warm disk cache; target <= 400 ms)\n",
                static_cast<long long>(sorted.at(kRuns / 2)), kRuns);
    return 0;
}
