/*
 * Turns picked photos into catches or pending photos, and hands a picked folder to the sync. For
 * picked photos, `importCatchPhoto` drops those whose bytes the library already holds, reads the
 * EXIF data of the rest and splits them by whether they have a position. Photos without one get a
 * position from the user or are stored as pending; `batchImportPhotos` then groups the others into
 * catches and ensures a trip with weather for each day. The screen may go away during any wait, so
 * `isShown` is asked again after waits. An error in one photo or group is logged and the remaining
 * ones go on.
 */
#include "services/catch_import_service.h"

#include "domain/photo_grouping.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/sync_notifier.h"
#include "services/exif_service.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <vector>

namespace {
// The id has no braces because it also goes to the library as the id of a copied photo, not only
// into records.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString errorWithoutStack(const std::exception &e)
{
    return errorText(e);
}

// Gives no when either file cannot be opened, so a photo that cannot be compared counts as new and
// is imported. The sizes are compared again here because a file may have changed since the caller
// looked it up by size.
bool sameFileBytes(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    // 64 KiB (65536 bytes) at a time, so large photos are never held in memory whole.
    constexpr qint64 kChunk = 1 << 16;
    while (!fa.atEnd()) {
        if (fa.read(kChunk) != fb.read(kChunk))
            return false;
    }
    return true;
}

// The picked files whose bytes equal a photo the journal already refers to (`known`: absolute
// paths of the library's catch and pending photos). Compared by size first, then by content.
// Runs on a worker thread: it reads files only.
QSet<QString> alreadyInLibrary(const QStringList &picked, const QStringList &known)
{
    // Grouping the known files by size means only picked files with an equal-sized candidate are
    // read at all. A known path that is no longer a file is left out.
    QHash<qint64, QStringList> bySize;
    for (const QString &path : known) {
        const QFileInfo info(path);
        if (info.isFile())
            bySize[info.size()].append(path);
    }
    QSet<QString> found;
    for (const QString &source : picked) {
        const QFileInfo info(source);
        // A missing file is looked up as -1, a size no entry can have, so it is never reported as
        // a duplicate and stays in the import.
        const auto it = bySize.constFind(info.exists() ? info.size() : -1);
        if (it == bySize.cend())
            continue;
        for (const QString &candidate : *it) {
            if (sameFileBytes(source, candidate)) {
                found.insert(source);
                break;
            }
        }
    }
    return found;
}

// One filled field is enough, so a trip with a partial weather record is not fetched again.
bool hasWeather(const FishingTrip &t)
{
    return t.temperatureHighCelsius || t.temperatureLowCelsius || t.weatherCode || t.conditions;
}

// Makes one catch per group and reports the result in a single message, which also carries the
// `pendingCount` of the caller. Only the group loop catches errors: one from the trip or weather
// step leaves this coroutine after the catches were added, and the closing message is then not
// shown.
QCoro::Task<bool> batchImportPhotos(ImportScreen *screen, ImportRefs refs, QList<PhotoImportEntry> entries,
                                    int pendingCount)
{
    const QList<PhotoGroup> groups = groupPhotosByProximity(entries);
    QList<Catch> made;
    int photos = 0;
    int failed = 0;
    for (const PhotoGroup &group : groups) {
        try {
            // The first photo supplies the title, date and position of the catch, so a group
            // without a position there cannot become one. The throw lands in the handler below and
            // counts the group as failed.
            if (group.isEmpty() || !group.first().exif)
                throw std::runtime_error("Photo group has no position");
            const PhotoImportEntry &first = group.first();
            Catch c;
            c.id = newId();
            c.title = RawSyncService::titleFromFilename(QFileInfo(first.path).fileName());
            // A photo may have a position but no date; the catch is then dated to the moment of
            // the import.
            c.date = first.exif->dateTime.value_or(DateTime::now());
            c.latitude = first.exif->location.latitude;
            c.longitude = first.exif->location.longitude;
            for (qsizetype k = 0; k < group.size(); ++k) {
                const PhotoImportEntry &entry = group[k];
                // Each photo is filed under its own date where it has one, otherwise under the
                // date of the catch.
                const DateTime photoDate = entry.exif && entry.exif->dateTime ? *entry.exif->dateTime : c.date;
                // The first photo shares the id of the catch and the others get fresh ones, so the
                // copies of one group do not collide.
                QCoro::Task<QString> copying = refs.library->importPhoto(entry.path, photoDate, k == 0 ? c.id : newId());
                c.imagePaths.append(co_await copying);
            }
            QCoro::Task<std::optional<Catch>> adding = refs.catches->addCatch(c);
            co_await adding;
            // Reached only when all copies and the journal entry went through, so `made` and
            // `photos` leave out failed groups entirely.
            made.append(c);
            photos += int(group.size());
        } catch (const std::exception &e) {
            Log::error(catchimport::kTag, QStringLiteral("Failed to import photo group"), e);
            ++failed;
        }
    }
    Log::info(catchimport::kTag, QStringLiteral("Batch imported %1 catches from %2 photos").arg(made.size()).arg(photos));

    // One trip per calendar day: with two catches on 10 May and one on 11 May, `ensureTripForDate`
    // runs twice, and the position for 10 May comes from the first catch of that day.
    QSet<qint64> seenDays;
    QList<FishingTrip> weatherList;
    for (const Catch &c : std::as_const(made)) {
        const qint64 day = normalizeDate(c.date).microsecondsSinceEpoch();
        if (seenDays.contains(day))
            continue;
        seenDays.insert(day);
        QCoro::Task<FishingTrip> ensuring = refs.trips->ensureTripForDate(c.date, c.latitude, c.longitude);
        const FishingTrip trip = co_await ensuring;
        if (!hasWeather(trip))
            weatherList.append(trip);
    }
    // Twelve trips give batches starting at 0, 5 and 10 with 5, 5 and 2 requests.
    for (qsizetype start = 0; start < weatherList.size(); start += catchimport::kWeatherBatch) {
        std::vector<QCoro::Task<FishingTrip>> batch;
        // A QCoro task starts running when it is called, so the requests of a batch overlap; the
        // loop below only waits for them, and the next batch starts after that.
        for (qsizetype k = start; k < std::min(start + catchimport::kWeatherBatch, weatherList.size()); ++k)
            batch.push_back(refs.trips->fetchWeatherForTrip(weatherList[k]));
        for (QCoro::Task<FishingTrip> &fetching : batch)
            co_await fetching;
    }
    // The catches are stored by now, so a closed screen costs only the message and not the result.
    if (screen->isShown())
        screen->showMessage(catchimport::batchMessage(int(made.size()), photos, pendingCount, failed), std::nullopt);
    co_return !made.isEmpty();
}
} // namespace

