#include <QtTest>

#include "photo_fixtures.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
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

#include <QNetworkAccessManager>
#include <QTimer>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

using testsupport::PhotoFixture;
using testsupport::writeJpeg;

namespace {
const double kLat = 53.35;
const double kLon = -6.26;

// One library with its services and holders, as the application wires them.
struct Journal {
    explicit Journal(const QString &root, const QString &weatherBaseUrl)
        : weather(&network, weatherBaseUrl, std::chrono::milliseconds(2000)),
          trips(db, weatherSourceFor(&weather)), catches(db), pending(db), sync(db, library), notifier(sync)
    {
        blockingWait(db.configure(root));
        library.configure(root);
    }
    void run(const QString &folder) { blockingWait(notifier.startSync(&catches, folder, &pending, &trips)); }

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
} // namespace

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

private:
    QString makeSampleFolder(const QString &folder);
    testsupport::RecordingHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestFolderSync::initTestCase()
{
    QVERIFY(m_server.start());
    m_server.reply({200, R"({"temperatureHighCelsius":18.5,"temperatureLowCelsius":9.0,"weatherCode":3})"});
}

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

QString TestFolderSync::makeSampleFolder(const QString &folder)
{
    const DateTime t0 = DateTime::local(2024, 5, 18, 6, 42, 10);
    writeJpeg(folder + "/20240518_064210.jpg", {kLat, kLon, t0, 1});
    writeJpeg(folder + "/IMG_2.jpg", {kLat, kLon, t0.addSeconds(30), 2});
    writeJpeg(folder + "/IMG_3.JPEG", {kLat + 0.0001, kLon, t0.addSeconds(50), 3});
    writeJpeg(folder + "/far.jpg", {54.0, -8.0, DateTime::local(2024, 5, 19, 10), 4});
    writeJpeg(folder + "/nogps.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 8), 5});
    // A JPEG that ends inside its EXIF segment: the EXIF reader rejects it.
    testsupport::writeFile(folder + "/broken.jpg", QByteArray("\xFF\xD8\xFF\xE1\x10\x00", 6) + QByteArray("Exif\0\0MM", 8));
    testsupport::writeFile(folder + "/notes.txt", "hello");
    writeJpeg(folder + "/sub/inner.jpg", {kLat, kLon, t0, 6});
    return folder;
}

void TestFolderSync::folderBecomesCatchesPendingPhotosAndTrips()
{
    const QString root = m_dir.filePath("main");
    const QString folder = makeSampleFolder(m_dir.filePath("camera"));
    Journal j(root, m_server.baseUrl());
    m_server.clear();
    LogCapture log;
    QList<SyncProgress> events;
    connect(&j.notifier, &SyncNotifier::stateChanged, this, [&] {
        const SyncState &s = j.notifier.state();
        if (s.status == SyncStatus::syncing && s.total > 0 && (events.isEmpty() || events.last().processed != s.processed))
            events.append({s.total, s.processed, s.currentFile});
    });
    j.run(folder);

    QCOMPARE(j.notifier.state().status, SyncStatus::done);
    QVERIFY(!j.notifier.state().error);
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
    const Catch &three = stored[0].photoCount() == 3 ? stored[0] : stored[1];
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
    QVERIFY(lines.filter("Trip/weather phase: 2 trips in ").size() == 1);
    const QStringList finished = lines.filter("Sync finished in ");
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished[0].endsWith(QString::fromUtf8("ms \u2014 2 catches, 4 skipped/pending")));
}

void TestFolderSync::secondSyncAddsNothing()
{
    const QString root = m_dir.filePath("twice");
    const QString folder = makeSampleFolder(m_dir.filePath("twice-camera"));
    Journal j(root, m_server.baseUrl());
    j.run(folder);
    QCOMPARE(j.catches.catches().size(), 2);

    LogCapture log;
    m_server.clear();
    j.run(folder);
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 2);
    QCOMPARE(blockingWait(j.db.getAllPendingPhotos()).size(), 2);
    QCOMPARE(blockingWait(j.db.getAllTrips()).size(), 2);
    QCOMPARE(m_server.requests().size(), 0);
    QCOMPARE(j.notifier.lastReport().skipped, 6);
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Already imported: 6 paths"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Skipping already imported: nogps.jpg"));
    QVERIFY(log.contains(LogLevel::Info, "RawSyncService", "Skipping already imported: broken.jpg"));
    QCOMPARE(log.messages(LogLevel::Info, "RawSyncService").filter("Skipping already imported group").size(), 2);
    // Nothing was copied the second time.
    QCOMPARE(QDir(root + "/Lunkerlog/photos/pending").entryList(QDir::Files).size(), 2);
}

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
    QCOMPARE(stored[0].photoCount(), 2);
    QCOMPARE(blockingWait(j.db.getAllPendingPhotos()).size(), 1);
    QCOMPARE(j.notifier.lastReport().skipped, 2);

    // A further copy under yet another name, synced later, is recognised against the library.
    QVERIFY(QFile::copy(folder + "/later.jpg", folder + "/later-again.jpg"));
    j.run(folder);
    QCOMPARE(blockingWait(j.db.getAllCatches()).size(), 1);
}

