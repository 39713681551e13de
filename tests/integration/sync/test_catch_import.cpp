/*
 * Tests importing picked photos and folders with a fake screen and fake pickers, but with a real
 * database, photo library, notifiers and sync service in a temporary directory. A test writes
 * JPEGs with chosen positions and times, puts their paths into the picker, sets the answers the
 * screen will give and calls run(). Photos with a position become catches, grouped by time and
 * place; those without one lead to a question and are then placed or saved as pending. The results
 * are read from the screen's recorded messages, the log and the database. init() builds the
 * objects in order of dependence and cleanup() takes them down in reverse.
 */
#include <QtTest>

#include "photo_fixtures.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/sync_notifier.h"
#include "services/catch_import_service.h"
#include "services/database_service.h"
#include "services/photo_library_service.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include "exceptions/validation_exception.h"
#include "test_support.h"

using testsupport::writeJpeg;

namespace {
// Answers are set before the run and calls are recorded during it. showMessage() appends to both
// lists at once, so messages[i] and durations[i] belong to the same call.
struct FakeScreen : ImportScreen {
    // Set to false, it plays a screen that was closed while the import was still working.
    bool shown = true;
    bool answerPlace = false;
    // Only matters when answerPlace is true. Left empty, it means that the user agreed to choose a
    // place and then closed the map without one.
    std::optional<GeoPosition> pickedPosition;
    QList<int> asked;
    QStringList messages;
    QList<std::optional<int>> durations;

    bool isShown() const override { return shown; }
    void showMessage(const QString &text, std::optional<int> durationMs) override
    {
        messages << text;
        durations << durationMs;
    }
    QCoro::Task<bool> askPlaceUnplaced(int count) override
    {
        asked << count;
        // Returns the prepared answer without waiting for anything, so no test has to click a
        // dialog.
        co_return answerPlace;
    }
    QCoro::Task<std::optional<GeoPosition>> pickLocation() override { co_return pickedPosition; }
};

// One object plays both pickers, which is why refs() passes its address twice. An empty optional
// stands for a cancelled dialog, and that is the state each test starts from.
struct FakePicker : ImageFilePicker, FolderPicker {
    std::optional<QStringList> files;
    std::optional<QString> folder;
    bool fail = false;
    QCoro::Task<std::optional<QStringList>> pickImages() override
    {
        // Thrown inside the coroutine, the exception reaches the code that awaits the result, as a
        // failing file dialog would deliver it.
        if (fail)
            throw std::runtime_error("no portal");
        co_return files;
    }
    QCoro::Task<std::optional<QString>> pickFolder() override { co_return folder; }
};
} // namespace

class TestCatchImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void texts();
    void burstBecomesOneCatchNamedByItsId();
    void farApartAndPending();
    void onlyUnplacedPhotos_data();
    void onlyUnplacedPhotos();
    void placedPhotosKeepTheirTimes();
    void failingGroupIsCountedAndSkipped();
    void pickerFailureAndCancel();
    void folderImportStartsTheSync();
    void screenGoneBeforeAnythingIsStored();
    void pendingPhotoThatCannotBeSaved();
    void unreadableExifMakesAnUnplacedPhoto();
    void tripErrorsReachTheCaller();
    void photosPickedAgainAreSkipped();

private:
    // Source photos go to "in", beside the library's root and not inside it, so a test can tell
    // the originals from the copies the import makes.
    QString photo(const QString &name, const testsupport::PhotoFixture &fixture)
    {
        const QString path = m_dir->filePath("in/" + name);
        writeJpeg(path, fixture);
        return path;
    }
    // The result is true once at least one catch was stored. Pending photos alone, a cancelled
    // picker or photos already known give false. An exception from the import comes out of this
    // call.
    bool run() { return blockingWait(importCatchPhoto(&m_screen, refs())); }
    ImportRefs refs()
    {
        // The pointers are borrowed from the fixture, so this may only be called between init()
        // and cleanup().
        return {m_catches.get(), m_pending.get(), m_trips.get(), &m_library, m_sync.get(), &m_picker, &m_picker};
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    // Held by value and so shared by all tests; init() has to point it at the new directory each
    // time.
    PhotoLibraryService m_library;
    std::unique_ptr<CatchNotifier> m_catches;
    std::unique_ptr<PendingPhotoNotifier> m_pending;
    std::unique_ptr<FishingTripNotifier> m_trips;
    std::unique_ptr<RawSyncService> m_rawSync;
    std::unique_ptr<SyncNotifier> m_sync;
    FakeScreen m_screen;
    FakePicker m_picker;
    int m_weatherRequests = 0;
};

void TestCatchImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>();
    // The database is configured before the notifiers are made, since they are constructed on it.
    blockingWait(m_db->configure(m_dir->filePath("root")));
    m_library.configure(m_dir->filePath("root"));
    m_catches = std::make_unique<CatchNotifier>(*m_db);
    m_pending = std::make_unique<PendingPhotoNotifier>(*m_db);
    m_weatherRequests = 0;
    // Stands in for the weather service: it answers with a fixed code without using the network,
    // and its counter shows how often weather was asked for.
    m_trips = std::make_unique<FishingTripNotifier>(*m_db, [this](DateTime, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        ++m_weatherRequests;
        WeatherData w;
        w.weatherCode = 1;
        co_return w;
    });
    m_rawSync = std::make_unique<RawSyncService>(*m_db, m_library);
    m_sync = std::make_unique<SyncNotifier>(*m_rawSync);
    // Replacing both fakes drops the messages, questions and answers of the previous test.
    m_screen = FakeScreen{};
    m_picker = FakePicker{};
}

void TestCatchImport::cleanup()
{
    // Objects go before what they refer to: the sync notifier uses the raw sync service, which
    // uses the database. The directory comes last because the database file lies in it.
    m_sync.reset();
    m_rawSync.reset();
    m_trips.reset();
    m_pending.reset();
    m_catches.reset();
    m_db.reset();
    m_dir.reset();
}

void TestCatchImport::texts()
{
    using namespace catchimport;
    QCOMPARE(noGpsDialogText(1), QStringLiteral("1 photo has no GPS data.\n\nPick a location for them, or save as pending?"));
    QCOMPARE(noGpsDialogText(2), QStringLiteral("2 photos have no GPS data.\n\nPick a location for them, or save as pending?"));
    QCOMPARE(pendingOnlyMessage(1), QStringLiteral("1 photo saved as pending (no GPS)"));
    QCOMPARE(pendingOnlyMessage(2), QStringLiteral("2 photos saved as pending (no GPS)"));
    // The arguments are catches, photos, pending and failed. The photo count is shown only where
    // it differs from the catches: (1, 3, 0, 0) gives "(3 photos)", while (2, 2, 1, 0) leaves it
    // out. Pending and failed are left out when zero.
    QCOMPARE(batchMessage(1, 3, 0, 0), QStringLiteral("1 catch saved (3 photos)"));
    QCOMPARE(batchMessage(2, 2, 1, 0), QStringLiteral("2 catches saved, 1 pending"));
    QCOMPARE(batchMessage(0, 0, 0, 2), QStringLiteral("0 catches saved, 2 failed"));
    QCOMPARE(pickerFailedMessage("x"), QStringLiteral("Could not open picker: x"));
}

void TestCatchImport::burstBecomesOneCatchNamedByItsId()
{
    LogCapture log;
    const DateTime t0 = DateTime::local(2024, 5, 18, 6, 42, 10);
    // Three photos from the same place, 0, 20 and 40 seconds after t0, form a single group. The
    // first has a name made of digits only, as cameras write them, which matters for the title
    // below.
    m_picker.files = QStringList{photo("20240518_064210.jpg", {53.35, -6.26, t0, 1}),
                                 photo("b.jpg", {53.35, -6.26, t0.addSeconds(20), 2}),
                                 photo("c.jpg", {53.35, -6.26, t0.addSeconds(40), 3})};
    QVERIFY(run());
    const QList<Catch> catches = blockingWait(m_db->getAllCatches());
    QCOMPARE(catches.size(), 1);
    QCOMPARE(catches[0].imagePaths.size(), 3);
    // The first copy bears the catch's own id, in a folder for the photo's year and month.
    QCOMPARE(catches[0].imagePaths[0], "photos/2024/05/" + catches[0].id + ".jpg");
    // A file name that is just a timestamp makes no useful title, so date and time are used. In
    // placedPhotosKeepTheirTimes, by contrast, x.jpg gives the title "x".
    QCOMPARE(catches[0].title, QStringLiteral("Catch 2024-05-18 06:42"));
    QCOMPARE(m_screen.messages, QStringList{"1 catch saved (3 photos)"});
    QVERIFY(m_screen.asked.isEmpty());
    QCOMPARE(blockingWait(m_db->getAllTrips()).size(), 1);
    // Weather belongs to the trip, so three photos on one day cost one request.
    QCOMPARE(m_weatherRequests, 1);
    QVERIFY(log.contains(LogLevel::Info, "CatchImportService", "Importing 3 photos"));
    QVERIFY(log.contains(LogLevel::Info, "CatchImportService", "Batch imported 1 catches from 3 photos"));
}

