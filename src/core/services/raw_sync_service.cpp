#include "services/raw_sync_service.h"

#include "media/photo_files.h"
#include "media/source_file.h"
#include "media/thumbnail_writer.h"

#include "domain/photo_grouping.h"
#include "exceptions/validation_exception.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "services/database_service.h"
#include "services/exif_service.h"
#include "services/photo_library_service.h"
#include "services/sync_lock.h"
#include "utils/log.h"
#include "utils/numbers.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QPointer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool hasWeather(const FishingTrip &t)
{
    return t.temperatureHighCelsius || t.temperatureLowCelsius || t.weatherCode || t.conditions;
}

// ---- content recognition (worker thread) ----

bool sameBytes(const QString &a, const QString &b)
{
    try {
        media::SourceFile fa(a);
        media::SourceFile fb(b);
        if (fa.size() != fb.size())
            return false;
        constexpr qint64 kChunk = 256 * 1024;
        for (;;) {
            const QByteArray x = fa.read(kChunk);
            const QByteArray y = fb.read(kChunk);
            if (x != y)
                return false;
            if (x.isEmpty())
                return true;
        }
    } catch (const media::SourceFileError &) {
        return false; // told when the photo itself is read
    }
}

struct LibraryFile {
    QString relative;
    QString absolute;
};

// The library's photo files by size, so a source photo is compared by content only with the files
// of the same size: those the journal refers to, and copies under photos/ that nothing refers to.
using ContentIndex = QHash<qint64, QList<LibraryFile>>;

bool isPendingPath(const QString &relative)
{
    return relative.startsWith(QLatin1String("photos/pending/"));
}

struct LibraryScan {
    ContentIndex index;
    QStringList missing; // journal paths without a file
};

// A copy cut short by a crash is left as "<name>.part"; one this old belongs to no running copy.
constexpr qint64 kStalePartialSecs = 3600;

LibraryScan scanLibrary(const QString &libraryFolder, const QList<LibraryFile> &referenced)
{
    LibraryScan scan;
    QSet<QString> seen;
    for (const LibraryFile &file : referenced) {
        const QFileInfo info(file.absolute);
        if (info.isFile()) {
            scan.index[info.size()].append(file);
            seen.insert(file.relative);
        } else {
            scan.missing.append(file.relative);
        }
    }
    const QString photos = libraryFolder + QStringLiteral("/photos");
    const QDir base(libraryFolder);
    QDirIterator it(photos, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (path.endsWith(QLatin1String(PhotoLibraryService::kPartialSuffix))) {
            if (info.lastModified().secsTo(now) > kStalePartialSecs)
                QFile::remove(path);
            continue;
        }
        const QString relative = base.relativeFilePath(path);
        if (!seen.contains(relative))
            scan.index[info.size()].append({relative, path});
    }
    return scan;
}

struct SourceMatch {
    qint64 size = -1; // of the source file; -1 when it cannot be read
    QString known;    // a library photo of the journal with the same bytes
    QString orphan;   // else a copy no record refers to, of the wanted kind, with the same bytes
};

SourceMatch matchSource(const QString &source, const ContentIndex &index, const QSet<QString> &known, bool pendingKind)
{
    SourceMatch match;
    match.size = media::regularFileSize(source);
    if (match.size < 0)
        return match;
    const auto it = index.constFind(match.size);
    if (it == index.cend())
        return match;
    for (const LibraryFile &candidate : *it) {
        const bool isKnown = known.contains(candidate.relative);
        if (!isKnown && (!match.orphan.isEmpty() || isPendingPath(candidate.relative) != pendingKind))
            continue;
        if (!sameBytes(source, candidate.absolute))
            continue;
        if (isKnown) {
            match.known = candidate.relative;
            return match;
        }
        match.orphan = candidate.relative;
    }
    return match;
}

void skipUnreadable(SyncReport &report, const QString &name, const media::SourceFileError &e)
{
    ++report.unreadable;
    Log::warn(RawSyncService::kTag, QStringLiteral("Skipping ") + name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
}

struct GroupMatch {
    QList<SourceMatch> entries; // up to the first known one
    QList<int> repeated;        // entries whose bytes equal an earlier entry of the same group
    int knownAt = -1;           // the first entry already in the journal
};

GroupMatch matchGroup(const QStringList &sources, const ContentIndex &index, const QSet<QString> &known)
{
    GroupMatch group;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const SourceMatch m = matchSource(sources[i], index, known, false);
        group.entries.append(m);
        if (!m.known.isEmpty()) {
            group.knownAt = int(i);
            return group;
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (group.entries[j].size == m.size && !group.repeated.contains(int(j)) && sameBytes(sources[j], sources[i])) {
                group.repeated.append(int(i));
                break;
            }
        }
    }
    return group;
}

} // namespace

