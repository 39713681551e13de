/*
 * Runs folder imports from start to finish over a real database, photo library and file system,
 * with weather served by a local HTTP server or an injected coroutine. Apart from the title table,
 * a test writes JPEGs into a camera folder, builds a Journal on a fresh root, blocks on its run,
 * then compares the database, the in-memory holders, the files on disk, the log and the report.
 * The server and the temporary directory are shared by the tests, so folder names must stay
 * distinct, and recorded requests have to be cleared before they are counted. Failures are
 * provoked through a file standing where a folder belongs or through a SQLite commit hook.
 */
#include <QtTest>

#include "media/thumbnail_writer.h"
#include "photo_fixtures.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/journal_derivations.h"
#include "providers/pending_photo_notifier.h"
#include "providers/sync_notifier.h"
#include "recording_http_server.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "services/weather_service.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QTimer>

#include <sqlite3.h>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

using testsupport::PhotoFixture;
using testsupport::writeJpeg;

namespace {
// Photos meant to fall into one catch are placed here. Where a second place is needed the tests
// use 54.0, -8.0, which is well over 100 km away, so the two can't be grouped.
const double kLat = 53.35;
const double kLon = -6.26;

// One library with its services and holders, as the application wires them.
struct Journal {
    // The slowExif threshold is a parameter so that a test can make each EXIF read count as slow.
    // Other callers keep the service's own limit.
    explicit Journal(const QString &root, const QString &weatherBaseUrl,
                     std::chrono::milliseconds slowExif = std::chrono::milliseconds(RawSyncService::kSlowExifMs))
        : weather(&network, weatherBaseUrl, std::chrono::milliseconds(2000)),
          trips(db, weatherSourceFor(&weather)), catches(db), pending(db), sync(db, library, slowExif), notifier(sync)
    {
        // Waiting here means the database is open once the constructor returns. Tests depend on
        // that when they save a trip or fetch the SQLite handle before the first run.
        blockingWait(db.configure(root));
        library.configure(root);
    }
    // Blocks until the import task has finished, so assertions can follow directly. Handlers
    // connected to stateChanged run during this call, which is how tests cancel or delete things
    // in the middle of an import.
    void run(const QString &folder) { blockingWait(notifier.startSync(&catches, folder, &pending, &trips)); }

    // Members are initialised in declaration order and destroyed in reverse. The network has to
    // come before the weather service that gets its address, the database before the holders and
    // the sync service, and the sync service before the notifier. Reordering these fields would
    // hand out objects that are not constructed yet.
    QNetworkAccessManager network;
    WeatherService weather;
    DatabaseService db;
    PhotoLibraryService library;
    FishingTripNotifier trips;
    CatchNotifier catches;
    PendingPhotoNotifier pending;
    RawSyncService sync;
    SyncNotifier notifier;
};

// Every commit of the journal's connection fails while armed: SQLite turns it into a rollback and
// the COMMIT statement reports an error, as a full disk would.
struct FailingCommits {
    // Needs an open connection, so the Journal must have been constructed first. SQLite keeps one
    // commit hook per connection, and registering another one replaces this one.
    explicit FailingCommits(DatabaseService &db) : handle(db.database()->connection().getHandle())
    {
        sqlite3_commit_hook(handle, &refuse, this);
    }
    // The hook carries a pointer to this object, so it must be removed before the object goes
    // away. That needs the connection to be still open: declare the guard after the Journal, so
    // that it is destroyed first.
    ~FailingCommits() { sqlite3_commit_hook(handle, nullptr, nullptr); }
    // Static because SQLite takes a plain function pointer; self is the pointer given at
    // registration. A non-zero result refuses the commit, zero lets it through.
    static int refuse(void *self) { return static_cast<FailingCommits *>(self)->armed ? 1 : 0; }
    sqlite3 *handle;
    // Read again at each commit, so a test can switch failures on and off during a run without
    // registering the hook again.
    bool armed = false;
};

// Library-relative paths of the files below <root>/Lunkerlog/photos.
QStringList photoFiles(const QString &root)
{
    const QString library = root + "/Lunkerlog";
    QStringList files;
    QDirIterator it(library + "/photos", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(library).relativeFilePath(it.next());
    // The directory iterator promises no order. Sorting here and in referencedPaths lets the two
    // lists be compared directly.
    files.sort();
    return files;
}

// When this list equals photoFiles, the check holds in both directions: no record points to a file
// that is gone, and no file lies in the library without a record. Duplicates are kept, so a file
// claimed by two records also breaks the equality.
QStringList referencedPaths(const QList<Catch> &catches, const QList<PendingPhoto> &pending)
{
    QStringList paths;
    for (const Catch &c : catches)
        paths << c.imagePaths;
    for (const PendingPhoto &p : pending)
        paths << p.imagePath;
    paths.sort();
    return paths;
}

// Code 2 differs from the 3 that the HTTP server answers, so a stored code tells which source a
// trip's weather came from.
std::optional<WeatherData> someWeather()
{
    WeatherData w;
    w.weatherCode = 2;
    w.conditions = QStringLiteral("Partly cloudy");
    return w;
}
} // namespace

// Qt Test calls initTestCase first and then the test slots. A slot whose name ends in _data is not
// a test itself: it supplies the rows for the slot of the same name, which then runs once per row.
class TestFolderSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void titles_data();
    void titles();
    void folderBecomesCatchesPendingPhotosAndTrips();
    void secondSyncAddsNothing();
    void renamedCopyInTheSameFolderIsRecognised();
    void libraryErrorStopsTheRunWithAMessage();
    void secondStartWhileRunningIsDropped();
    void folderWithoutImagesEndsWithoutEvents();
    void weatherInBatchesOfFive();
    void cancelStopsAtTheNextFile();
    void untimedPhotos();
    void percentSignsInFileNames_data();
    void percentSignsInFileNames();
    void disposedStateHolderStopsTheRun();
    void missingLibraryPhotosLoggedOncePerRun();
    void failedCommitReloadsTheHolders_data();
    void failedCommitReloadsTheHolders();
    void failureKeepsTheReport();
    void futureDatedPhotoSkipsOnlyItsDay();
    void laterSyncFetchesMissingWeather();
    void rerunAfterInterruptionCompletesTheLibrary();
    void copiesCutShortAreNeverTakenOver();
    void publishesOncePerCommittedBatch();
    void thumbnailsAreWrittenAndCancelledWithTheRun();

private:
    QString makeSampleFolder(const QString &folder);
    // Requests pile up across tests until clear() is called, so a test that counts them clears the
    // list first.
    testsupport::RecordingHttpServer m_server;
    // Removed with its contents when the test object is destroyed. Until then the folders of
    // earlier tests remain, and reusing a name would mix their photos into a later import.
    QTemporaryDir m_dir;
};