void TestCatchImport::farApartAndPending()
{
    LogCapture log;
    // Has a time but no position: it must be asked about, and its time must survive in the pending
    // record.
    const QString lone = photo("lone.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 8), 3});
    // The two photos are only a minute apart, so time alone would join them; the distance between
    // the positions makes them two catches.
    m_picker.files = QStringList{photo("a.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1}),
                                 photo("b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 18, 7, 1), 2}), lone};
    QVERIFY(run());
    QCOMPARE(m_screen.asked, QList<int>{1});
    QCOMPARE(m_screen.messages, QStringList{"2 catches saved, 1 pending"});
    QCOMPARE(m_pending->photos().size(), 1);
    QCOMPARE(m_pending->photos()[0].date, std::optional<DateTime>(DateTime::local(2024, 5, 18, 8)));
    QVERIFY(log.contains(LogLevel::Info, "CatchImportService", "Saved pending photo: " + lone));
    QCOMPARE(blockingWait(m_db->getAllTrips()).size(), 1); // one day
}

// A photo whose bytes the journal already holds (as a catch photo or a pending photo) is skipped
// with the folder sync's line; a new photo picked with it is imported; picking only known photos
// stores nothing.
void TestCatchImport::photosPickedAgainAreSkipped()
{
    const QString a = photo("a.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1});
    const QString lone = photo("lone.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 8), 3});
    m_picker.files = QStringList{a, lone};
    QVERIFY(run());
    QCOMPARE(m_catches->catches().size(), 1);
    QCOMPARE(m_pending->photos().size(), 1);

    LogCapture log;
    // The screen keeps what the first run recorded, so it is cleared to check the second run on
    // its own.
    m_screen.messages.clear();
    m_screen.asked.clear();
    // Same bytes under another name: the photo has to be recognised by its content.
    const QString copyOfA = m_dir->filePath("in/copy_of_a.jpg");
    QVERIFY(QFile::copy(a, copyOfA));
    const QString b = photo("b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 19, 7), 2});
    m_picker.files = QStringList{copyOfA, lone, b};
    QVERIFY(run());
    QVERIFY(log.contains(LogLevel::Info, "CatchImportService", "Skipping already imported: copy_of_a.jpg"));
    QVERIFY(log.contains(LogLevel::Info, "CatchImportService", "Skipping already imported: lone.jpg"));
    // Known photos are dropped before the question is asked. Otherwise lone.jpg, which has no
    // position, would be asked about again.
    QVERIFY(m_screen.asked.isEmpty());
    // Only b.jpg is new. The two skipped photos appear in the log but not in this message.
    QCOMPARE(m_screen.messages, QStringList{"1 catch saved"});
    QCOMPARE(blockingWait(m_db->getAllCatches()).size(), 2);
    QCOMPARE(blockingWait(m_db->getAllPendingPhotos()).size(), 1);

    m_screen.messages.clear();
    // By now both are stored, a.jpg by the first run and b.jpg by the second, so nothing is left
    // to import and the result is false.
    m_picker.files = QStringList{a, b};
    QVERIFY(!run());
    QCOMPARE(m_screen.messages, QStringList{"2 photos are already in the library"});
    QCOMPARE(blockingWait(m_db->getAllCatches()).size(), 2);
}

void TestCatchImport::onlyUnplacedPhotos_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answerPlace");
    QTest::addColumn<QString>("message");
    QTest::newRow("save two") << 2 << false << "2 photos saved as pending (no GPS)";
    QTest::newRow("save one") << 1 << false << "1 photo saved as pending (no GPS)";
    // The user wants to place the photos but pickedPosition stays empty, so they are saved as
    // pending, just as after a plain refusal.
    QTest::newRow("picker closed") << 2 << true << "2 photos saved as pending (no GPS)";
}

void TestCatchImport::onlyUnplacedPhotos()
{
    QFETCH(int, count);
    QFETCH(bool, answerPlace);
    QFETCH(QString, message);
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << photo(QStringLiteral("p%1.jpg").arg(i), {std::nullopt, std::nullopt, std::nullopt, 10 + i});
    m_picker.files = files;
    m_screen.answerPlace = answerPlace;
    // Saving pending photos succeeds here, yet the result is false because no catch was made.
    QVERIFY(!run());
    QCOMPARE(m_screen.messages, QStringList{message});
    QCOMPARE(blockingWait(m_db->getAllPendingPhotos()).size(), count);
    QVERIFY(blockingWait(m_db->getAllCatches()).isEmpty());
}

void TestCatchImport::placedPhotosKeepTheirTimes()
{
    // x and y are a minute apart and become one catch; z follows eight hours later and becomes
    // another. The photo without a time cannot be joined by time and gets a catch of its own.
    m_picker.files = QStringList{photo("x.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 7), 1}),
                                 photo("y.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 7, 1), 2}),
                                 photo("z.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 15), 3}),
                                 photo("untimed.jpg", {std::nullopt, std::nullopt, std::nullopt, 4})};
    m_screen.answerPlace = true;
    // One chosen position applies to all four photos, so only their times can tell the groups
    // apart.
    m_screen.pickedPosition = GeoPosition{52.0, -9.0};
    const DateTime before = DateTime::now();
    QVERIFY(run());
    const QList<Catch> catches = blockingWait(m_db->getAllCatches());
    QCOMPARE(catches.size(), 3); // x+y, z, untimed
    int untimed = 0;
    for (const Catch &c : catches) {
        QCOMPARE(c.latitude, 52.0);
        if (c.title == QStringLiteral("x"))
            QCOMPARE(c.photoCount(), 2);
        if (c.title == QStringLiteral("untimed")) {
            ++untimed;
            // A photo without a time is dated at the moment of the import. The second of slack
            // allows for a stored date slightly earlier than the one read before the run.
            QVERIFY(!c.date.isBefore(before.addSeconds(-1)));
        }
    }
    // Proves that the loop did meet the untimed catch, since its checks would otherwise be passed
    // over silently.
    QCOMPARE(untimed, 1);
    QVERIFY(m_pending->photos().isEmpty());
    QCOMPARE(m_screen.messages, QStringList{"3 catches saved (4 photos)"});
}

void TestCatchImport::failingGroupIsCountedAndSkipped()
{
    LogCapture log;
    // Latitude 95 lies outside the range of -90 to 90, so the second group cannot be stored. The
    // first is kept, and the run still returns true.
    m_picker.files = QStringList{photo("ok.jpg", {53.0, -6.0, DateTime::local(2024, 5, 18, 7), 1}),
                                 photo("bad.jpg", {95.0, -6.0, DateTime::local(2024, 5, 18, 9), 2})};
    QVERIFY(run());
    QCOMPARE(m_screen.messages, QStringList{"1 catch saved, 1 failed"});
    QVERIFY(log.contains(LogLevel::Error, "CatchImportService", "Failed to import photo group"));
}

void TestCatchImport::pickerFailureAndCancel()
{
    LogCapture log;
    // The fresh picker holds no files, which means cancelled. That is no error, so the screen
    // shows nothing.
    QVERIFY(!run()); // cancelled
    QVERIFY(m_screen.messages.isEmpty());
    m_picker.fail = true;
    QVERIFY(!run());
    QCOMPARE(m_screen.messages.size(), 1);
    // Only the start is compared, because the rest is the text of the exception.
    QVERIFY(m_screen.messages[0].startsWith("Could not open picker: "));
    QCOMPARE(m_screen.durations[0], std::optional<int>(5000));
    QVERIFY(log.contains(LogLevel::Error, "CatchImportService", "Could not open picker"));
}

void TestCatchImport::folderImportStartsTheSync()
{
    blockingWait(importCatchFolder(refs())); // cancelled: nothing happens
    QCOMPARE(m_sync->state().status, SyncStatus::idle);
    m_picker.folder = m_dir->filePath("in");
    photo("a.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1});
    blockingWait(importCatchFolder(refs()));
    // The sync can still be working when importCatchFolder() returns, so this keeps the event loop
    // running until the state changes or the wait times out.
    QTRY_COMPARE(m_sync->state().status, SyncStatus::done);
    QCOMPARE(m_catches->catches().size(), 1);
}

void TestCatchImport::screenGoneBeforeAnythingIsStored()
{
    // One photo would become a catch and the other would raise the question, so both paths are
    // shown to stop once the screen is gone.
    m_picker.files = QStringList{photo("a.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1}),
                                 photo("b.jpg", {std::nullopt, std::nullopt, std::nullopt, 2})};
    m_screen.shown = false;
    QVERIFY(!run());
    QVERIFY(m_screen.asked.isEmpty());
    QVERIFY(m_screen.messages.isEmpty());
    QVERIFY(blockingWait(m_db->getAllCatches()).isEmpty());
    QVERIFY(blockingWait(m_db->getAllPendingPhotos()).isEmpty());
    // The photos folder is not even created, so no copy was made ahead of the check for the
    // screen.
    QVERIFY(!QFileInfo::exists(m_dir->filePath("root/Lunkerlog/photos")));
}

void TestCatchImport::pendingPhotoThatCannotBeSaved()
{
    const QString first = photo("p1.jpg", {std::nullopt, std::nullopt, std::nullopt, 1});
    const QString second = photo("p2.jpg", {std::nullopt, std::nullopt, std::nullopt, 2});
    m_picker.files = QStringList{first, second};
    // The photos folder cannot be made: a file stands in its place.
    QVERIFY(testsupport::writeFile(m_dir->filePath("root/Lunkerlog/photos"), "x"));
    LogCapture log;
    QVERIFY(!run());
    // Each failure is told for 5 seconds and the next photo is still tried.
    QCOMPARE(m_screen.messages.size(), 3);
    // Messages 0 and 1 report the two photos in turn; message 2 is the usual summary, with a count
    // of 0. The length check makes sure that a reason follows the fixed text.
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(m_screen.messages[i].startsWith("Failed to save pending photo: "), qPrintable(m_screen.messages[i]));
        QVERIFY(m_screen.messages[i].size() > QStringLiteral("Failed to save pending photo: ").size());
        QCOMPARE(m_screen.durations[i], std::optional<int>(5000));
    }
    QCOMPARE(m_screen.messages[2], QStringLiteral("0 photos saved as pending (no GPS)"));
    QVERIFY(log.contains(LogLevel::Error, "CatchImportService", "Failed to save pending photo: " + first));
    QVERIFY(log.contains(LogLevel::Error, "CatchImportService", "Failed to save pending photo: " + second));
    QVERIFY(m_pending->photos().isEmpty());
}

void TestCatchImport::unreadableExifMakesAnUnplacedPhoto()
{
    // A JPEG that ends inside its EXIF segment: the EXIF reader rejects it.
    const QString broken = m_dir->filePath("in/broken.jpg");
    // Both lengths are given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    QVERIFY(testsupport::writeFile(broken, QByteArray("\xFF\xD8\xFF\xE1\x10\x00", 6) + QByteArray("Exif\0\0MM", 8)));
    m_picker.files = QStringList{broken};
    LogCapture log;
    QVERIFY(!run());
    QVERIFY(log.contains(LogLevel::Error, "CatchImportService", "EXIF extraction failed: " + broken));
    QCOMPARE(m_screen.asked, QList<int>{1});
    QCOMPARE(m_pending->photos().size(), 1);
    // With its EXIF data rejected the photo has neither time nor position, but it is kept as
    // pending and not lost.
    QVERIFY(!m_pending->photos().first().date);
    QCOMPARE(m_screen.messages, QStringList{"1 photo saved as pending (no GPS)"});
}

void TestCatchImport::tripErrorsReachTheCaller()
{
    // A camera clock set in the future: the catch is stored, its trip cannot be.
    m_picker.files = QStringList{photo("clock.jpg", {53.35, -6.26, DateTime::local(2031, 3, 1, 12), 1})};
    // The exception leaves the import after the catch was stored and is not turned into a message.
    // The catch stays, no trip is written, and the closing summary is never reached.
    QVERIFY_THROWS_EXCEPTION(ValidationException, run());
    QCOMPARE(blockingWait(m_db->getAllCatches()).size(), 1);
    QVERIFY(blockingWait(m_db->getAllTrips()).isEmpty());
    QVERIFY(m_screen.messages.isEmpty());
}

QTEST_MAIN(TestCatchImport)
#include "test_catch_import.moc"