QString syncReportSummary(const SyncReport &r)
{
    return QStringLiteral("Imported ") + QString::number(r.found) + QStringLiteral(" image files: ") +
           QString::number(r.newCatches) + QStringLiteral(" new catches, ") + QString::number(r.pendingPhotos) +
           QStringLiteral(" pending photos, ") + QString::number(r.trips) + QStringLiteral(" trips, ") +
           QString::number(r.tripsWithWeather) + QStringLiteral(" trips with weather, ") + QString::number(r.skipped) +
           QStringLiteral(" skipped") +
           (r.unreadable > 0 ? QStringLiteral(", ") + QString::number(r.unreadable) + QStringLiteral(" skipped: cannot read")
                             : QString());
}

// One run: its holders (any may go away while it runs), its write batch and what it stored.
struct RawSyncService::Run {
    QPointer<CatchNotifier> catches;
    QPointer<PendingPhotoNotifier> pending;
    QPointer<FishingTripNotifier> trips;
    bool hadTrips = false;
    bool recursive = false;
    std::unique_ptr<DatabaseService::WriteBatch> writes;
    SyncReport report;
    QStringList copies; // library paths this run copied or took over
    QStringList catchIds;
    QStringList pendingIds;
    QStringList tripIds;
    QStringList weatherTripIds;
};

RawSyncService::RawSyncService(DatabaseService &db, PhotoLibraryService &library, std::chrono::milliseconds slowExif)
    : m_db(db), m_library(library), m_slowExif(slowExif)
{
}

QString RawSyncService::titleFromFilename(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? name.left(dot) : name;
    static const QRegularExpression stamp(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})_([0-9]{2})([0-9]{2})([0-9]{2})"));
    const QRegularExpressionMatch m = stamp.match(stem);
    if (m.hasMatch()) {
        return QStringLiteral("Catch %1-%2-%3 %4:%5")
            .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5));
    }
    QString title = stem;
    title.replace(QLatin1Char('_'), QLatin1Char(' '));
    return title;
}

QStringList RawSyncService::listImageFiles(const QString &folder, bool recursive)
{
    return media::listPhotoFiles(folder, recursive);
}

QCoro::Task<SyncReport> RawSyncService::sync(CatchNotifier *catches, QString folder, PendingPhotoNotifier *pending,
                                             FishingTripNotifier *trips, ProgressSink onProgress, bool recursive)
{
    auto run = std::make_shared<Run>();
    run->recursive = recursive;
    run->catches = catches;
    run->pending = pending;
    run->trips = trips;
    run->hadTrips = trips != nullptr;
    // One import at a time per library, in any process: a second one is refused at once. The lock
    // is the one the venue store's bulk operations take.
    std::optional<HeldSyncLock> lock;
    if (m_library.root()) {
        lock.emplace(m_library.libraryFolderPath() + QStringLiteral("/.lock"));
        if (!lock->acquired()) {
            Log::warn(kTag, kImportRunning);
            throw SyncError(kImportRunning, run->report);
        }
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<void> working = work(run, folder, std::move(onProgress));
        co_await working;
    } catch (...) {
        failure = std::current_exception();
    }
    // Ends the batch: commits what it holds (after an error too: what was stored stays stored).
    run->writes.reset();
    if (m_thumbnails && run->report.cancelled)
        m_thumbnails->cancel();
    if (!failure)
        co_return run->report;
    QCoro::Task<void> recovering = recover(run);
    co_await recovering;
    throw SyncError(errorText(failure), run->report);
}