void TestFolderSync::initTestCase()
{
    QVERIFY(m_server.start());
    // The weather code 3 in this body is what folderBecomesCatchesPendingPhotosAndTrips expects to
    // find on both of its trips.
    m_server.reply({200, R"({"temperatureHighCelsius":18.5,"temperatureLowCelsius":9.0,"weatherCode":3})"});
}

// A name that begins with eight digits, an underscore and six digits becomes a date title, and
// whatever follows the stamp is dropped. Other names lose their last extension and have
// underscores turned into spaces. "2024051_064210.jpg" has seven leading digits and
// "PXL_20240518_064210.jpg" a prefix, so both take the second way.
void TestFolderSync::titles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("date stamp") << "20240518_064210.jpg" << "Catch 2024-05-18 06:42";
    QTest::newRow("stamp with tail") << "20240518_064210_HDR.JPG" << "Catch 2024-05-18 06:42";
    QTest::newRow("plain") << "IMG_1234.jpg" << "IMG 1234";
    QTest::newRow("prefix") << "PXL_20240518_064210.jpg" << "PXL 20240518 064210";
    QTest::newRow("two dots") << "my.fish_1.jpeg" << "my.fish 1";
    QTest::newRow("short digits") << "2024051_064210.jpg" << "2024051 064210";
}

void TestFolderSync::titles()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(RawSyncService::titleFromFilename(name), title);
}

// Builds eight files, of which six are images directly in the folder. Three were taken within 50
// seconds and about 11 metres of each other and form one catch; far.jpg makes a second catch on
// the next day; nogps.jpg and broken.jpg end up pending. Expected counts in the tests using this
// folder follow from that: 6 found, 2 catches, 2 pending, 2 trips.
QString TestFolderSync::makeSampleFolder(const QString &folder)
{
    const DateTime t0 = DateTime::local(2024, 5, 18, 6, 42, 10);
    // The file name carries the same moment as the EXIF time, so title and date of the catch can
    // both be checked. The last number selects the picture's pixels; a different one for each file
    // keeps them from being taken for copies of one another.
    writeJpeg(folder + "/20240518_064210.jpg", {kLat, kLon, t0, 1});
    writeJpeg(folder + "/IMG_2.jpg", {kLat, kLon, t0.addSeconds(30), 2});
    // The upper-case .JPEG ending checks that extensions are matched without regard to case.
    writeJpeg(folder + "/IMG_3.JPEG", {kLat + 0.0001, kLon, t0.addSeconds(50), 3});
    writeJpeg(folder + "/far.jpg", {54.0, -8.0, DateTime::local(2024, 5, 19, 10), 4});
    writeJpeg(folder + "/nogps.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 8), 5});
    // A JPEG that ends inside its EXIF segment: the EXIF reader rejects it.
    testsupport::writeFile(folder + "/broken.jpg", QByteArray("\xFF\xD8\xFF\xE1\x10\x00", 6) + QByteArray("Exif\0\0MM", 8));
    testsupport::writeFile(folder + "/notes.txt", "hello");
    // Has the place and time of the first photo. If the import went down into subfolders, the
    // group of three would become four and the file count seven.
    writeJpeg(folder + "/sub/inner.jpg", {kLat, kLon, t0, 6});
    return folder;
}

void TestFolderSync::folderBecomesCatchesPendingPhotosAndTrips()
{
    const QString root = m_dir.filePath("main");
    const QString folder = makeSampleFolder(m_dir.filePath("camera"));
    Journal j(root, m_server.baseUrl());
    // Earlier tests may have left requests in the shared server, and this test expects exactly
    // two.
    m_server.clear();
    LogCapture log;
    QList<SyncProgress> events;
    // Keeps one event for each distinct processed count, since the state may change more than once
    // while the count stays the same. States with a total of 0 are left out because the folder has
    // not been counted at that point.
    connect(&j.notifier, &SyncNotifier::stateChanged, this, [&] {
        const SyncState &s = j.notifier.state();
        if (s.status == SyncStatus::syncing && s.total > 0 && (events.isEmpty() || events.last().processed != s.processed))
            events.append({s.total, s.processed, s.currentFile});
    });
    j.run(folder);

    QCOMPARE(j.notifier.state().status, SyncStatus::done);
    QVERIFY(!j.notifier.state().error);
    // Six files give seven events: counts 0 to 5 are announced as a file begins, with its name,
    // and the closing 6 of 6 has no current file.
    QCOMPARE(events.size(), 7);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(events[i].processed, i);
        QCOMPARE(events[i].total, 6);
        QVERIFY(!events[i].currentFile.isEmpty());
    }
    QCOMPARE(events[6], (SyncProgress{6, 6, QString()}));

    const QList<Catch> stored = blockingWait(j.db.getAllCatches());
    QCOMPARE(stored.size(), 2);
    QCOMPARE(j.catches.catches().size(), 2);
    // The database's order of catches is not assumed; the larger group is picked by its photo
    // count.
    const Catch &three = stored[0].photoCount() == 3 ? stored[0] : stored[1];
    // Title and date both come from the earliest photo of the group, not from IMG_2 or IMG_3.
    QCOMPARE(three.title, QStringLiteral("Catch 2024-05-18 06:42"));
    QCOMPARE(three.date, DateTime::local(2024, 5, 18, 6, 42, 10));
    QVERIFY(three.imagePaths[0].startsWith("photos/2024/05/"));
    for (const QString &p : three.imagePaths)
        QVERIFY(QFileInfo::exists(j.library.resolvePhoto(p)));

    // The photo without a position and the one whose EXIF cannot be read wait as pending photos.
    const QList<PendingPhoto> pending = blockingWait(j.db.getAllPendingPhotos());
    QCOMPARE(pending.size(), 2);
    QCOMPARE(j.pending.photos().size(), 2);
    QVERIFY(log.contains(LogLevel::Warning, "RawSyncService", "Could not read EXIF of broken.jpg, saving as pending"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "No GPS in broken.jpg, saving as pending"));

    // One trip per day, each with the service's weather.
    const QList<FishingTrip> trips = blockingWait(j.db.getAllTrips());
    QCOMPARE(trips.size(), 2);
    for (const FishingTrip &t : trips)
        QCOMPARE(t.weatherCode, std::optional<int>(3));
    // The four positioned photos cover two days, and weather is asked once per day rather than
    // once per photo.
    QCOMPARE(m_server.requests().size(), 2);
    QCOMPARE(j.notifier.lastReport().tripsWithWeather, 2);

    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Starting folder sync: " + folder));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Found 6 image files"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Already imported: 0 paths"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "GPS found in 20240518_064210.jpg: 53.35,-6.26 (group of 3)"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Created trip for 2024-05-18 00:00:00.000"));
    QVERIFY(log.contains(LogLevel::Info, "SyncProvider", "Sync started: " + folder));
    QVERIFY(log.contains(LogLevel::Info, "SyncProvider", "Sync progress: 6/6"));
    QVERIFY(log.contains(LogLevel::Info, "SyncProvider", "Sync complete: 6 files processed"));
    const QStringList lines = log.messages(LogLevel::Info, "RawSyncService");
    // The line ends in a measured duration, so only the fixed beginning can be compared.
    QVERIFY(lines.filter("Trip/weather phase: 2 trips in ").size() == 1);
    const QStringList finished = lines.filter("Sync finished in ");
    QCOMPARE(finished.size(), 1);
    // The 2 and the 4 add up to the six files found. Only two files are pending, so the second
    // figure also covers the photos that joined a catch without starting one.
    QVERIFY(finished[0].endsWith(QString::fromUtf8("ms \u2014 2 catches, 4 skipped/pending")));
}

