#include "services/raw_sync_service.h"

#include "domain/photo_grouping.h"
#include "exceptions/validation_exception.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "services/database_service.h"
#include "services/exif_service.h"
#include "services/photo_library_service.h"
#include "utils/log.h"
#include "utils/numbers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>

#include <chrono>

#include <vector>

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// ---- content recognition (worker thread) ----

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    if (fa.size() != fb.size())
        return false;
    constexpr qint64 kChunk = 256 * 1024;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        const QByteArray y = fb.read(kChunk);
        if (x != y)
            return false;
    }
    return true;
}

struct ContentMatch {
    qint64 size = -1;          // of the source file; -1 when it cannot be read
    bool inLibrary = false;    // equal bytes to a library file of the index
};

ContentMatch matchInLibrary(const QString &source, const ContentIndex &index)
{
    ContentMatch match;
    const QFileInfo info(source);
    if (!info.exists())
        return match;
    match.size = info.size();
    const auto it = index.constFind(match.size);
    if (it == index.cend())
        return match;
    for (const QString &candidate : *it) {
        if (sameBytes(source, candidate)) {
            match.inLibrary = true;
            break;
        }
    }
    return match;
}

struct GroupCheck {
    bool inLibrary = false;
    QList<qint64> sizes;       // per entry
    QList<int> repeated;       // entries whose bytes equal an earlier entry of the same group
};

GroupCheck checkGroup(const QStringList &sources, const ContentIndex &index)
{
    GroupCheck check;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const ContentMatch m = matchInLibrary(sources[i], index);
        check.sizes.append(m.size);
        if (m.inLibrary) {
            check.inLibrary = true;
            return check;
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (check.sizes[j] == m.size && !check.repeated.contains(int(j)) && sameBytes(sources[j], sources[i])) {
                check.repeated.append(int(i));
                break;
            }
        }
    }
    return check;
}

ContentIndex buildIndex(const QStringList &absolutePaths)
{
    ContentIndex index;
    for (const QString &path : absolutePaths) {
        const QFileInfo info(path);
        if (info.isFile())
            index[info.size()].append(path);
    }
    return index;
}

} // namespace

RawSyncService::RawSyncService(DatabaseService &db, PhotoLibraryService &library) : m_db(db), m_library(library) {}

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

QStringList RawSyncService::listImageFiles(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &info : entries) {
        if (!info.isFile())
            continue;
        const QString suffix = QLatin1Char('.') + info.suffix().toLower();
        if (suffix == QLatin1String(".jpg") || suffix == QLatin1String(".jpeg") || suffix == QLatin1String(".png"))
            files.append(info.filePath());
    }
    return files;
}