QCoro::Task<void> RawSyncService::recover(std::shared_ptr<Run> run)
{
    // A failed commit took back writes the holders had already published: show the disk again.
    const std::vector<QPointer<JournalHolder>> holders{run->catches.data(), run->pending.data(), run->trips.data()};
    for (const QPointer<JournalHolder> &holder : holders) {
        if (!holder)
            continue;
        try {
            QCoro::Task<void> loading = holder->load();
            co_await loading;
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Could not reload the journal after the failed sync"), e);
        }
    }

    // Copies whose records are not on disk would stay in the library unreferenced; the report
    // counts only what is on disk.
    try {
        QCoro::Task<QList<Catch>> readingCatches = m_db.getAllCatches();
        const QList<Catch> storedCatches = co_await readingCatches;
        QCoro::Task<QList<PendingPhoto>> readingPending = m_db.getAllPendingPhotos();
        const QList<PendingPhoto> storedPending = co_await readingPending;
        QCoro::Task<QList<FishingTrip>> readingTrips = m_db.getAllTrips();
        const QList<FishingTrip> storedTrips = co_await readingTrips;

        QSet<QString> referenced;
        QSet<QString> catchIds;
        for (const Catch &c : storedCatches) {
            catchIds.insert(c.id);
            for (const QString &p : c.imagePaths)
                referenced.insert(p);
        }
        QSet<QString> pendingIds;
        for (const PendingPhoto &p : storedPending) {
            pendingIds.insert(p.id);
            referenced.insert(p.imagePath);
        }
        QHash<QString, bool> tripWeather;
        for (const FishingTrip &t : storedTrips)
            tripWeather.insert(t.id, hasWeather(t));

        int removed = 0;
        for (const QString &copy : std::as_const(run->copies)) {
            if (!referenced.contains(copy) && QFile::remove(m_library.libraryFilePath(copy)))
                ++removed;
        }
        if (removed > 0)
            Log::info(kTag, QStringLiteral("Removed ") + QString::number(removed) +
                                QStringLiteral(" photo copies whose records were not stored"));

        SyncReport &r = run->report;
        r.newCatches = int(std::count_if(run->catchIds.cbegin(), run->catchIds.cend(),
                                         [&](const QString &id) { return catchIds.contains(id); }));
        r.pendingPhotos = int(std::count_if(run->pendingIds.cbegin(), run->pendingIds.cend(),
                                            [&](const QString &id) { return pendingIds.contains(id); }));
        r.trips = int(std::count_if(run->tripIds.cbegin(), run->tripIds.cend(),
                                    [&](const QString &id) { return tripWeather.contains(id); }));
        r.tripsWithWeather = int(std::count_if(run->weatherTripIds.cbegin(), run->weatherTripIds.cend(),
                                               [&](const QString &id) { return tripWeather.value(id); }));
    } catch (const std::exception &e) {
        // Without a readable journal nothing is deleted: a copy may belong to a stored record.
        Log::error(kTag, QStringLiteral("Could not check the library after the failed sync"), e);
    }
}