void TestFolderSync::secondSyncAddsNothing()
{
    const QString root = m_dir.filePath("twice");
    const QString folder = makeSampleFolder(m_dir.filePath("twice-camera"));
    Journal j(root, m_server.baseUrl());
    j.run(folder);
    QCOMPARE(j.catches.catches().size(), 2);

    // Created after the first run so that it holds only the second run's lines.
    LogCapture log;
    m_server.clear();
    j.run(folder);
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 2);
    QCOMPARE(blockingWait(j.db.getAllPendingPhotos()).size(), 2);
    QCOMPARE(blockingWait(j.db.getAllTrips()).size(), 2);
    // Both trips got their weather in the first run, so there is no day left to ask about.
    QCOMPARE(m_server.requests().size(), 0);
    // Counted per file: four photos already in catches and two already pending.
    QCOMPARE(j.notifier.lastReport().skipped, 6);
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Already imported: 6 paths"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Skipping already imported: nogps.jpg"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Skipping already imported: broken.jpg"));
    // Positioned photos are reported once per group, the three-photo group and far.jpg, while
    // pending ones are reported by file name.
    QCOMPARE(log.messages(LogLevel::Info, "RawSyncService").filter("Skipping already imported group").size(), 2);
    // Nothing was copied the second time.
    QCOMPARE(QDir(root + "/Lunkerlog/photos/pending").entryList(QDir::Files).size(), 2);
}

// Checks that a photo is recognised by its content and tags, not by its name. The same content
// twice must be stored once, whether the copy turns up in the same run or in a later one.
void TestFolderSync::renamedCopyInTheSameFolderIsRecognised()
{
    const QString root = m_dir.filePath("renamed");
    const QString folder = m_dir.filePath("renamed-camera");
    writeJpeg(folder + "/solo.jpg", {kLat, kLon, DateTime::local(2024, 6, 1, 9), 11});
    QVERIFY(QFile::copy(folder + "/solo.jpg", folder + "/solo (copy).jpg"));
    writeJpeg(folder + "/lost.jpg", {std::nullopt, std::nullopt, std::nullopt, 12});
    QVERIFY(QFile::copy(folder + "/lost.jpg", folder + "/lost-2.jpg"));
    // Same pixels and tags as solo.jpg except the time: a different photo.
    writeJpeg(folder + "/later.jpg", {kLat, kLon, DateTime::local(2024, 6, 1, 9, 0, 20), 11});

    Journal j(root, m_server.baseUrl());
    j.run(folder);
    const QList<Catch> stored = blockingWait(j.db.getAllCatches());
    QCOMPARE(stored.size(), 1);
    // Of five files, solo.jpg and later.jpg share one catch because they were taken 20 seconds
    // apart at the same place, lost.jpg is pending, and the two renamed copies make up the skipped
    // count of 2.
    QCOMPARE(stored[0].photoCount(), 2);
    QCOMPARE(blockingWait(j.db.getAllPendingPhotos()).size(), 1);
    QCOMPARE(j.notifier.lastReport().skipped, 2);

    // A further copy under yet another name, synced later, is recognised against the library.
    QVERIFY(QFile::copy(folder + "/later.jpg", folder + "/later-again.jpg"));
    // The new name is unknown to the journal, so only a comparison with the photos already stored
    // can keep it from becoming another catch.
    j.run(folder);
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 1);
}

void TestFolderSync::libraryErrorStopsTheRunWithAMessage()
{
    const QString root = m_dir.filePath("broken-library");
    const QString folder = m_dir.filePath("broken-camera");
    writeJpeg(folder + "/a.jpg", {std::nullopt, std::nullopt, std::nullopt, 21});
    // The Journal is built before the obstacle is written, so configuring the library succeeds and
    // the failure comes only when the run has to store a photo.
    Journal j(root, m_server.baseUrl());
    // The photos folder cannot be made: a file stands in its place.
    QVERIFY(testsupport::writeFile(root + "/Lunkerlog/photos", "x"));
    LogCapture log;
    j.run(folder);
    // A failed run ends in the same status as a successful one. What tells them apart is the error
    // flag and the stopped message, and the "Sync complete" line is logged in both cases.
    QCOMPARE(j.notifier.state().status, SyncStatus::done);
    QVERIFY(j.notifier.state().error);
    QVERIFY(j.notifier.stoppedMessage().startsWith("Import stopped: "));
    QVERIFY(log.contains(LogLevel::Error, "SyncProvider", "Sync failed"));
    QVERIFY(log.contains(LogLevel::Info, "SyncProvider", "Sync complete: 1 files processed"));
    QVERIFY(j.pending.photos().isEmpty());

    // The next run starts clean.
    QFile::remove(root + "/Lunkerlog/photos");
    // Nothing was recorded for a.jpg, so it is not skipped as already imported, and starting again
    // has to clear the error left by the first run.
    j.run(folder);
    QVERIFY(!j.notifier.state().error);
    QCOMPARE(j.pending.photos().size(), 1);
}

void TestFolderSync::secondStartWhileRunningIsDropped()
{
    const QString root = m_dir.filePath("dropped");
    const QString folder = m_dir.filePath("dropped-camera");
    for (int i = 0; i < 3; ++i)
        writeJpeg(folder + QStringLiteral("/p%1.jpg").arg(i), {kLat, kLon, DateTime::local(2024, 7, 1, 9, i), 30 + i});
    Journal j(root, m_server.baseUrl());
    LogCapture log;
    // A QCoro task starts running as soon as it is called and continues to its first suspension.
    // The first import is therefore already marked as running when the second call is made, even
    // though neither task has been awaited.
    QCoro::Task<void> first = j.notifier.startSync(&j.catches, folder, &j.pending, &j.trips);
    QCoro::Task<void> second = j.notifier.startSync(&j.catches, folder, &j.pending, &j.trips);
    // The dropped call is awaited first to show that its task completes by itself. The first task
    // is then awaited so that no import is still running when the Journal is destroyed.
    blockingWait(std::move(second));
    blockingWait(std::move(first));
    QCOMPARE(log.messages(LogLevel::Info, "SyncProvider").filter("Sync started: ").size(), 1);
    // Three photos taken a minute apart at one place form a single catch; a second import running
    // alongside could have added another.
    QCOMPARE(j.catches.catches().size(), 1);
}

