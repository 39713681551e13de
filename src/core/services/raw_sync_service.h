#pragma once
// Folder sync: turns the image files of one folder into catches, pending photos and trips.
// Runs on the UI thread as asynchronous steps; EXIF reads, content checks and copies run on worker
// threads and are awaited, so the event loop keeps turning.

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

class CatchNotifier;
class DatabaseService;
class FishingTripNotifier;
class PendingPhotoNotifier;
class PhotoLibraryService;

struct SyncProgress {
    int total = 0;
    int processed = 0;
    QString currentFile;
    bool operator==(const SyncProgress &) const = default;
};

// What one run did; `skipped` counts photos recognised as already in the library.
struct SyncReport {
    int found = 0;
    int newCatches = 0;
    int pendingPhotos = 0;
    int trips = 0;
    int tripsWithWeather = 0;
    int skipped = 0;
    bool cancelled = false;
};

class RawSyncService {
public:
    inline static const QString kTag = QStringLiteral("RawSyncService");
    static constexpr qint64 kSlowExifMs = 500;
    static constexpr int kWeatherBatch = 5;

    // Receives every progress event; returning false cancels the run at that event.
    using ProgressSink = std::function<bool(const SyncProgress &)>;

    RawSyncService(DatabaseService &db, PhotoLibraryService &library);

    // `catches` is required; without `pending` photos without a position are skipped, without
    // `trips` no trips are made and no weather is fetched. Errors of the library (copy, database)
    // end the run and propagate.
    QCoro::Task<SyncReport> sync(CatchNotifier *catches, QString folder, PendingPhotoNotifier *pending,
                                 FishingTripNotifier *trips, ProgressSink onProgress);

    static QString titleFromFilename(const QString &name);
    // Regular files directly inside `folder` with a .jpg/.jpeg/.png extension, in listing order.
    static QStringList listImageFiles(const QString &folder);

private:
    DatabaseService &m_db;
    PhotoLibraryService &m_library;
};

// Library photos by file size, so a source photo is compared by content only with the library
// files of the same size.
using ContentIndex = QHash<qint64, QStringList>;
