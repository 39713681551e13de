// Folder sync of 2,000 generated camera photos (1600x1200, EXIF position and time, bursts of 1-4,
// 10% without position) into a fresh library, compared with `exiftool -fast` reading the same
// tags; and the longest stall of the event loop during the sync, seen by a 10 ms timer. Then the
// same photos spread over 40 sub-folders (hard links), synced with sub-folders into another fresh
// library, against the flat figure.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <QCoro/QCoroTimer>

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/sync_notifier.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "utils/dates.h"

#include "large_library.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

constexpr int kPhotos = 2000;

using benchlib::Shot;

// Only plans the photos; the files are written later, in parallel. With all random draws made here
// in one loop, the plan does not depend on how the threads are scheduled.
QList<Shot> planShots(const QString &folder)
{
    QRandomGenerator random(20240518);
    QList<Shot> shots;
    DateTime t = DateTime::local(2024, 3, 1, 7);
    double lat = 53.3;
    double lon = -6.3;
    while (shots.size() < kPhotos) {
        // The upper bound of bounded() is exclusive, so a burst has 1 to 4 shots, and the gap
        // below is 2 to 5 hours. The first burst therefore falls between 09:00 and 12:00 on 1
        // March.
        const int burst = random.bounded(1, 5);
        t = t.addSeconds(random.bounded(2, 6) * 3600); // bursts hours apart, a few a day
        // Each burst moves up to 0.019 degrees north and west of the last, about 2 km in latitude,
        // while the shots within a burst share one position.
        lat += random.bounded(20) * 0.001;
        lon -= random.bounded(20) * 0.001;
        // The second condition cuts the last burst short, so the plan holds exactly kPhotos shots.
        for (int k = 0; k < burst && shots.size() < kPhotos; ++k) {
            Shot s;
            // The index serves as seed and as file number, IMG_00000.jpg to IMG_01999.jpg. The
            // names are unique, and their order is also the order in time.
            s.seed = int(shots.size());
            s.path = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(s.seed, 5, 10, QLatin1Char('0'));
            s.positioned = random.bounded(10) != 0;
            s.latitude = lat;
            s.longitude = lon;
            s.taken = t.addSeconds(k * 15);
            shots.append(s);
        }
    }
    return shots;
}