void TestFolderSync::cancelStopsAtTheNextFile()
{
    const QString root = m_dir.filePath("cancel");
    const QString folder = m_dir.filePath("cancel-camera");
    for (int i = 0; i < 4; ++i)
        writeJpeg(folder + QStringLiteral("/c%1.jpg").arg(i), {kLat, kLon, DateTime::local(2024, 8, 1, 9, i), 40 + i});
    Journal j(root, m_server.baseUrl());
    // The count reaches 1 when the first file is finished and the second is announced, so the
    // cancel request arrives while the run is between files.
    connect(&j.notifier, &SyncNotifier::stateChanged, this, [&] {
        if (j.notifier.state().processed == 1)
            j.notifier.cancel();
    });
    j.run(folder);
    QCOMPARE(j.notifier.state().status, SyncStatus::done);
    QCOMPARE(j.notifier.state().processed, 1);
    QVERIFY(j.notifier.lastReport().cancelled);
    // The first photo had a position and was read, yet a run cancelled at this stage stores no
    // catch for it.
    QVERIFY(j.catches.catches().isEmpty());
}

void TestFolderSync::folderWithoutImagesEndsWithoutEvents()
{
    const QString folder = m_dir.filePath("no-images");
    testsupport::writeFile(folder + "/notes.txt", "x");
    writeJpeg(folder + "/sub/deeper.jpg", {kLat, kLon, DateTime::local(2024, 7, 1, 9), 50});
    Journal j(m_dir.filePath("no-images-root"), m_server.baseUrl());
    // An existing folder without direct images and a folder that does not exist must behave alike:
    // a short run with a total of 0 and no error.
    for (const QString &path : {folder, m_dir.filePath("missing")}) {
        LogCapture log;
        // A fresh spy for each pass, so the count of 2 belongs to this run alone.
        QSignalSpy changes(&j.notifier, &SyncNotifier::stateChanged);
        j.run(path);
        QCOMPARE(changes.count(), 2); // syncing, then done
        QCOMPARE(j.notifier.state().status, SyncStatus::done);
        QCOMPARE(j.notifier.state().total, 0);
        QVERIFY(log.messages(LogLevel::Info, "RawSyncService").filter("Found ").isEmpty());
        QVERIFY(log.contains(LogLevel::Info, "SyncProvider", "Sync complete: 0 files processed"));
    }
    QVERIFY(j.catches.catches().isEmpty());
}