void TestFolderSync::libraryErrorStopsTheRunWithAMessage()
{
    const QString root = m_dir.filePath("broken-library");
    const QString folder = m_dir.filePath("broken-camera");
    writeJpeg(folder + "/a.jpg", {std::nullopt, std::nullopt, std::nullopt, 21});
    Journal j(root, m_server.baseUrl());
    // The photos folder cannot be made: a file stands in its place.
    QVERIFY(testsupport::writeFile(root + "/Lunkerlog/photos", "x"));
    LogCapture log;
    j.run(folder);
    QCOMPARE(j.notifier.state().status, SyncStatus::done);
    QVERIFY(j.notifier.state().error);
    QVERIFY(j.notifier.stoppedMessage().startsWith("Import stopped: "));
    QVERIFY(log.contains(LogLevel::Error, "SyncProvider", "Sync failed"));
    QVERIFY(log.contains(LogLevel::Info, "SyncProvider", "Sync complete: 1 files processed"));
    QVERIFY(j.pending.photos().isEmpty());

    // The next run starts clean.
    QFile::remove(root + "/Lunkerlog/photos");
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
    QCoro::Task<void> first = j.notifier.startSync(&j.catches, folder, &j.pending, &j.trips);
    QCoro::Task<void> second = j.notifier.startSync(&j.catches, folder, &j.pending, &j.trips);
    blockingWait(std::move(second));
    blockingWait(std::move(first));
    QCOMPARE(log.messages(LogLevel::Info, "SyncProvider").filter("Sync started: ").size(), 1);
    QCOMPARE(j.catches.catches().size(), 1);
}

void TestFolderSync::cancelStopsAtTheNextFile()
{
    const QString root = m_dir.filePath("cancel");
    const QString folder = m_dir.filePath("cancel-camera");
    for (int i = 0; i < 4; ++i)
        writeJpeg(folder + QStringLiteral("/c%1.jpg").arg(i), {kLat, kLon, DateTime::local(2024, 8, 1, 9, i), 40 + i});
    Journal j(root, m_server.baseUrl());
    connect(&j.notifier, &SyncNotifier::stateChanged, this, [&] {
        if (j.notifier.state().processed == 1)
            j.notifier.cancel();
    });
    j.run(folder);
    QCOMPARE(j.notifier.state().status, SyncStatus::done);
    QCOMPARE(j.notifier.state().processed, 1);
    QVERIFY(j.notifier.lastReport().cancelled);
    QVERIFY(j.catches.catches().isEmpty());
}

void TestFolderSync::folderWithoutImagesEndsWithoutEvents()
{
    const QString folder = m_dir.filePath("no-images");
    testsupport::writeFile(folder + "/notes.txt", "x");
    writeJpeg(folder + "/sub/deeper.jpg", {kLat, kLon, DateTime::local(2024, 7, 1, 9), 50});
    Journal j(m_dir.filePath("no-images-root"), m_server.baseUrl());
    for (const QString &path : {folder, m_dir.filePath("missing")}) {
        LogCapture log;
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
    for (int d = 0; d < 13; ++d)
        writeJpeg(folder + QStringLiteral("/day%1.jpg").arg(d), {kLat, kLon, DateTime::local(2024, 9, 1 + d, 8), 60 + d});
    Journal j(m_dir.filePath("twelve-root"), m_server.baseUrl());
    // The 13th day already has weather: it gets no request.
    FishingTrip known;
    known.date = DateTime::local(2024, 9, 13);
    known.conditions = QStringLiteral("Clear sky");
    blockingWait(j.db.saveTrip(known));

    int inFlight = 0;
    QList<int> startedWith; // requests in flight when each one starts, itself included
    QList<DateTime> asked;
    j.trips.setWeatherSource([&](DateTime date, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        startedWith << ++inFlight;
        asked << date;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        --inFlight;
        co_return std::nullopt;
    });
    LogCapture log;
    j.run(folder);
    QCOMPARE(asked.size(), 12);
    QCOMPARE(startedWith, (QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
    QCOMPARE(asked.first(), DateTime::local(2024, 9, 1));
    QVERIFY(!asked.contains(DateTime::local(2024, 9, 13)));
    QCOMPARE(log.messages(LogLevel::Info, "RawSyncService").filter("Trip/weather phase: 13 trips in ").size(), 1);
    QCOMPARE(j.notifier.lastReport().tripsWithWeather, 0);
}

QTEST_MAIN(TestFolderSync)
#include "test_folder_sync.moc"