namespace catchimport {

QString noGpsDialogTitle()
{
    return QStringLiteral("Photos without GPS");
}

// The verb is put together from "ha" and an ending: 1 gives "1 photo has no GPS data." and 3 gives
// "3 photos have no GPS data."
QString noGpsDialogText(int count)
{
    return QStringLiteral("%1 photo%2 ha%3 no GPS data.\n\nPick a location for them, or save as pending?")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"))
        .arg(count == 1 ? QStringLiteral("s") : QStringLiteral("ve"));
}

QString pickerFailedMessage(const QString &error)
{
    return QStringLiteral("Could not open picker: ") + error;
}

QString pendingFailedMessage(const QString &error)
{
    return QStringLiteral("Failed to save pending photo: ") + error;
}

QString pendingOnlyMessage(int pending)
{
    return QStringLiteral("%1 photo%2 saved as pending (no GPS)").arg(pending).arg(pending == 1 ? "" : "s");
}

QString alreadyImportedMessage(int count)
{
    return count == 1 ? QStringLiteral("1 photo is already in the library")
                      : QStringLiteral("%1 photos are already in the library").arg(count);
}

// Parts with a zero count are left out: 3 catches from 7 photos with 2 pending and 1 failed give
// "3 catches saved (7 photos), 2 pending, 1 failed". `failed` counts groups, not photos.
QString batchMessage(int catches, int photos, int pending, int failed)
{
    QString first = QStringLiteral("%1 catch%2 saved").arg(catches).arg(catches == 1 ? "" : "es");
    // A catch holds at least one photo, so equal numbers mean one photo each and the photo count
    // would add nothing.
    if (catches < photos)
        first += QStringLiteral(" (%1 photos)").arg(photos);
    QStringList parts{first};
    if (pending > 0)
        parts << QStringLiteral("%1 pending").arg(pending);
    if (failed > 0)
        parts << QStringLiteral("%1 failed").arg(failed);
    return parts.join(QStringLiteral(", "));
}

} // namespace catchimport