void TestFolderSync::weatherInBatchesOfFive()
{
    const QString folder = m_dir.filePath("twelve-days");
    // Photos on 1 to 13 September, one per day, so 13 catches need 13 trips.
    for (int d = 0; d < 13; ++d)
        writeJpeg(folder + QStringLiteral("/day%1.jpg").arg(d), {kLat, kLon, DateTime::local(2024, 9, 1 + d, 8), 60 + d});
    Journal j(m_dir.filePath("twelve-root"), m_server.baseUrl());
    // The 13th day already has weather: it gets no request.
    FishingTrip known;
    // Trips are matched by local midnight, so this one is found for the photo taken at 8 o'clock
    // on the same day. Setting the conditions text without a weather code is enough for the day to
    // count as having weather.
    known.date = DateTime::local(2024, 9, 13);
    known.conditions = QStringLiteral("Clear sky");
    blockingWait(j.db.saveTrip(known));

    int inFlight = 0;
    QList<int> startedWith; // requests in flight when each one starts, itself included
    QList<DateTime> asked;
    // The captured variables belong to the lambda object and the test's stack, not to the
    // coroutine frame. Both outlive the suspended requests because run() does not return before
    // the import has ended. An empty result means there is no weather and is not an error.
    j.trips.setWeatherSource([&](DateTime date, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        // Counted before the first suspension, so the value is the number of requests open at the
        // moment this one begins.
        startedWith << ++inFlight;
        asked << date;
        QTimer timer;
        timer.setSingleShot(true);
        // Keeps each request open long enough for the others of its batch to start. A source that
        // answered at once would show 1 every time and prove nothing.
        timer.start(30);
        co_await timer;
        --inFlight;
        co_return std::nullopt;
    });
    LogCapture log;
    j.run(folder);
    QCOMPARE(asked.size(), 12);
    // Twelve requests run as 5, 5 and 2. The fall back to 1 shows that a batch starts only after
    // the whole previous one has finished; a sliding window would stay near 5.
    QCOMPARE(startedWith, (QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
    QCOMPARE(asked.first(), DateTime::local(2024, 9, 1));
    QVERIFY(!asked.contains(DateTime::local(2024, 9, 13)));
    QCOMPARE(log.messages(LogLevel::Info, "RawSyncService").filter("Trip/weather phase: 13 trips in ").size(), 1);
    QCOMPARE(j.notifier.lastReport().tripsWithWeather, 0);
}

void TestFolderSync::untimedPhotos()
{
    const QString folder = m_dir.filePath("untimed");
    writeJpeg(folder + "/placed.jpg", {kLat, kLon, std::nullopt, 70});
    writeJpeg(folder + "/lost.jpg", {std::nullopt, std::nullopt, std::nullopt, 71});
    Journal j(m_dir.filePath("untimed-root"), m_server.baseUrl());
    // The times before and after the run bracket the date the import has to make up for a photo
    // without one.
    const DateTime before = DateTime::now();
    j.run(folder);
    const DateTime after = DateTime::now();

    // A positioned photo without a time becomes a catch dated at the sync, filed under that month.
    QCOMPARE(j.catches.catches().size(), 1);
    const Catch &c = j.catches.catches().first();
    QVERIFY(!c.date.isBefore(before.addSeconds(-1)) && !after.addSeconds(1).isBefore(c.date));
    // The month is padded to two digits, so May 2024 gives "photos/2024/05/".
    const QString month = QStringLiteral("photos/%1/%2/").arg(c.date.year()).arg(c.date.month(), 2, 10, QLatin1Char('0'));
    QVERIFY2(c.imagePaths.first().startsWith(month), qPrintable(c.imagePaths.first()));
    // A pending photo without a time has no date.
    QCOMPARE(j.pending.photos().size(), 1);
    QVERIFY(!j.pending.photos().first().date);
    // The holder and the database are both checked, so a date filled in only while saving would be
    // noticed.
    QVERIFY(!blockingWait(j.db.getAllPendingPhotos()).first().date);
}

// These names look like QString::arg() markers. If a log line were built by chained arg() calls, a
// name inserted first would be searched for markers by the next call, and "%1.jpg" would turn into
// some other text.
void TestFolderSync::percentSignsInFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("placeholder") << "%1.jpg";
    QTest::newRow("two placeholders") << "a%2b%1.jpg";
    QTest::newRow("placeholder with digits") << "100%99.jpg";
}

void TestFolderSync::percentSignsInFileNames()
{
    QFETCH(QString, name);
    // Rows share the temporary directory, so the row's tag goes into the folder name to keep their
    // imports apart.
    const QString folder = m_dir.filePath("percent-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    writeJpeg(folder + "/" + name, {kLat, kLon, DateTime::local(2024, 5, 18, 7), 80});
    // Every read counts as slow, so its warning line is written.
    Journal j(folder + "-root", m_server.baseUrl(), std::chrono::milliseconds(-1));
    LogCapture log;
    j.run(folder);
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Processing: " + name));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "GPS found in " + name + ": 53.35,-6.26 (group of 1)"));
    const QStringList slow = log.messages(LogLevel::Warning, "RawSyncService").filter("Slow EXIF extraction: ");
    QCOMPARE(slow.size(), 1);
    // The name is escaped because its dot would otherwise match any character. The anchors make
    // sure that nothing was inserted into the name or added after the duration.
    QVERIFY2(QRegularExpression("^Slow EXIF extraction: " + QRegularExpression::escape(name) + " took \\d+ms$")
                 .match(slow.first())
                 .hasMatch(),
             qPrintable(slow.first()));
    // These names have neither a date stamp nor an underscore, so the title is the bare name,
    // percent signs included.
    QCOMPARE(j.catches.catches().first().title, QFileInfo(name).completeBaseName());
}

void TestFolderSync::disposedStateHolderStopsTheRun()
{
    const QString folder = m_dir.filePath("disposed");
    for (int i = 0; i < 4; ++i)
        writeJpeg(folder + QStringLiteral("/d%1.jpg").arg(i), {kLat, kLon, DateTime::local(2024, 8, 1 + i, 9), 90 + i});
    Journal j(m_dir.filePath("disposed-root"), m_server.baseUrl());
    // A separate notifier on the heap, since the Journal's own one is a member and can't be
    // deleted. Both use the same sync service.
    auto *notifier = new SyncNotifier(j.sync);
    QPointer<SyncNotifier> guard(notifier);
    // Disposed while the second file is being processed (a deferred delete would need the event
    // loop to turn between two files, which a fast EXIF read does not guarantee).
    connect(notifier, &SyncNotifier::stateChanged, notifier, [notifier] {
        if (notifier->state().processed == 1)
            delete notifier;
    });
    LogCapture log;
    // The task belongs to this call and not to the notifier, so it can still be awaited after the
    // deletion and must finish normally.
    blockingWait(notifier->startSync(&j.catches, folder, &j.pending, &j.trips));
    QVERIFY(!guard);
    // The run stopped at the next file and left the state alone.
    QVERIFY(j.catches.catches().isEmpty());
    QVERIFY(log.messages(LogLevel::Info, "SyncProvider").filter("Sync progress: 2/4").isEmpty());
    QVERIFY(log.messages(LogLevel::Info, "SyncProvider").filter("Sync complete: ").isEmpty());
}

void TestFolderSync::missingLibraryPhotosLoggedOncePerRun()
{
    const QString root = m_dir.filePath("missing-root");
    const QString folder = m_dir.filePath("missing-camera");
    writeJpeg(folder + "/a.jpg", {kLat, kLon, DateTime::local(2024, 5, 1, 9), 100});
    writeJpeg(folder + "/b.jpg", {kLat, kLon, DateTime::local(2024, 5, 2, 9), 101});
    writeJpeg(folder + "/c.jpg", {std::nullopt, std::nullopt, std::nullopt, 102});
    Journal j(root, m_server.baseUrl());
    j.run(folder);
    // In the sorted list "photos/2024/..." comes before "photos/pending/...", so the first two
    // entries are the catch photos and the third is the pending one.
    const QStringList files = photoFiles(root);
    QCOMPARE(files.size(), 3);
    QVERIFY(QFile::remove(root + "/Lunkerlog/" + files[0]));
    QVERIFY(QFile::remove(root + "/Lunkerlog/" + files[1]));

    // The second run imports an unrelated folder, which shows that missing files are looked for
    // across the whole journal and not just among the photos being imported.
    const QString other = m_dir.filePath("missing-other");
    writeJpeg(other + "/z.jpg", {kLat, kLon, DateTime::local(2024, 6, 1, 9), 103});
    LogCapture log;
    j.run(other);
    const QStringList warnings = log.messages(LogLevel::Warning, "PhotoLibrary");
    // Two missing files must give one line that states their number and names the first.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith("Resolved file does not exist: 2 photos of the journal (first: photos/"),
             qPrintable(warnings[0]));
}

void TestFolderSync::failedCommitReloadsTheHolders_data()
{
    QTest::addColumn<bool>("failFromTheStart");
    QTest::newRow("nothing committed") << true;
    QTest::newRow("weather not committed") << false;
}

// Fails a commit at one of two points: from the very first one, or only when the weather is saved,
// after catches and trips are already on disk. In both cases the holders must fall back to what
// was really stored, and a later run must fill in the rest.
void TestFolderSync::failedCommitReloadsTheHolders()
{
    QFETCH(bool, failFromTheStart);
    const QString root = m_dir.filePath(failFromTheStart ? "commit-a" : "commit-b");
    const QString folder = root + "-camera";
    writeJpeg(folder + "/a.jpg", {kLat, kLon, DateTime::local(2024, 5, 18, 7), 110});
    writeJpeg(folder + "/b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 19, 7), 111});
    writeJpeg(folder + "/c.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 8), 112});
    Journal j(root, m_server.baseUrl());
    FailingCommits commits(j.db);
    commits.armed = failFromTheStart;
    bool armOnWeather = !failFromTheStart;
    j.trips.setWeatherSource([&](DateTime, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        // The flag limits this to the first request. Otherwise the repeat run at the end would arm
        // the failure again through its own weather requests.
        if (armOnWeather) {
            commits.armed = true; // the catches and trips were committed before the first request
            armOnWeather = false;
        }
        co_return someWeather();
    });
    LogCapture log;
    j.run(folder);

    QVERIFY(j.notifier.state().error);
    QVERIFY2(j.notifier.stoppedMessage().startsWith("Import stopped: Could not save the journal: "),
             qPrintable(j.notifier.stoppedMessage()));
    QVERIFY(log.contains(LogLevel::Error, "SyncProvider", "Sync failed"));
    commits.armed = false;

    // The holders show what is on disk, and no copy is left without its record.
    const QList<Catch> storedCatches = blockingWait(j.db.getAllCatches());
    const QList<PendingPhoto> storedPending = blockingWait(j.db.getAllPendingPhotos());
    const QList<FishingTrip> storedTrips = blockingWait(j.db.getAllTrips());
    QCOMPARE(j.catches.catches(), storedCatches);
    QCOMPARE(j.pending.photos(), storedPending);
    QCOMPARE(j.trips.trips(), storedTrips);
    // In the first row both lists are empty, so the photos copied before the failed commit have to
    // be removed again. In the second row the copies stay because their records were committed.
    QCOMPARE(photoFiles(root), referencedPaths(storedCatches, storedPending));
    const SyncReport &report = j.notifier.lastReport();
    // The number of files found survives the failure, while the figures checked below count only
    // what was committed.
    QCOMPARE(report.found, 3);
    QCOMPARE(report.tripsWithWeather, 0);
    if (failFromTheStart) {
        QVERIFY(storedCatches.isEmpty());
        QVERIFY(storedPending.isEmpty());
        QVERIFY(storedTrips.isEmpty());
        QCOMPARE(report.newCatches, 0);
        QCOMPARE(report.pendingPhotos, 0);
    } else {
        QCOMPARE(storedCatches.size(), 2);
        QCOMPARE(storedTrips.size(), 2);
        // Trips without weather are what lets the next run ask for it again.
        for (const FishingTrip &t : storedTrips)
            QVERIFY(!t.weatherCode);
        QCOMPARE(report.newCatches, 2);
        QCOMPARE(report.pendingPhotos, 1);
        QCOMPARE(report.trips, 2);
    }

    // The next run completes the library.
    j.run(folder);
    QVERIFY(!j.notifier.state().error);
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 2);
    QCOMPARE(blockingWait(j.db.getAllPendingPhotos()).size(), 1);
    const QList<FishingTrip> trips = blockingWait(j.db.getAllTrips());
    QCOMPARE(trips.size(), 2);
    for (const FishingTrip &t : trips)
        QCOMPARE(t.weatherCode, std::optional<int>(2));
    QCOMPARE(photoFiles(root), referencedPaths(blockingWait(j.db.getAllCatches()), blockingWait(j.db.getAllPendingPhotos())));
}

// A failure halfway must not wipe the figures for what was already stored: the pending photo is
// kept and counted even though the catch could not be made.
void TestFolderSync::failureKeepsTheReport()
{
    const QString root = m_dir.filePath("partial");
    const QString folder = m_dir.filePath("partial-camera");
    writeJpeg(folder + "/lost.jpg", {std::nullopt, std::nullopt, std::nullopt, 120});
    writeJpeg(folder + "/fish.jpg", {kLat, kLon, DateTime::local(2024, 5, 18, 7), 121});
    Journal j(root, m_server.baseUrl());
    // Catch photos of 2024 cannot be copied: a file stands where their folder belongs.
    QVERIFY(testsupport::writeFile(root + "/Lunkerlog/photos/2024", "x"));
    j.run(folder);
    QVERIFY(j.notifier.state().error);
    QCOMPARE(j.notifier.lastReport().pendingPhotos, 1);
    // The report travels with the state as well, so a listener gets the same figures as a caller
    // of lastReport().
    QCOMPARE(j.notifier.state().report, std::optional<SyncReport>(j.notifier.lastReport()));
    QCOMPARE(j.notifier.reportText(), QStringLiteral("Imported 2 image files: 0 new catches, 1 pending photos, 0 trips, "
                                                     "0 trips with weather, 0 skipped"));
    QCOMPARE(j.pending.photos().size(), 1);
    // The first entry is the obstacle file itself. Beside it only the pending copy may exist, so
    // nothing of fish.jpg was left behind.
    QCOMPARE(photoFiles(root), QStringList({"photos/2024", j.pending.photos().first().imagePath}));
}

void TestFolderSync::futureDatedPhotoSkipsOnlyItsDay()
{
    const QString root = m_dir.filePath("future");
    const QString folder = m_dir.filePath("future-camera");
    writeJpeg(folder + "/a.jpg", {kLat, kLon, DateTime::local(2024, 5, 18, 7), 130});
    // This date has to lie after the day on which the test runs, since the trip is refused only
    // for a day in the future.
    writeJpeg(folder + "/clock.jpg", {kLat, kLon, DateTime::local(2031, 3, 1, 12), 131});
    writeJpeg(folder + "/b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 7), 132});
    Journal j(root, m_server.baseUrl());
    j.trips.setWeatherSource([](DateTime, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        co_return someWeather();
    });
    LogCapture log;
    j.run(folder);

    QVERIFY(!j.notifier.state().error);
    // The photo still becomes a catch; it is only the trip for its day that is left out.
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 3);
    const QList<FishingTrip> trips = blockingWait(j.db.getAllTrips());
    QCOMPARE(trips.size(), 2);
    for (const FishingTrip &t : trips) {
        QVERIFY(t.date.year() == 2024);
        QCOMPARE(t.weatherCode, std::optional<int>(2));
    }
    // Counts warnings from every log category, so the skipped day must not set off a second
    // warning elsewhere, for instance from the weather step.
    QCOMPARE(log.lines().filter(QRegularExpression("^warning ")).size(), 1);
    QVERIFY2(log.messages(LogLevel::Warning, "RawSyncService")
                 .value(0)
                 .startsWith("Skipping trip for 2031-03-01 00:00:00.000: Trip date must not be in the future, got "),
             qPrintable(log.lines().join('\n')));
    QCOMPARE(j.notifier.lastReport().daysWithoutTrip, 1);
    QCOMPARE(j.notifier.lastReport().tripsWithWeather, 2);
    // Its catch shows under a placeholder trip.
    const QList<TripWithCatches> list = tripListProvider(j.trips.trips(), j.catches.catches());
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.first().trip.date, DateTime::local(2031, 3, 1));
    QVERIFY(list.first().trip.id.isEmpty());
}

// The second run finds no new photos, yet must still ask for the weather of days that got none the
// first time.
void TestFolderSync::laterSyncFetchesMissingWeather()
{
    const QString root = m_dir.filePath("weather-later");
    const QString folder = m_dir.filePath("weather-later-camera");
    writeJpeg(folder + "/a.jpg", {kLat, kLon, DateTime::local(2024, 5, 18, 7), 140});
    writeJpeg(folder + "/b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 7), 141});
    Journal j(root, m_server.baseUrl());
    QList<DateTime> asked;
    bool serviceUp = false;
    j.trips.setWeatherSource([&](DateTime date, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        asked << date;
        // The first run gets weather for the second day only.
        if (serviceUp || date == DateTime::local(2024, 5, 20))
            co_return someWeather();
        co_return std::nullopt;
    });
    j.run(folder);
    QCOMPARE(asked.size(), 2);

    asked.clear();
    serviceUp = true;
    j.run(folder);
    QVERIFY(!j.notifier.state().error);
    QCOMPARE(asked, QList<DateTime>{DateTime::local(2024, 5, 18)}); // the day with weather is left alone
    QCOMPARE(j.notifier.lastReport().newCatches, 0);
    // Counts trips created by this run, so adding weather to an existing trip does not raise it.
    QCOMPARE(j.notifier.lastReport().trips, 0);
    QCOMPARE(j.notifier.lastReport().tripsWithWeather, 1);
    const QList<FishingTrip> trips = blockingWait(j.db.getAllTrips());
    QCOMPARE(trips.size(), 2);
    for (const FishingTrip &t : trips)
        QCOMPARE(t.weatherCode, std::optional<int>(2));
}

void TestFolderSync::rerunAfterInterruptionCompletesTheLibrary()
{
    const QString root = m_dir.filePath("rerun");
    const QString folder = m_dir.filePath("rerun-camera");
    const DateTime t0 = DateTime::local(2024, 5, 18, 7);
    writeJpeg(folder + "/a1.jpg", {kLat, kLon, t0, 150});
    writeJpeg(folder + "/a2.jpg", {kLat, kLon, t0.addSeconds(20), 151});
    writeJpeg(folder + "/b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 7), 152});
    writeJpeg(folder + "/c.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 9), 153});
    Journal j(root, m_server.baseUrl());
    j.trips.setWeatherSource([](DateTime, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        co_return someWeather();
    });
    j.run(folder);
    const QStringList files = photoFiles(root);
    QCOMPARE(files.size(), 4);
    const QList<Catch> clean = blockingWait(j.db.getAllCatches());

    // What a crash leaves: the copies, but not every record (here: no trips, one catch and the
    // pending photo lost).
    const Catch &lost = clean[0].photoCount() == 2 ? clean[0] : clean[1];
    blockingWait(j.db.deleteCatch(lost.id));
    for (const FishingTrip &t : blockingWait(j.db.getAllTrips()))
        blockingWait(j.db.deleteTrip(t.id));
    blockingWait(j.db.deletePendingPhoto(blockingWait(j.db.getAllPendingPhotos()).first().id));
    // The deletions above went straight to the database, so the holders still list the removed
    // records. Reloading puts them in the state of a fresh start, which the rerun builds on.
    blockingWait(j.catches.loadCatches());
    blockingWait(j.trips.loadTrips());
    blockingWait(j.pending.loadPendingPhotos());

    LogCapture log;
    j.run(folder);
    QVERIFY(!j.notifier.state().error);
    // The copies are taken over instead of copied again; every day gets its trip and weather.
    QCOMPARE(photoFiles(root), files);
    const QList<Catch> catches = blockingWait(j.db.getAllCatches());
    QCOMPARE(catches.size(), 2);
    QStringList paths;
    for (const Catch &c : catches)
        paths << c.imagePaths;
    QVERIFY(paths.contains(lost.imagePaths[0]) && paths.contains(lost.imagePaths[1]));
    QCOMPARE(blockingWait(j.db.getAllPendingPhotos()).size(), 1);
    const QList<FishingTrip> trips = blockingWait(j.db.getAllTrips());
    QCOMPARE(trips.size(), 2);
    for (const FishingTrip &t : trips) {
        QCOMPARE(t.weatherCode, std::optional<int>(2));
        // Each trip sits where the first catch of its day was taken.
        QCOMPARE(t.latitude, t.date == DateTime::local(2024, 5, 18) ? kLat : 54.0);
    }
    QCOMPARE(j.notifier.lastReport().newCatches, 1);
    // Both trips are new, including the one for the day whose catch was never lost. Trips
    // therefore come from all catches in the journal and not just from those added by this run.
    QCOMPARE(j.notifier.lastReport().trips, 2);
}

void TestFolderSync::copiesCutShortAreNeverTakenOver()
{
    const QString root = m_dir.filePath("partial-copies");
    const QString folder = m_dir.filePath("partial-copies-camera");
    writeJpeg(folder + "/a.jpg", {kLat, kLon, DateTime::local(2024, 5, 18, 7), 160});
    // A crash in the middle of a copy leaves "<name>.part": an old one is removed, a recent one
    // (a copy still running in another process) is left alone; neither is taken for a photo.
    const QString stale = root + "/Lunkerlog/photos/2024/05/old.jpg.part";
    const QString recent = root + "/Lunkerlog/photos/2024/05/new.jpg.part";
    QVERIFY(QDir().mkpath(QFileInfo(stale).path()));
    // Both leftovers hold the full content of a.jpg, so a search by content alone would accept
    // either as the stored copy. Only the ".part" ending rules them out.
    QVERIFY(QFile::copy(folder + "/a.jpg", stale));
    QVERIFY(QFile::copy(folder + "/a.jpg", recent));
    {
        // The modification time can be set only through an open file, and the surrounding block
        // closes it before the import looks at it. One day back counts as old, while the other
        // leftover keeps its time of a moment ago.
        QFile f(stale);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }
    Journal j(root, m_server.baseUrl());
    j.run(folder);
    QCOMPARE(j.catches.catches().size(), 1);
    QVERIFY(!j.catches.catches().first().imagePaths.first().endsWith(".part"));
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(recent));
}

// The holders tell their watchers once per commit of the run's writes, not once per record; the
// lists they publish are then what the journal holds.
void TestFolderSync::publishesOncePerCommittedBatch()
{
    const QString folder = m_dir.filePath("batch-camera");
    // Steps of 0.1 degrees are about 11 km, so no two photos group and 24 catches result. The days
    // cycle through i % 3, giving three trips, and the hour grows from 6 to 13.
    for (int i = 0; i < 24; ++i)
        writeJpeg(folder + QStringLiteral("/b%1.jpg").arg(i),
                  {kLat + i * 0.1, kLon, DateTime::local(2024, 6, 1 + i % 3, 6 + i / 3), 100 + i});
    for (int i = 0; i < 3; ++i)
        writeJpeg(folder + QStringLiteral("/p%1.jpg").arg(i), {std::nullopt, std::nullopt, std::nullopt, 200 + i});
    Journal j(m_dir.filePath("batch"), m_server.baseUrl());
    int commits = 0;
    // Supplies the yardstick for the signal counts. How many commits a run makes is not fixed
    // here, only that the holders don't signal more often than the commits allow.
    j.db.onBatchCommitted(this, [&] { ++commits; });
    QSignalSpy catches(&j.catches, &JournalHolder::changed);
    QSignalSpy trips(&j.trips, &JournalHolder::changed);
    QSignalSpy pending(&j.pending, &JournalHolder::changed);
    QList<qsizetype> published;
    // Records the list's size at the moment of the signal, so a signal sent before the list is
    // complete would show as a last entry below 24.
    connect(&j.catches, &JournalHolder::changed, this, [&] { published.append(j.catches.catches().size()); });
    j.run(folder);

    QCOMPARE(j.catches.catches().size(), 24);
    QVERIFY(commits >= 1);
    // An upper limit rather than equality, because a commit need not touch each holder. One signal
    // per record would mean 24 for the catches.
    QVERIFY2(catches.size() >= 1 && catches.size() <= commits, qPrintable(QString("%1 for %2").arg(catches.size()).arg(commits)));
    QVERIFY(pending.size() >= 1 && pending.size() <= commits);
    // The trips are made and then given their weather: still once per commit, not per trip.
    QVERIFY(trips.size() >= 1 && trips.size() <= commits + 3);
    QCOMPARE(published.last(), 24);
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 24);
    QCOMPARE(j.pending.photos().size(), 3);

    // Outside a run a change is told at once.
    Catch edited = j.catches.catches().first();
    edited.title = QStringLiteral("Edited");
    // Taken after the run, so the check covers the edit alone: exactly one more signal.
    const qsizetype before = catches.size();
    blockingWait(j.catches.updateCatch(edited));
    QCOMPARE(catches.size(), before + 1);
}

// Every photo an import adds gets its normal and large thumbnails in the background; a cancelled
// import drops the thumbnails still queued and leaves no half-written file.
void TestFolderSync::thumbnailsAreWrittenAndCancelledWithTheRun()
{
    QTemporaryDir cacheDir;
    const ThumbnailCache cache(cacheDir.filePath("thumbnails"));
    const QString folder = m_dir.filePath("thumb-camera");
    // Photos lie a whole degree and an hour apart, so each becomes a catch of its own.
    for (int i = 0; i < 4; ++i)
        writeJpeg(folder + QStringLiteral("/t%1.jpg").arg(i),
                  {kLat + i, kLon, DateTime::local(2024, 7, 1, 6 + i), 300 + i, QSize(640, 480)});
    // Stands upright, so its longer side is the height; the check below takes the larger side for
    // that reason.
    writeJpeg(folder + QStringLiteral("/t-pending.jpg"), {std::nullopt, std::nullopt, std::nullopt, 310, QSize(480, 640)});
    {
        Journal j(m_dir.filePath("thumbs"), m_server.baseUrl());
        ThumbnailWriter writer(cache);
        j.sync.setThumbnailWriter(&writer);
        j.run(folder);
        // run() returns when the import is done, while thumbnails may still be in the making.
        // Without this wait the counts and files below would depend on timing.
        QVERIFY(writer.waitForDone(20000));
        // Counts photos and not image files: each of the five gets one file per flavour.
        QCOMPARE(writer.written(), 5);
        QStringList photos;
        for (const Catch &c : j.catches.catches())
            for (const QString &p : c.imagePaths)
                photos.append(j.library.libraryFilePath(p));
        photos.append(j.library.libraryFilePath(j.pending.photos().first().imagePath));
        QCOMPARE(photos.size(), 5);
        for (const QString &photo : std::as_const(photos)) {
            for (int flavour : ThumbnailWriter::importFlavours()) {
                // A missing or damaged file loads as a null image with width and height 0, which
                // fails the size comparison.
                const QImage thumb(cache.thumbnailPath(photo, flavour));
                QCOMPARE(std::max(thumb.width(), thumb.height()), ThumbnailCache::kFlavours[flavour].size);
            }
        }
    }

    QTemporaryDir cancelCache;
    const ThumbnailCache cancelled(cancelCache.filePath("thumbnails"));
    const QString many = m_dir.filePath("thumb-many");
    // Larger pictures take longer to scale, which makes it likely that thumbnails are still queued
    // when the cancel comes.
    for (int i = 0; i < 12; ++i)
        writeJpeg(many + QStringLiteral("/u%1.jpg").arg(i), {std::nullopt, std::nullopt, std::nullopt, 400 + i, QSize(1600, 1200)});
    Journal j(m_dir.filePath("thumbs-cancel"), m_server.baseUrl());
    ThumbnailWriter writer(cancelled, 1);
    j.sync.setThumbnailWriter(&writer);
    connect(&j.notifier, &SyncNotifier::stateChanged, this, [&] {
        // Eight files are finished at this point, so at least eight pending photos are stored, and
        // the remaining files must not all follow.
        if (j.notifier.state().processed == 8)
            j.notifier.cancel();
    });
    j.run(many);
    QVERIFY(j.notifier.lastReport().cancelled);
    QVERIFY(writer.waitForDone(20000));
    QCOMPARE(writer.pending(), 0);
    // Each pending photo stored before the cancel was queued once.
    QVERIFY(j.pending.photos().size() >= 8 && j.pending.photos().size() < 12);
    // Every stored photo is accounted for exactly once, either written or dropped. The split
    // depends on timing, the sum does not.
    QCOMPARE(writer.written() + writer.skipped(), j.pending.photos().size());
    int files = 0;
    // Hidden files are included so that a temporary file with a leading dot would be found as
    // well.
    QDirIterator it(cancelCache.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QVERIFY2(file.endsWith(".png"), qPrintable(file)); // no temporary file left
        QVERIFY2(!QImage(file).isNull(), qPrintable(file));
        ++files;
    }
    // A written photo has both flavours and a skipped one has none, so a cancel must not leave a
    // photo with just one of the two.
    QCOMPARE(files, 2 * writer.written());

    // What is queued behind the one thumbnail being written is dropped at once.
    QStringList queued;
    for (int i = 0; i < 12; ++i)
        queued.append(many + QStringLiteral("/u%1.jpg").arg(i));
    // Uses the camera files directly, without an import, to test the queue alone with one
    // thumbnail in work at a time.
    ThumbnailWriter busy(ThumbnailCache(cancelCache.filePath("busy")), 1);
    busy.enqueue(queued);
    busy.cancel();
    QVERIFY(busy.waitForDone(20000));
    // Of the 12 queued, at most one can have been started before the cancel, so 11 or 12 are
    // dropped.
    QVERIFY(busy.skipped() >= 11);
    QCOMPARE(busy.written() + busy.skipped(), 12);
}

// Provides main() with an application object, which the timers and network requests need for their
// event loop. The .moc include below is required because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestFolderSync)
#include "test_folder_sync.moc"