QCoro::Task<void> RawSyncService::work(std::shared_ptr<Run> run, QString folder, ProgressSink onProgress)
{
    SyncReport &report = run->report;
    QElapsedTimer runTimer;
    runTimer.start();
    Log::info(kTag, QStringLiteral("Starting folder sync: ") + folder);

    if (!QFileInfo(folder).isDir())
        co_return;
    const QStringList files = listImageFiles(folder, run->recursive);
    if (files.isEmpty())
        co_return;
    const int total = int(files.size());
    report.found = total;
    Log::info(kTag, QStringLiteral("Found ") + QString::number(total) + QStringLiteral(" image files"));

    // Paths of the journal, the stored catch behind each, and the library files indexed by size.
    // Loaded holders hold what the journal holds (every write goes through them): reading a large
    // journal again would stall the thread that runs the sync.
    QList<Catch> knownCatches;
    if (run->catches && run->catches->isLoaded()) {
        knownCatches = run->catches->catches();
    } else {
        QCoro::Task<QList<Catch>> readingCatches = m_db.getAllCatches();
        knownCatches = co_await readingCatches;
    }
    QList<PendingPhoto> storedPending;
    if (run->pending && run->pending->isLoaded()) {
        storedPending = run->pending->photos();
    } else {
        QCoro::Task<QList<PendingPhoto>> readingPending = m_db.getAllPendingPhotos();
        storedPending = co_await readingPending;
    }
    QSet<QString> knownPaths;
    QHash<QString, qsizetype> catchOfPath;
    for (qsizetype i = 0; i < knownCatches.size(); ++i) {
        for (const QString &p : knownCatches[i].imagePaths) {
            knownPaths.insert(p);
            catchOfPath.insert(p, i);
        }
    }
    for (const PendingPhoto &p : storedPending)
        knownPaths.insert(p.imagePath);
    Log::info(kTag, QStringLiteral("Already imported: ") + QString::number(knownPaths.size()) + QStringLiteral(" paths"));

    QList<LibraryFile> referenced;
    referenced.reserve(knownPaths.size());
    for (const QString &p : std::as_const(knownPaths)) {
        if (PhotoLibraryService::isSafeRelativePath(p))
            referenced.append({p, m_library.libraryFilePath(p)});
    }
    QFuture<LibraryScan> scanning = QtConcurrent::run(&scanLibrary, m_library.libraryFolderPath(), referenced);
    LibraryScan scan = co_await scanning;
    m_library.logMissingPhotos(scan.missing);
    ContentIndex index = std::move(scan.index);

    // The run's journal writes share a few transactions instead of waiting for the disk one by
    // one; they are committed as the run goes, and what was stored before an error stays stored.
    run->writes = std::make_unique<DatabaseService::WriteBatch>(m_db);

    // The EXIF blocks of the next files are read ahead on workers while one file is handled; the
    // files are still handled one after another, in order, so a run waits for the disk and the
    // workers once rather than once per file.
    struct TimedRead {
        ExifService::Extraction extraction;
        qint64 ms = 0;
    };
    const int readAhead = std::max(4, QThread::idealThreadCount() * 2);
    std::deque<QFuture<TimedRead>> reads;
    int nextRead = 0;
    const auto readAheadTo = [&](int until) {
        while (nextRead < std::min(total, until)) {
            reads.push_back(QtConcurrent::run([path = files[nextRead]] {
                QElapsedTimer timer;
                timer.start();
                TimedRead read{ExifService::read(path), 0};
                read.ms = timer.elapsed();
                return read;
            }));
            ++nextRead;
        }
    };

    QList<PhotoImportEntry> importList;
    for (int i = 0; i < total; ++i) {
        const QString file = files[i];
        const QString name = media::displayName(media::baseName(file));
        if ((onProgress && !onProgress(SyncProgress{total, i, name})) || !run->catches) {
            report.cancelled = true;
            co_return;
        }
        Log::info(kTag, QStringLiteral("Processing: ") + name);

        readAheadTo(i + readAhead);
        QFuture<TimedRead> reading = reads.front();
        reads.pop_front();
        const TimedRead read = co_await reading;
        ExifResult result;
        try {
            result = ExifService::finish(read.extraction);
        } catch (const media::SourceFileError &e) {
            // A photo that cannot be read is skipped and counted; the others go on.
            skipUnreadable(report, name, e);
            continue;
        } catch (const std::exception &e) {
            // An unreadable EXIF block is a photo without a position, not the end of the run.
            Log::warn(kTag, QStringLiteral("Could not read EXIF of ") + name + QStringLiteral(", saving as pending"), e);
            result = ExifResult{};
        }
        const std::optional<ExifData> exif = ExifData::fromResult(result);
        const qint64 exifMs = read.ms;
        if (exifMs > m_slowExif.count())
            Log::warn(kTag, QStringLiteral("Slow EXIF extraction: ") + name + QStringLiteral(" took ") +
                                QString::number(exifMs) + QStringLiteral("ms"));

        if (exif) {
            importList.append(PhotoImportEntry{file, exif, std::nullopt});
            continue;
        }
        if (!run->pending)
            continue;
        QFuture<SourceMatch> checking = QtConcurrent::run(&matchSource, file, index, knownPaths, true);
        const SourceMatch match = co_await checking;
        if (!match.known.isEmpty()) {
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + name);
            ++report.skipped;
            continue;
        }
        QString id;
        QString relative;
        if (!match.orphan.isEmpty()) {
            // A copy an interrupted run made before it could store the pending photo.
            relative = match.orphan;
            id = QFileInfo(relative).completeBaseName();
        } else {
            id = newId();
            try {
                QCoro::Task<QString> copying = m_library.importPendingPhoto(file, id);
                relative = co_await copying;
            } catch (const media::SourceFileError &e) {
                skipUnreadable(report, name, e);
                continue;
            }
            if (match.size >= 0)
                index[match.size].append({relative, m_library.libraryFilePath(relative)});
        }
        run->copies.append(relative);
        Log::info(kTag, QStringLiteral("No GPS in ") + name + QStringLiteral(", saving as pending"));
        if (knownPaths.contains(relative)) {
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + name);
            ++report.skipped;
            continue;
        }
        if (!run->pending)
            continue;
        PendingPhoto photo;
        photo.id = id;
        photo.imagePath = relative;
        photo.date = result.dateTime;
        QCoro::Task<void> adding = run->pending->addPendingPhoto(photo);
        co_await adding;
        if (m_thumbnails)
            m_thumbnails->enqueue({m_library.libraryFilePath(relative)});
        ++report.pendingPhotos;
        run->pendingIds.append(id);
        knownPaths.insert(relative);
    }

    // The catches of this folder, new or found stored, in group order: the trip phase walks their days.
    QList<Catch> runCatches;
    // A geodesic per photo pair of a burst: thousands of photos take a while, so on a worker.
    QFuture<QList<PhotoGroup>> grouping = QtConcurrent::run(&groupPhotosByProximity, importList);
    const QList<PhotoGroup> groups = co_await grouping;
    for (const PhotoGroup &group : groups) {
        if (group.isEmpty() || !group.first().exif)
            continue;
        QStringList sources;
        for (const PhotoImportEntry &entry : group)
            sources.append(entry.path);
        QFuture<GroupMatch> checking = QtConcurrent::run(&matchGroup, sources, index, knownPaths);
        const GroupMatch check = co_await checking;
        if (check.knownAt >= 0) {
            Log::info(kTag, QStringLiteral("Skipping already imported group"));
            report.skipped += int(group.size());
            const auto owner = catchOfPath.constFind(check.entries[check.knownAt].known);
            if (owner != catchOfPath.cend())
                runCatches.append(knownCatches[*owner]);
            continue;
        }

        const PhotoImportEntry &first = group.first();
        const DateTime catchDate = first.exif->dateTime.value_or(DateTime::now());
        const QString firstName = media::displayName(media::baseName(first.path));

        Catch c;
        c.id = newId();
        c.title = titleFromFilename(firstName);
        c.latitude = first.exif->location.latitude;
        c.longitude = first.exif->location.longitude;
        c.date = catchDate;
        c.imagePaths = sources; // stands in for the copies while the catch is checked
        if (const QList<ValidationFailure> failures = DatabaseService::_validateCatch(c); !failures.isEmpty()) {
            Log::warn(kTag, QStringLiteral("Skipping group that fails validation: ") + firstName,
                      failures.first().message);
            continue;
        }

        QStringList paths;
        bool known = false;
        for (qsizetype k = 0; k < group.size(); ++k) {
            const PhotoImportEntry &entry = group[k];
            const QString entryName = media::displayName(media::baseName(entry.path));
            if (check.repeated.contains(int(k))) {
                Log::info(kTag, QStringLiteral("Skipping already imported: ") + entryName);
                ++report.skipped;
                continue;
            }
            const SourceMatch &match = check.entries[k];
            QString relative;
            if (!match.orphan.isEmpty()) {
                relative = match.orphan; // left by an interrupted run
            } else {
                const DateTime photoDate = entry.exif->dateTime.value_or(catchDate);
                try {
                    QCoro::Task<QString> copying = m_library.importPhoto(entry.path, photoDate, newId());
                    relative = co_await copying;
                } catch (const media::SourceFileError &e) {
                    // The catch keeps the photos that could be read.
                    skipUnreadable(report, entryName, e);
                    continue;
                }
                if (match.size >= 0)
                    index[match.size].append({relative, m_library.libraryFilePath(relative)});
            }
            run->copies.append(relative);
            if (knownPaths.contains(relative)) {
                known = true;
                break;
            }
            paths.append(relative);
        }
        if (known) {
            Log::info(kTag, QStringLiteral("Skipping already imported group"));
            continue;
        }
        if (paths.isEmpty())
            continue; // no photo of the group could be read

        Log::info(kTag, QStringLiteral("GPS found in ") + firstName + QStringLiteral(": ") + shortestDecimal(c.latitude) +
                            QLatin1Char(',') + shortestDecimal(c.longitude) + QStringLiteral(" (group of ") +
                            QString::number(group.size()) + QLatin1Char(')'));
        c.imagePaths = paths;
        if (!run->catches) {
            report.cancelled = true;
            co_return;
        }
        try {
            QCoro::Task<std::optional<Catch>> adding = run->catches->addCatch(c);
            if (co_await adding) {
                run->catchIds.append(c.id);
                if (m_thumbnails) {
                    QStringList files;
                    for (const QString &p : std::as_const(paths))
                        files.append(m_library.libraryFilePath(p));
                    m_thumbnails->enqueue(files);
                }
            }
        } catch (const ValidationException &e) {
            Log::warn(kTag, QStringLiteral("Skipping group that fails validation: ") + firstName, e.message());
            continue;
        }
        ++report.newCatches;
        runCatches.append(c);
        knownCatches.append(c);
        for (const QString &p : std::as_const(paths)) {
            knownPaths.insert(p);
            catchOfPath.insert(p, knownCatches.size() - 1);
        }
    }

    if (run->hadTrips && !runCatches.isEmpty()) {
        QElapsedTimer phaseTimer;
        phaseTimer.start();
        QSet<qint64> seenDays;
        QList<FishingTrip> weatherList;
        for (const Catch &c : std::as_const(runCatches)) {
            const DateTime day = normalizeDate(c.date);
            if (seenDays.contains(day.microsecondsSinceEpoch()))
                continue;
            seenDays.insert(day.microsecondsSinceEpoch());
            // The journal writes are synchronous: let the event loop turn between days.
            QCoro::Task<> turning = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turning;
            if (!run->trips)
                break;

            std::optional<FishingTrip> existing = run->trips->getTripByDateFromState(day);
            if (!existing) {
                QCoro::Task<std::optional<FishingTrip>> lookup = m_db.getTripByDate(day);
                existing = co_await lookup;
            }
            // A day whose trip cannot be stored (a camera clock set in the future, say) keeps its
            // catches under a placeholder trip; the other days go on.
            std::optional<QString> refused;
            if (!existing) {
                FishingTrip probe;
                probe.date = day;
                probe.latitude = c.latitude;
                probe.longitude = c.longitude;
                if (const QList<ValidationFailure> failures = m_db._validateTrip(probe); !failures.isEmpty())
                    refused = failures.first().message;
            }
            FishingTrip trip;
            if (!refused && run->trips) {
                try {
                    QCoro::Task<FishingTrip> ensuring = run->trips->ensureTripForDate(c.date, c.latitude, c.longitude);
                    trip = co_await ensuring;
                } catch (const ValidationException &e) {
                    refused = e.message();
                }
            }
            if (refused) {
                Log::warn(kTag, QStringLiteral("Skipping trip for ") + logDateText(day) + QStringLiteral(": ") + *refused);
                ++report.daysWithoutTrip;
                continue;
            }
            if (!run->trips)
                break;
            if (!existing) {
                ++report.trips;
                run->tripIds.append(trip.id);
            }
            Log::info(kTag, QStringLiteral("Created trip for ") + logDateText(day));
            if (!hasWeather(trip))
                weatherList.append(trip);
        }
        // The catches and trips are kept before the weather requests wait on the network.
        run->writes->flush();
        for (qsizetype start = 0; start < weatherList.size() && run->trips; start += kWeatherBatch) {
            std::vector<QCoro::Task<FishingTrip>> batch;
            for (qsizetype k = start; k < std::min(start + kWeatherBatch, weatherList.size()); ++k)
                batch.push_back(run->trips->fetchWeatherForTrip(weatherList[k]));
            // Every request of the batch ends before an error of one of them ends the run.
            std::exception_ptr failure;
            for (QCoro::Task<FishingTrip> &fetching : batch) {
                try {
                    const FishingTrip updated = co_await fetching;
                    if (hasWeather(updated)) {
                        ++report.tripsWithWeather;
                        run->weatherTripIds.append(updated.id);
                    }
                } catch (...) {
                    if (!failure)
                        failure = std::current_exception();
                }
            }
            if (failure)
                std::rethrow_exception(failure);
        }
        Log::info(kTag, QStringLiteral("Trip/weather phase: ") + QString::number(seenDays.size()) +
                            QStringLiteral(" trips in ") + QString::number(phaseTimer.elapsed()) + QStringLiteral("ms"));
    }

    run->writes->commit();
    Log::info(kTag, QStringLiteral("Sync finished in ") + QString::number(runTimer.elapsed()) +
                        QStringLiteral("ms \u2014 ") + QString::number(report.newCatches) + QStringLiteral(" catches, ") +
                        QString::number(total - report.newCatches) + QStringLiteral(" skipped/pending"));
    if (onProgress)
        onProgress(SyncProgress{total, total, QString()});
}
