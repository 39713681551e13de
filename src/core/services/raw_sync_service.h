#pragma once
// Folder sync: turns the image files of one folder into catches, pending photos and trips.
// Runs on the UI thread as asynchronous steps; EXIF reads, content checks and copies run on worker
// threads and are awaited, so the event loop keeps turning.

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class CatchNotifier;
class DatabaseService;
class FishingTripNotifier;
class PendingPhotoNotifier;
class PhotoLibraryService;
class ThumbnailWriter;

struct SyncProgress {
    int total = 0;
    int processed = 0;
    QString currentFile;
    bool operator==(const SyncProgress &) const = default;
};

// What one run did. `trips` counts trips this run created, `tripsWithWeather` trips whose weather
// it fetched; `skipped` counts photos recognised as already in the library; `daysWithoutTrip`
// counts days whose trip could not be made (a date in the future, say).
struct SyncReport {
    int found = 0;
    int newCatches = 0;
    int pendingPhotos = 0;
    int trips = 0;
    int tripsWithWeather = 0;
    int skipped = 0;
    int daysWithoutTrip = 0;
    int unreadable = 0; // photos skipped because they could not be read (each logged with why)
    bool cancelled = false;
    bool operator==(const SyncReport &) const = default;
};

// "Imported 4 image files: 2 new catches, 1 pending photos, 2 trips, 2 trips with weather, 0 skipped",
// followed by ", 2 skipped: cannot read" when photos could not be read
QString syncReportSummary(const SyncReport &report);

// The error that ended a run, with the report of what the run had stored by then (as found on disk
// after the error). what() is the original error's text.
class SyncError : public std::runtime_error {
public:
    SyncError(const QString &message, SyncReport report)
        : std::runtime_error(message.toStdString()), m_report(std::move(report)) {}
    const SyncReport &report() const { return m_report; }

private:
    SyncReport m_report;
};

class RawSyncService {
public:
    inline static const QString kTag = QStringLiteral("RawSyncService");
    static constexpr qint64 kSlowExifMs = 500;
    static constexpr int kWeatherBatch = 5;
    // The error of a run refused because another run holds the library's lock (SyncLock).
    inline static const QString kImportRunning = QStringLiteral("Another import is running on this library");

    // Receives every progress event; returning false cancels the run at that event.
    using ProgressSink = std::function<bool(const SyncProgress &)>;

    // EXIF reads that take longer than `slowExif` are logged as slow.
    RawSyncService(DatabaseService &db, PhotoLibraryService &library,
                   std::chrono::milliseconds slowExif = std::chrono::milliseconds(kSlowExifMs));

    // `catches` is required; without `pending` photos without a position are skipped, without
    // `trips` no trips are made and no weather is fetched. Errors of the library (copy, database)
    // end the run and propagate as SyncError; the holders are then reloaded from disk and copies
    // whose records did not reach the disk are removed. A photo that cannot be read (or copied
    // for want of reading it) is skipped and counted in `SyncReport::unreadable`.
    //
    // The run holds the library's lock (<library>/.lock, SyncLock) from start to end; while
    // another run, in this process or another, holds it, the run is refused at once with the
    // SyncError kImportRunning and changes nothing.
    //
    // A photo whose bytes equal a library photo of the journal is not imported again; one whose
    // bytes equal a copy that no record refers to (left by an interrupted run) reuses that copy.
    // The trip phase walks the days of the new catches and of the stored catches recognised in
    // this folder, so a run after an interrupted one completes their trips and weather.
    // With `recursive`, the photos of the folder's whole tree are imported (media::listPhotoFiles).
    QCoro::Task<SyncReport> sync(CatchNotifier *catches, QString folder, PendingPhotoNotifier *pending,
                                 FishingTripNotifier *trips, ProgressSink onProgress, bool recursive = false);

    // Thumbnails of the photos each run adds are queued there (not owned; may be null). A
    // cancelled run drops the thumbnails still queued.
    void setThumbnailWriter(ThumbnailWriter *writer) { m_thumbnails = writer; }

    static QString titleFromFilename(const QString &name);
    // The photos (.jpg, .jpeg, .png, .heic, .heif in any case) directly inside `folder`, in listing
    // order; with `recursive`, those of its sub-folders too (see media::listPhotoFiles).
    static QStringList listImageFiles(const QString &folder, bool recursive = false);

private:
    struct Run;
    QCoro::Task<void> work(std::shared_ptr<Run> run, QString folder, ProgressSink onProgress);
    QCoro::Task<void> recover(std::shared_ptr<Run> run);

    DatabaseService &m_db;
    PhotoLibraryService &m_library;
    std::chrono::milliseconds m_slowExif;
    ThumbnailWriter *m_thumbnails = nullptr;
};