// A stand-in weather service answering after 30 ms, so the weather phase has network-like waits.
QCoro::Task<std::optional<WeatherData>> slowWeather(DateTime, double, double)
{
    // Awaiting a timer suspends the coroutine and leaves the event loop free. A blocking sleep
    // here would show up as a stall in the probe's figures. The date and position are ignored, so
    // every request gets the same weather.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(30);
    co_await timer;
    WeatherData w;
    w.temperatureHighCelsius = 14;
    w.weatherCode = 2;
    co_return w;
}

} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Declared before the services, so it is destroyed after them: the folder is removed once
    // nothing below still uses it.
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    QDir().mkpath(folder);

    QElapsedTimer timer;
    timer.start();
    const QList<Shot> shots = planShots(folder);
    // Returns when all files are written. Each shot has its own path, so no two threads write to
    // the same file.
    QtConcurrent::blockingMap(shots, benchlib::writeShot);
    qint64 bytes = 0;
    for (const Shot &s : shots)
        bytes += QFileInfo(s.path).size();
    out << "generated " << shots.size() << " photos (" << bytes / (1024 * 1024) << " MiB) in " << timer.elapsed()
        << " ms\n"
        << Qt::flush;

    // The sync, with a 10 ms probe timer measuring how long the event loop is kept from turning.
    DatabaseService db;
    blockingWait(db.configure(dir.filePath("root")));
    PhotoLibraryService library;
    library.configure(dir.filePath("root"));
    FishingTripNotifier trips(db, slowWeather);
    CatchNotifier catches(db);
    PendingPhotoNotifier pending(db);
    RawSyncService sync(db, library);
    SyncNotifier notifier(sync);

    QElapsedTimer probeClock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QList<qint64> gaps;
    QTimer probe;
    probe.setInterval(10);
    // A tick is due every 10 ms, and what exceeds that counts as the stall. With ticks at 40 and
    // 95 ms the gap is 55 and the stall 45.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = probeClock.elapsed();
        const qint64 gap = now - lastTick;
        gaps.append(gap);
        longestStall = std::max(longestStall, gap - 10);
        lastTick = now;
    });

    timer.restart();
    // The clock starts just before the probe, so that the first gap, measured from a lastTick of
    // 0, covers the start of the sync.
    probeClock.start();
    probe.start();
    blockingWait(notifier.startSync(&catches, folder, &pending, &trips));
    // Stopped before anything else runs, so the gaps describe this first sync alone.
    probe.stop();
    const qint64 syncMs = timer.elapsed();
    // Printed before the next sync starts, as `r` may refer to a report which that sync replaces.
    const SyncReport &r = notifier.lastReport();
    std::sort(gaps.begin(), gaps.end());
    // The product is cut to a whole index below the size: of 1,000 sorted gaps it picks index 990.
    // The 10 ms tick is taken off here as well, since `gaps` holds the full distances.
    const qint64 p99 = gaps.isEmpty() ? 0 : gaps[qsizetype(gaps.size() * 0.99)] - 10;
    out << "folder sync: " << syncMs << " ms for " << r.found << " photos (" << QString::number(double(syncMs) / r.found, 'f', 2)
        << " ms/photo): " << r.newCatches << " catches, " << r.pendingPhotos << " pending, " << r.trips << " trips, "
        << r.tripsWithWeather << " with weather\n";
    out << "event loop: longest stall " << longestStall << " ms beyond the 10 ms tick, 99th percentile " << p99
        << " ms, " << gaps.size() << " ticks\n"
        << Qt::flush;

    // A second run over the same folder: every photo is recognised, nothing is copied.
    timer.restart();
    blockingWait(notifier.startSync(&catches, folder, &pending, &trips));
    out << "second sync of the same folder: " << timer.elapsed() << " ms, " << notifier.lastReport().newCatches
        << " new catches, " << notifier.lastReport().skipped << " recognised\n"
        << Qt::flush;

    // One journal write on the UI thread, for reading the stalls above.
    {
        // Kept in microseconds and divided by 1000 when printed. These 50 records go into the same
        // database as the photos, so this step comes after both syncs and does not add to their
        // counts.
        QList<qint64> writes;
        for (int i = 0; i < 50; ++i) {
            PendingPhoto photo;
            photo.imagePath = QStringLiteral("photos/pending/bench-%1.jpg").arg(i);
            QElapsedTimer w;
            w.start();
            blockingWait(db.savePendingPhoto(photo));
            writes.append(w.nsecsElapsed() / 1000);
        }
        std::sort(writes.begin(), writes.end());
        out << "journal write (one record): median " << writes[writes.size() / 2] / 1000.0 << " ms, worst "
            << writes.last() / 1000.0 << " ms\n"
            << Qt::flush;
    }

    // The same photos in a tree of 40 sub-folders (camera rolls), into a fresh library.
    {
        const QString tree = dir.filePath("tree");
        // The year and the roll both follow from `i`, and 40 is even, so even rolls fall under
        // 2024 and odd ones under 2025. That makes 40 folders, not 80, with 50 photos each; photo
        // 41 goes to 2025/roll_01.
        for (int i = 0; i < shots.size(); ++i) {
            const QString roll = QStringLiteral("%1/%2/roll_%3").arg(tree).arg(2024 + i % 2).arg(i % 40, 2, 10, QLatin1Char('0'));
            QDir().mkpath(roll);
            const QString target = roll + QLatin1Char('/') + QFileInfo(shots[i].path).fileName();
            // A hard link adds a name without copying the data. Where linking fails, a real copy
            // gives the sync the same tree.
            if (::link(QFile::encodeName(shots[i].path).constData(), QFile::encodeName(target).constData()) != 0)
                QFile::copy(shots[i].path, target);
        }
        // A second root is needed because the first library already knows these photos and would
        // only recognise them again.
        DatabaseService treeDb;
        blockingWait(treeDb.configure(dir.filePath("treeroot")));
        PhotoLibraryService treeLibrary;
        treeLibrary.configure(dir.filePath("treeroot"));
        FishingTripNotifier treeTrips(treeDb, slowWeather);
        CatchNotifier treeCatches(treeDb);
        PendingPhotoNotifier treePending(treeDb);
        RawSyncService treeSync(treeDb, treeLibrary);
        SyncNotifier treeNotifier(treeSync);
        timer.restart();
        // Listing is timed by itself, and the clock is restarted before the sync, so this call is
        // not part of treeMs.
        const int listed = int(RawSyncService::listImageFiles(tree, true).size());
        const qint64 listMs = timer.elapsed();
        timer.restart();
        blockingWait(treeNotifier.startSync(&treeCatches, tree, &treePending, &treeTrips, true));
        const qint64 treeMs = timer.elapsed();
        const SyncReport &t = treeNotifier.lastReport();
        // The lower bound of 1 avoids dividing by zero. A ratio of 1.000 means that the tree took
        // as long as the flat folder; 8,400 ms against 8,000 ms prints 1.050.
        out << "folder sync, 40 sub-folders (" << listed << " photos listed in " << listMs << " ms): " << treeMs
            << " ms (" << QString::number(double(treeMs) / std::max(1, t.found), 'f', 2) << " ms/photo): "
            << t.newCatches << " catches, " << t.pendingPhotos << " pending; tree/flat = "
            << QString::number(double(treeMs) / std::max<qint64>(1, syncMs), 'f', 3) << "\n"
            << Qt::flush;
    }

    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    // The comparison is optional: the sync figures are already printed, so a missing tool still
    // ends with success.
    if (exiftool.isEmpty()) {
        out << "exiftool: not installed, comparison skipped\n";
        return 0;
    }
    QProcess p;
    timer.restart();
    p.start(exiftool, {"-fast", "-q", "-n", "-GPSLatitude", "-GPSLongitude", "-DateTimeOriginal", "-csv", folder});
    // -1 waits without a limit; the default of 30 seconds could end the wait before the tool is
    // done.
    p.waitForFinished(-1);
    const qint64 toolMs = timer.elapsed();
    // The CSV output starts with a header line, so 2,001 line ends mean 2,000 photos.
    const int rows = int(p.readAllStandardOutput().count('\n')) - 1;
    out << "exiftool -fast (same tags, " << rows << " rows): " << toolMs << " ms ("
        << QString::number(double(toolMs) / kPhotos, 'f', 2) << " ms/photo); sync/exiftool = "
        << QString::number(double(syncMs) / std::max<qint64>(1, toolMs), 'f', 2) << "\n";
    return 0;
}
