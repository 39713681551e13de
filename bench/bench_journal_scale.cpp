// The application with a large journal while it imports and while a catch is edited: Home,
// Catches, Map and the species statistics made over a library of 10,000 catches and 5,000 venues
// (window 1280 x 800), then 5,000 generated 640 x 480 camera photos imported into it through the
// application's folder sync. Prints the event loop's longest stall and 99th percentile seen by a
// 10 ms timer during the import (targets <= 50 ms and <= 20 ms), when the photos' thumbnails were
// all written, and the UI thread's CPU time from saving one edited catch to every holder, derived
// value and view having followed (target <= 16 ms).
//
//   bench_journal_scale [--work DIR] [--photos N] [--trace-stalls MS]
//
// --trace-stalls prints every event the UI thread took longer than MS to deliver during the
// import (receiver class and object name, event type), to find where a stall comes from.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app_fixture.h"
#include "frame_waiter.h"
#include "home_state.h"
#include "large_library.h"
#include "media/thumbnail_writer.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

namespace {

qint64 threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Runs the event loop for `ms`, sleeping between events.
void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Times each top-level event delivery when asked to.
class TracingApplication : public QGuiApplication {
public:
    using QGuiApplication::QGuiApplication;
    qint64 traceAboveMs = -1;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (traceAboveMs < 0 || m_depth > 0)
            return QGuiApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        const QByteArray what = receiver ? QByteArray(receiver->metaObject()->className()) + " \""
                                               + receiver->objectName().toUtf8() + '"'
                                         : QByteArray("(none)");
        const bool handled = QGuiApplication::notify(receiver, event);
        --m_depth;
        const qint64 ms = clock.elapsed();
        if (ms > traceAboveMs)
            std::printf("  stall %lld ms: event %d to %s\n", static_cast<long long>(ms), type, what.constData());
        return handled;
    }

private:
    int m_depth = 0;
};

const QByteArray kOpener = QByteArrayLiteral(R"(import QtQuick
import Lunkerlog
QtObject { function open(page) { return Pages.open(page, {}) } }
)");

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) { return benchlib::optionValue(args, name, fallback); };
    QTemporaryDir temporary;
    const QDir work(option(QStringLiteral("--work"), temporary.path()));
    const int count = option(QStringLiteral("--photos"), QStringLiteral("5000")).toInt();
    const QString folder = work.filePath(QStringLiteral("photos-%1").arg(count));
    benchlib::ensureTravelPhotos(folder, count, QSize(640, 480));
    const QString largeTemplate = work.filePath(QStringLiteral("large-template"));
    benchlib::ensureLargeLibrary(largeTemplate);
    const QString root = work.filePath(QStringLiteral("app-large"));
    if (!benchlib::copyLibrary(largeTemplate, root))
        return 1;
    const QString cache = work.filePath(QStringLiteral("app-cache"));
    QDir(cache).removeRecursively();
    QDir().mkpath(cache);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    loadavg.open(QIODevice::ReadOnly);
    std::printf("bench_journal_scale: %d photos of 640 x 480 into 10,000 catches and 5,000 venues; %d cores, load %s",
                count, QThread::idealThreadCount(), loadavg.readAll().constData());
    std::fflush(stdout);

    testsupport::AppFixture fixture(testsupport::AppFixture::Options{.savedRoot = true, .signedIn = true});
    fixture.preferences.setString(QStringLiteral("library_root_path"), root);
    if (!fixture.start()) {
        std::fprintf(stderr, "bench_journal_scale: the application did not start: %s\n", qPrintable(fixture.errors()));
        return 1;
    }
    fixture.window()->resize(1280, 800);
    QElapsedTimer clock;
    clock.start();
    benchlib::FrameWaiter waiter(fixture.window());
    const bool homeReady = waiter.until(clock, 60000, [&] {
        auto *home = fixture.controller<HomeState>(QStringLiteral("homeScreen"));
        return home && home->catchCount() == 10000;
    });
    if (!homeReady) {
        std::fprintf(stderr, "bench_journal_scale: Home did not show the journal\n");
        return 1;
    }
    AppServices &services = fixture.services();
    // Every destination made, and the statistics page open over them.
    for (int destination : {1, 2, 3, 1}) {
        services.navigation().setIndex(destination);
        runFor(1500);
    }
    QQmlComponent component(&fixture.engine());
    component.setData(kOpener, QUrl(QStringLiteral("qrc:/bench/opener.qml")));
    std::unique_ptr<QObject> opener(component.create());
    if (!opener) {
        std::fprintf(stderr, "bench_journal_scale: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QVariant page;
    QMetaObject::invokeMethod(opener.get(), "open", Q_RETURN_ARG(QVariant, page),
                              Q_ARG(QVariant, QStringLiteral("screens/SpeciesStatsScreen.qml")));
    runFor(1500);

    // The import, watched by a 10 ms timer.
    QList<qint64> gaps;
    qint64 last = 0;
    QElapsedTimer probeClock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.nsecsElapsed() / 1000;
        gaps.append(now - last);
        last = now;
    });
    probeClock.start();
    probe.start();
    app.traceAboveMs = option(QStringLiteral("--trace-stalls"), QStringLiteral("-1")).toLongLong();
    QElapsedTimer importClock;
    importClock.start();
    blockingWait(services.sync().startSync(&services.catches(), folder, &services.pendingPhotos(), &services.trips()));
    const qint64 importMs = importClock.elapsed();
    runFor(300); // the last publication reaches the views
    probe.stop();
    app.traceAboveMs = -1;
    std::sort(gaps.begin(), gaps.end());
    const double longest = gaps.isEmpty() ? 0 : (gaps.last() - 10000) / 1000.0;
    const double p99 = gaps.isEmpty() ? 0 : (gaps[qsizetype(double(gaps.size()) * 0.99)] - 10000) / 1000.0;
    std::printf("  import: %lld ms (%.3f ms/photo), %s\n", static_cast<long long>(importMs), double(importMs) / count,
                qPrintable(services.sync().reportText()));
    std::printf("ImportStalls: longest %.1f ms, 99th percentile %.1f ms beyond the 10 ms tick, %lld ticks "
                "(targets <= 50 and <= 20)\n",
                longest, p99, static_cast<long long>(gaps.size()));
    std::fflush(stdout);
    QElapsedTimer thumbs;
    thumbs.start();
    services.thumbnails().waitForDone();
    std::printf("  thumbnails: %d written, %d failed, all done %lld ms after the import ended\n",
                services.thumbnails().written(), services.thumbnails().failed(),
                static_cast<long long>(importClock.elapsed() - importMs));

    // One catch edited: the UI thread's CPU time from the save until everything has followed,
    // less what the same time costs with nothing edited.
    runFor(500);
    const qint64 idleStart = threadCpuMicros();
    runFor(600);
    const qint64 idle = threadCpuMicros() - idleStart;
    QList<double> edits;
    for (int i = 0; i < 5; ++i) {
        Catch c = services.catches().catches().at(services.catches().catches().size() / 2 + i);
        c.title = QStringLiteral("Edited %1").arg(i);
        const qint64 start = threadCpuMicros();
        blockingWait(services.catches().updateCatch(c));
        runFor(600);
        edits.append((threadCpuMicros() - start - idle) / 1000.0);
    }
    std::sort(edits.begin(), edits.end());
    std::printf("EditOneCatch: %.1f ms of UI-thread CPU (median of 5, %.1f worst; idle baseline %.1f ms per 600 ms "
                "subtracted; target <= 16)\n",
                edits[2], edits.last(), idle / 1000.0);
    return 0;
}