QCoro::Task<SyncReport> RawSyncService::sync(CatchNotifier *catches, QString folder, PendingPhotoNotifier *pending,
                                             FishingTripNotifier *trips, ProgressSink onProgress)
{
    SyncReport report;
    QElapsedTimer runTimer;
    runTimer.start();
    Log::info(kTag, QStringLiteral("Starting folder sync: ") + folder);

    if (!QFileInfo(folder).isDir())
        co_return report;
    const QStringList files = listImageFiles(folder);
    if (files.isEmpty())
        co_return report;
    const int total = int(files.size());
    report.found = total;
    Log::info(kTag, QStringLiteral("Found %1 image files").arg(total));

    // Paths of the journal, and the library files behind them indexed by size.
    QCoro::Task<QList<Catch>> readingCatches = m_db.getAllCatches();
    const QList<Catch> storedCatches = co_await readingCatches;
    QCoro::Task<QList<PendingPhoto>> readingPending = m_db.getAllPendingPhotos();
    const QList<PendingPhoto> storedPending = co_await readingPending;
    QSet<QString> knownPaths;
    for (const Catch &c : storedCatches) {
        for (const QString &p : c.imagePaths)
            knownPaths.insert(p);
    }
    for (const PendingPhoto &p : storedPending)
        knownPaths.insert(p.imagePath);
    Log::info(kTag, QStringLiteral("Already imported: %1 paths").arg(knownPaths.size()));

    QStringList libraryFiles;
    libraryFiles.reserve(knownPaths.size());
    for (const QString &p : std::as_const(knownPaths)) {
        if (PhotoLibraryService::isSafeRelativePath(p))
            libraryFiles.append(m_library.resolvePhoto(p));
    }
    QFuture<ContentIndex> indexing = QtConcurrent::run(&buildIndex, libraryFiles);
    ContentIndex index = co_await indexing;

    // The run's journal writes share a few transactions instead of waiting for the disk one by
    // one; they are committed as the run goes, and what was stored before an error stays stored.
    DatabaseService::WriteBatch writes(m_db);

    QList<PhotoImportEntry> importList;
    for (int i = 0; i < total; ++i) {
        const QString file = files[i];
        const QString name = QFileInfo(file).fileName();
        if (onProgress && !onProgress(SyncProgress{total, i, name})) {
            report.cancelled = true;
            co_return report;
        }
        Log::info(kTag, QStringLiteral("Processing: ") + name);

        QElapsedTimer exifTimer;
        exifTimer.start();
        ExifResult result;
        try {
            QCoro::Task<ExifResult> reading = ExifService::extractAll(file);
            result = co_await reading;
        } catch (const std::exception &e) {
            // An unreadable EXIF block is a photo without a position, not the end of the run.
            Log::warn(kTag, QStringLiteral("Could not read EXIF of ") + name + QStringLiteral(", saving as pending"), e);
            result = ExifResult{};
        }
        const std::optional<ExifData> exif = ExifData::fromResult(result);
        const qint64 exifMs = exifTimer.elapsed();
        if (exifMs > kSlowExifMs)
            Log::warn(kTag, QStringLiteral("Slow EXIF extraction: %1 took %2ms").arg(name).arg(exifMs));

        if (exif) {
            importList.append(PhotoImportEntry{file, exif, std::nullopt});
            continue;
        }
        if (!pending)
            continue;
        QFuture<ContentMatch> checking = QtConcurrent::run(&matchInLibrary, file, index);
        const ContentMatch match = co_await checking;
        if (match.inLibrary) {
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + name);
            ++report.skipped;
            continue;
        }
        const QString id = newId();
        QCoro::Task<QString> copying = m_library.importPendingPhoto(file, id);
        const QString relative = co_await copying;
        Log::info(kTag, QStringLiteral("No GPS in ") + name + QStringLiteral(", saving as pending"));
        if (knownPaths.contains(relative)) {
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + name);
            ++report.skipped;
            continue;
        }
        PendingPhoto photo;
        photo.id = id;
        photo.imagePath = relative;
        photo.date = result.dateTime;
        QCoro::Task<void> adding = pending->addPendingPhoto(photo);
        co_await adding;
        ++report.pendingPhotos;
        knownPaths.insert(relative);
        if (match.size >= 0)
            index[match.size].append(m_library.resolvePhoto(relative));
    }

    const QList<PhotoGroup> groups = groupPhotosByProximity(importList);
    QList<Catch> newCatches;
    for (const PhotoGroup &group : groups) {
        if (group.isEmpty() || !group.first().exif)
            continue;
        QStringList sources;
        for (const PhotoImportEntry &entry : group)
            sources.append(entry.path);
        QFuture<GroupCheck> checking = QtConcurrent::run(&checkGroup, sources, index);
        const GroupCheck check = co_await checking;
        if (check.inLibrary) {
            Log::info(kTag, QStringLiteral("Skipping already imported group"));
            report.skipped += int(group.size());
            continue;
        }

        const PhotoImportEntry &first = group.first();
        const DateTime catchDate = first.exif->dateTime.value_or(DateTime::now());
        const QString firstName = QFileInfo(first.path).fileName();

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
        int copied = 0;
        for (qsizetype k = 0; k < group.size(); ++k) {
            const PhotoImportEntry &entry = group[k];
            if (check.repeated.contains(int(k))) {
                Log::info(kTag, QStringLiteral("Skipping already imported: ") + QFileInfo(entry.path).fileName());
                ++report.skipped;
                continue;
            }
            const DateTime photoDate = entry.exif->dateTime.value_or(catchDate);
            QCoro::Task<QString> copying = m_library.importPhoto(entry.path, photoDate, newId());
            const QString relative = co_await copying;
            if (knownPaths.contains(relative)) {
                known = true;
                break;
            }
            paths.append(relative);
            ++copied;
            if (check.sizes.value(k, -1) >= 0)
                index[check.sizes[k]].append(m_library.resolvePhoto(relative));
        }
        if (known) {
            Log::info(kTag, QStringLiteral("Skipping already imported group"));
            continue;
        }

        Log::info(kTag, QStringLiteral("GPS found in %1: %2,%3 (group of %4)")
                            .arg(firstName, shortestDecimal(c.latitude), shortestDecimal(c.longitude))
                            .arg(group.size()));
        c.imagePaths = paths;
        try {
            QCoro::Task<std::optional<Catch>> adding = catches->addCatch(c);
            co_await adding;
        } catch (const ValidationException &e) {
            Log::warn(kTag, QStringLiteral("Skipping group that fails validation: ") + firstName, e.message());
            continue;
        }
        newCatches.append(c);
        for (const QString &p : std::as_const(paths))
            knownPaths.insert(p);
    }
    report.newCatches = int(newCatches.size());

    if (trips && !newCatches.isEmpty()) {
        QElapsedTimer phaseTimer;
        phaseTimer.start();
        QSet<qint64> seenDays;
        QList<FishingTrip> weatherList;
        for (const Catch &c : std::as_const(newCatches)) {
            const DateTime day = normalizeDate(c.date);
            if (seenDays.contains(day.microsecondsSinceEpoch()))
                continue;
            seenDays.insert(day.microsecondsSinceEpoch());
            // The journal writes are synchronous: let the event loop turn between days.
            QCoro::Task<> turning = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await turning;
            QCoro::Task<FishingTrip> ensuring = trips->ensureTripForDate(c.date, c.latitude, c.longitude);
            const FishingTrip trip = co_await ensuring;
            Log::info(kTag, QStringLiteral("Created trip for ") + logDateText(day));
            if (!trip.temperatureHighCelsius && !trip.temperatureLowCelsius && !trip.weatherCode && !trip.conditions)
                weatherList.append(trip);
        }
        report.trips = int(seenDays.size());
        // The catches and trips are kept before the weather requests wait on the network.
        writes.flush();
        for (qsizetype start = 0; start < weatherList.size(); start += kWeatherBatch) {
            std::vector<QCoro::Task<FishingTrip>> batch;
            for (qsizetype k = start; k < std::min(start + kWeatherBatch, weatherList.size()); ++k)
                batch.push_back(trips->fetchWeatherForTrip(weatherList[k]));
            for (QCoro::Task<FishingTrip> &fetching : batch) {
                const FishingTrip updated = co_await fetching;
                if (updated.temperatureHighCelsius || updated.temperatureLowCelsius || updated.weatherCode ||
                    updated.conditions)
                    ++report.tripsWithWeather;
            }
        }
        Log::info(kTag, QStringLiteral("Trip/weather phase: %1 trips in %2ms").arg(seenDays.size()).arg(phaseTimer.elapsed()));
    }

    writes.commit();
    Log::info(kTag, QStringLiteral("Sync finished in %1ms \u2014 %2 catches, %3 skipped/pending")
                        .arg(runTimer.elapsed())
                        .arg(report.newCatches)
                        .arg(total - report.newCatches));
    if (onProgress)
        onProgress(SyncProgress{total, total, QString()});
    co_return report;
}