// The order matters: duplicates are dropped before any EXIF is read, and nothing is stored until
// the user has answered about photos without a position. A cancelled picker ends the import
// without a message. Pending photos alone give no, since the result tells only whether a catch was
// made.
QCoro::Task<bool> importCatchPhoto(ImportScreen *screen, ImportRefs refs)
{
    using namespace catchimport;
    std::optional<QStringList> picked;
    try {
        QCoro::Task<std::optional<QStringList>> picking = refs.imagePicker->pickImages();
        picked = co_await picking;
    } catch (const std::exception &e) {
        Log::error(kTag, QStringLiteral("Could not open picker"), e);
        if (screen->isShown())
            screen->showMessage(pickerFailedMessage(errorWithoutStack(e)), kErrorMessageMs);
        co_return false;
    }
    if (!picked || picked->isEmpty())
        co_return false;

    // A photo picked again would make a second catch or pending photo of the same bytes: photos
    // the journal already holds are skipped, as the folder sync skips them.
    QStringList known;
    auto addKnown = [&known, &refs](const QString &relative) {
        try {
            known << refs.library->libraryFilePath(relative);
        } catch (const std::exception &) {
            // A path that does not lie inside the library (or no library yet) is no copy of ours.
        }
    };
    if (refs.library) {
        if (refs.catches)
            for (const Catch &c : refs.catches->catches())
                for (const QString &relative : c.imagePaths)
                    addKnown(relative);
        if (refs.pending)
            for (const PendingPhoto &p : refs.pending->photos())
                addKnown(p.imagePath);
    }
    QSet<QString> skipped;
    if (!known.isEmpty()) {
        // The comparison reads whole files, so it runs on a worker thread. `QtConcurrent::run`
        // copies both lists, which keeps the worker independent of the locals here.
        QFuture<QSet<QString>> checking = QtConcurrent::run(&alreadyInLibrary, *picked, known);
        skipped = co_await checking;
    }
    QStringList fresh;
    for (const QString &path : std::as_const(*picked)) {
        if (skipped.contains(path))
            Log::info(kTag, QStringLiteral("Skipping already imported: ") + QFileInfo(path).fileName());
        else
            fresh << path;
    }
    // The picker gave at least one file, so an empty list here means all of them were duplicates.
    if (fresh.isEmpty()) {
        if (screen->isShown())
            screen->showMessage(alreadyImportedMessage(int(skipped.size())), std::nullopt);
        co_return false;
    }

    // Each photo ends up as an entry whatever happens: with `exif` when a position was found, with
    // only its date when not, and with neither when reading failed. The last two kinds are the
    // unplaced ones below.
    QList<PhotoImportEntry> entries;
    for (const QString &path : std::as_const(fresh)) {
        try {
            QCoro::Task<ExifResult> reading = ExifService::extractAll(path);
            const ExifResult result = co_await reading;
            if (std::optional<ExifData> exif = ExifData::fromResult(result))
                entries.append(PhotoImportEntry{path, exif, std::nullopt});
            else
                entries.append(PhotoImportEntry{path, std::nullopt, result.dateTime});
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("EXIF extraction failed: ") + path, e);
            entries.append(PhotoImportEntry{path, std::nullopt, std::nullopt});
        }
    }
    Log::info(kTag, QStringLiteral("Importing %1 photos").arg(entries.size()));
    QList<PhotoImportEntry> positioned;
    QList<PhotoImportEntry> unplaced;
    for (const PhotoImportEntry &entry : std::as_const(entries))
        (entry.exif ? positioned : unplaced).append(entry);

    // Nothing has been copied or recorded yet, so stopping here leaves the library as it was.
    if (!screen->isShown())
        co_return false;

    if (!unplaced.isEmpty()) {
        QCoro::Task<bool> asking = screen->askPlaceUnplaced(int(unplaced.size()));
        const bool place = co_await asking;
        // The screen may have closed while the question was open, and the location picker needs
        // it.
        if (place && screen->isShown()) {
            QCoro::Task<std::optional<GeoPosition>> locating = screen->pickLocation();
            const std::optional<GeoPosition> position = co_await locating;
            if (position) {
                // All unplaced photos get the one chosen position but keep their own dates, so
                // grouping can still tell them apart by time.
                for (const PhotoImportEntry &entry : std::as_const(unplaced))
                    positioned.append(PhotoImportEntry{entry.path, ExifData{*position, entry.dateTime}, entry.dateTime});
                // Without this the loop below would store the same photos a second time, as
                // pending. When no position was chosen the list stays and they do become pending.
                unplaced.clear();
            }
        }
    }

    int pendingCount = 0;
    for (const PhotoImportEntry &entry : std::as_const(unplaced)) {
        try {
            // The copied file and its record share this id. The file is copied first because the
            // record needs the path the library returns.
            const QString id = newId();
            QCoro::Task<QString> copying = refs.library->importPendingPhoto(entry.path, id);
            const QString relative = co_await copying;
            PendingPhoto photo;
            photo.id = id;
            photo.imagePath = relative;
            photo.date = entry.dateTime;
            QCoro::Task<void> adding = refs.pending->addPendingPhoto(photo);
            co_await adding;
            Log::info(kTag, QStringLiteral("Saved pending photo: ") + entry.path);
            ++pendingCount;
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Failed to save pending photo: ") + entry.path, e);
            if (screen->isShown())
                screen->showMessage(pendingFailedMessage(errorWithoutStack(e)), kErrorMessageMs);
        }
    }

    // `batchImportPhotos` reports the pending photos in its own message, so the pending-only
    // message below is for imports with nothing positioned.
    if (!positioned.isEmpty()) {
        QCoro::Task<bool> importing = batchImportPhotos(screen, refs, positioned, pendingCount);
        co_return co_await importing;
    }
    screen->showMessage(pendingOnlyMessage(pendingCount), std::nullopt);
    co_return false;
}

// Ends quietly when the chooser is cancelled or there is no sync to start.
QCoro::Task<void> importCatchFolder(ImportRefs refs, SubfolderChoice chooseSubfolders)
{
    QCoro::Task<std::optional<QString>> picking = refs.folderPicker->pickFolder();
    const std::optional<QString> folder = co_await picking;
    if (!folder || !refs.sync)
        co_return;
    bool recursive = false;
    if (chooseSubfolders) {
        QCoro::Task<std::optional<bool>> choosing = chooseSubfolders(*folder);
        const std::optional<bool> choice = co_await choosing;
        // No answer is different from "no": it drops the import, while "no" imports just the
        // folder itself.
        if (!choice)
            co_return;
        recursive = *choice;
    }
    // Started, not awaited: the shell follows the sync through its state.
    QCoro::Task<void> running = refs.sync->startSync(refs.catches, *folder, refs.pending, refs.trips, recursive);
    Q_UNUSED(running);
}
