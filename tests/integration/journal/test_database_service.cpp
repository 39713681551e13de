/*
 * Tests DatabaseService from the outside, on real SQLite files in a temporary folder that is new
 * for each test. Most tests configure the service with a root, save or delete entries through
 * blockingWait, and then check what is read back along with the exact log lines. A fixed clock
 * makes the check for future trip dates repeatable. The write batch tests also count rows through
 * a second connection, because the service's own connection sees its writes before they are
 * committed. The last test forces commits to fail through a SQLite hook.
 */
#include <QtTest>

#include <QRegularExpression>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include "exceptions/validation_exception.h"
#include "services/database_service.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
// Matches lower-case version 4 UUIDs without braces: the third group starts with 4 and the fourth
// with 8, 9, a or b.
const QRegularExpression kUuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// The id is left empty so that a test can see the service assign one. An omitted weight or length
// stays absent, which is different from zero.
Catch makeCatch(double lat, double lon, std::optional<double> weight = {}, std::optional<double> length = {})
{
    Catch c;
    c.title = "Pike";
    c.latitude = lat;
    c.longitude = lon;
    c.weightGrams = weight;
    c.lengthMm = length;
    c.imagePaths = {"photos/2024/05/a.jpg"};
    c.date = DateTime::local(2024, 5, 18, 9);
    return c;
}

FishingTrip makeTrip(const DateTime &date)
{
    FishingTrip t;
    t.date = date;
    t.latitude = 53;
    t.longitude = -7;
    return t;
}

// The returned function holds its own copy of now and gives the same instant on every call,
// however long the test runs.
DatabaseService::Clock fixedClock(const DateTime &now)
{
    return [now] { return now; };
}
} // namespace

// QTest calls the private slots in the order of their declaration, with init() before each test
// function and each data row. The members in the plain private section are not run as tests.
class TestDatabaseService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void unconfiguredStoresNothing();
    void configureLaysOutTheLibraryOnce();
    void configureFailuresPropagate();
    void catchValidation_data();
    void catchValidation();
    void tripDateValidation();
    void savesListsAndDeletes();
    void clearAllKeepsFilesAndMarkers();
    void reconfigureOpensTheOtherLibrary();
    void writeBatchCommitsAsItGoesAndAtTheEnd();
    void writeBatchSurvivesReconfigureAndErrors();
    void failedBatchCommitIsReported();

private:
    // Replacing the pointer in init() deletes the folder of the previous test. The services are
    // local to the test functions, so their databases are closed by then.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only a path: nothing exists there until configure() or a test creates it.
    QString root() const { return m_dir->filePath("root"); }
};

void TestDatabaseService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Without a library, saving still assigns an id, reads come back empty, and deleting or clearing
// does nothing. None of it throws or logs.
void TestDatabaseService::unconfiguredStoresNothing()
{
    LogCapture log;
    DatabaseService service;
    Catch c = makeCatch(1, 2);
    blockingWait(service.saveCatch(c));
    QVERIFY(kUuidV4.match(c.id).hasMatch());
    FishingTrip t = makeTrip(DateTime::local(2020, 1, 1));
    blockingWait(service.saveTrip(t));
    QVERIFY(kUuidV4.match(t.id).hasMatch());
    PendingPhoto p{"", "photos/pending/a.jpg", std::nullopt};
    blockingWait(service.savePendingPhoto(p));
    QVERIFY(!p.id.isEmpty());

    QVERIFY(blockingWait(service.getAllCatches()).isEmpty());
    QVERIFY(blockingWait(service.getAllTrips()).isEmpty());
    QVERIFY(!blockingWait(service.getTripByDate(DateTime::local(2020, 1, 1))));
    QVERIFY(blockingWait(service.getPoisForVenue("x")).isEmpty());
    blockingWait(service.deleteCatch(c.id));
    blockingWait(service.clearAll());
    // No line at all, not even "Saved catch", since nothing was stored.
    QVERIFY(log.lines().isEmpty());
    QVERIFY(!service.isConfigured());
}

void TestDatabaseService::configureLaysOutTheLibraryOnce()
{
    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));
    QVERIFY(QFileInfo(root() + "/Lunkerlog/journal.db").isFile());
    QCOMPARE(service.libraryPath(), root() + "/Lunkerlog");
    QCOMPARE(log.lines(), QStringList({"info DatabaseService: Configured with path: " + root()}));
    // A new library without old data is marked "done" at once.
    QCOMPARE(service.database()->getMigrationState().value(), QStringLiteral("done"));

    // Configuring the same root again adds no log line, so the count stays at 1.
    blockingWait(service.configure(root()));
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(service.lastImport().outcome, LegacyImportReport::Outcome::NothingToImport);
}

void TestDatabaseService::configureFailuresPropagate()
{
    // A root that is a file: the library folder cannot be made.
    QVERIFY(testsupport::writeFile(root(), "not a folder"));
    DatabaseService service;
    // The library path would be root()/Lunkerlog, which cannot be created below a regular file.
    QVERIFY_THROWS_EXCEPTION(std::exception, blockingWait(service.configure(root())));

    // A database of an unknown schema version: reading the import marker fails, and the message
    // names the file even when its path holds a placeholder.
    const QString other = m_dir->filePath("other %1");
    QVERIFY(QDir().mkpath(other + "/Lunkerlog"));
    {
        // The block closes this connection before the service opens the same file.
        SQLite::Database raw((other + "/Lunkerlog/journal.db").toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("PRAGMA user_version = 7");
    }
    // Stays empty if configure() does not throw, so the comparison below also catches a missing
    // exception.
    QString message;
    try {
        blockingWait(service.configure(other));
    } catch (const JournalDataError &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, "Unsupported journal schema version 7 in " + other + "/Lunkerlog/journal.db (expected 2)");
}

// Each row gives one catch and the exact log lines that saving it must produce. An empty list
// means that the catch is valid.
void TestDatabaseService::catchValidation_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("weight"); // < 0: absent
    QTest::addColumn<double>("length"); // < 0: absent
    QTest::addColumn<QStringList>("warnings");

    const QString p = "warning DatabaseService: Catch validation: ";
    // Latitude and longitude limits are inclusive, while weight and length must stay below theirs:
    // 499999.9 passes here and 500000 is refused in the last row.
    QTest::newRow("bounds are valid") << 90.0 << -180.0 << 499999.9 << 4999.9 << QStringList();
    QTest::newRow("south pole, date line") << -90.0 << 180.0 << -1.0 << -1.0 << QStringList();
    QTest::newRow("latitude 90.5") << 90.5 << 0.0 << -1.0 << -1.0
                                   << QStringList({p + "latitude — Latitude must be between -90 and 90, got 90.5"});
    QTest::newRow("longitude -180.25") << 0.0 << -180.25 << -1.0 << -1.0
                                       << QStringList({p + "longitude — Longitude must be between -180 and 180, got -180.25"});
    // Both problems are reported by a single save, weight before length, so validation does not
    // stop at the first one.
    QTest::newRow("weight and length") << 0.0 << 0.0 << 600000.0 << 6000.0
                                       << QStringList({p + "weightGrams — Weight must be under 500kg (500000g), got 600000.0g",
                                                       p + "lengthMm — Length must be under 5m (5000mm), got 6000.0mm"});
    QTest::newRow("exact limits") << 0.0 << 0.0 << 500000.0 << 5000.0
                                  << QStringList({p + "weightGrams — Weight must be under 500kg (500000g), got 500000.0g",
                                                  p + "lengthMm — Length must be under 5m (5000mm), got 5000.0mm"});
}

void TestDatabaseService::catchValidation()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(double, weight);
    QFETCH(double, length);
    QFETCH(QStringList, warnings);

    DatabaseService service;
    blockingWait(service.configure(root()));
    // Capturing starts after configure(), which keeps its "Configured" line out of the
    // comparisons.
    LogCapture log;
    // Turns the negative marker of the data rows into an absent value; a real -1 would otherwise
    // reach validation.
    Catch c = makeCatch(lat, lon, weight < 0 ? std::nullopt : std::optional<double>(weight),
                        length < 0 ? std::nullopt : std::optional<double>(length));
    if (warnings.isEmpty()) {
        blockingWait(service.saveCatch(c));
        QCOMPARE(log.lines(), QStringList({"info DatabaseService: Saved catch " + c.id}));
        QCOMPARE(blockingWait(service.getAllCatches()).size(), 1);
        return;
    }
    try {
        blockingWait(service.saveCatch(c));
        // Reached only if the save was accepted. QFAIL records the failure and leaves the
        // function.
        QFAIL("no ValidationException");
    } catch (const ValidationException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid catch data"));
    }
    QCOMPARE(log.lines(), warnings);
    // A refused catch gets no id and leaves no row behind.
    QVERIFY(c.id.isEmpty());
    QVERIFY(blockingWait(service.getAllCatches()).isEmpty());
}

// The limit is the end of the current local day, not the current instant. With the clock at 10:15
// on 18 May, a trip at 23:59:59.999 that day is accepted and one at midnight on 19 May is refused.
void TestDatabaseService::tripDateValidation()
{
    DatabaseService service(fixedClock(DateTime::local(2024, 5, 18, 10, 15)));
    blockingWait(service.configure(root()));
    LogCapture log;

    FishingTrip later = makeTrip(DateTime::local(2024, 5, 18, 23, 59, 59, 999));
    blockingWait(service.saveTrip(later));
    QVERIFY(!later.id.isEmpty());

    FishingTrip tomorrow = makeTrip(DateTime::local(2024, 5, 19));
    try {
        blockingWait(service.saveTrip(tomorrow));
        QFAIL("no ValidationException");
    } catch (const ValidationException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid trip data"));
        // what() puts the class name in front, while message() returns the bare text.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("ValidationException: Invalid trip data"));
    }
    QCOMPARE(log.lines(), QStringList({"info DatabaseService: Saved trip " + later.id,
                                       "warning DatabaseService: Trip validation: date — Trip date must not be in the "
                                       "future, got 2024-05-19T00:00:00.000"}));
    QVERIFY(tomorrow.id.isEmpty());

    // The clock is read at each save.
    service.setClock(fixedClock(DateTime::local(2024, 5, 19, 0, 0, 1)));
    // The same trip that was refused above now passes, because the clock has moved to one second
    // past midnight on its day.
    blockingWait(service.saveTrip(tomorrow));
    QCOMPARE(blockingWait(service.getAllTrips()).size(), 2);
}

void TestDatabaseService::savesListsAndDeletes()
{
    DatabaseService service(fixedClock(DateTime::local(2024, 6, 1)));
    blockingWait(service.configure(root()));
    LogCapture log;

    FishingTrip trip = makeTrip(DateTime::local(2024, 5, 18, 7));
    blockingWait(service.saveTrip(trip));
    // Copied before the second save, so the comparison shows that saving an entry with an id
    // updates it and keeps the id.
    const QString tripId = trip.id;
    QVERIFY(kUuidV4.match(tripId).hasMatch());
    trip.venueName = "Lough Ree";
    blockingWait(service.saveTrip(trip));
    QCOMPARE(trip.id, tripId);
    const QList<FishingTrip> trips = blockingWait(service.getAllTrips());
    QCOMPARE(trips.size(), 1);
    QCOMPARE(trips.first().venueName.value(), QStringLiteral("Lough Ree"));
    // Trips are found by calendar day: the trip is at 07:00 and the lookup uses 22:00.
    QCOMPARE(blockingWait(service.getTripByDate(DateTime::local(2024, 5, 18, 22))).value().id, tripId);

    Poi poi;
    poi.venueName = "Lough Ree";
    poi.type = "parking";
    poi.tags = {"parking"};
    poi.createdAt = DateTime::local(2024, 5, 18);
    blockingWait(service.savePoi(poi));
    QCOMPARE(blockingWait(service.getPoisForVenue("Lough Ree")).size(), 1);
    // Venue names are matched with regard to case.
    QVERIFY(blockingWait(service.getPoisForVenue("LOUGH REE")).isEmpty());
    QCOMPARE(blockingWait(service.getAllPois()).size(), 1);

    PendingPhoto photo{"", "photos/pending/a.jpg", std::nullopt};
    blockingWait(service.savePendingPhoto(photo));
    // The saved photo was given its id through the reference, so it equals the stored one in full.
    QCOMPARE(blockingWait(service.getAllPendingPhotos()), QList<PendingPhoto>({photo}));

    blockingWait(service.deleteTrip(tripId));
    blockingWait(service.deletePoi(poi.id));
    blockingWait(service.deletePendingPhoto(photo.id));
    // Deleting an unknown id is no error and is logged like any other deletion.
    blockingWait(service.deleteCatch("missing"));
    QVERIFY(blockingWait(service.getAllTrips()).isEmpty());
    QVERIFY(blockingWait(service.getAllPendingPhotos()).isEmpty());

    // One line for each write, in call order. The reads in between log nothing.
    QCOMPARE(log.lines(), QStringList({"info DatabaseService: Saved trip " + tripId,
                                       "info DatabaseService: Saved trip " + tripId,
                                       "info DatabaseService: Saved POI " + poi.id,
                                       "info DatabaseService: Saved pending photo " + photo.id,
                                       "info DatabaseService: Deleted trip " + tripId,
                                       "info DatabaseService: Deleted POI " + poi.id,
                                       "info DatabaseService: Deleted pending photo " + photo.id,
                                       "info DatabaseService: Deleted catch missing"}));
}

void TestDatabaseService::clearAllKeepsFilesAndMarkers()
{
    const QString library = root() + "/Lunkerlog";
    // These files are written before configure(), which therefore also has to accept a library
    // folder that already exists.
    QVERIFY(testsupport::writeFile(library + "/photos/2024/05/a.jpg", "jpeg"));
    QVERIFY(testsupport::writeFile(library + "/data.backup.pre-sqlite/catches/1.json", "{}"));
    DatabaseService service(fixedClock(DateTime::local(2024, 6, 1)));
    blockingWait(service.configure(root()));

    Catch c = makeCatch(1, 2);
    blockingWait(service.saveCatch(c));
    FishingTrip t = makeTrip(DateTime::local(2024, 5, 18));
    blockingWait(service.saveTrip(t));
    PendingPhoto p{"", "photos/pending/a.jpg", std::nullopt};
    blockingWait(service.savePendingPhoto(p));

    // Started after the saves, so the only line expected is the one from clearAll().
    LogCapture log;
    blockingWait(service.clearAll());
    QCOMPARE(log.lines(), QStringList({"info DatabaseService: All data cleared"}));
    QVERIFY(blockingWait(service.getAllCatches()).isEmpty());
    QVERIFY(blockingWait(service.getAllTrips()).isEmpty());
    QVERIFY(blockingWait(service.getAllPendingPhotos()).isEmpty());
    QVERIFY(QFile::exists(library + "/photos/2024/05/a.jpg"));
    QVERIFY(QFile::exists(library + "/data.backup.pre-sqlite/catches/1.json"));
    // Clearing removes the entries but not the import marker, so the library still counts as
    // migrated.
    QCOMPARE(service.database()->getMigrationState().value(), QStringLiteral("done"));
}

// Switching roots closes one library and opens another without mixing their entries: the catch
// saved in the first is absent from the second and present again after switching back.
void TestDatabaseService::reconfigureOpensTheOtherLibrary()
{
    DatabaseService service(fixedClock(DateTime::local(2024, 6, 1)));
    blockingWait(service.configure(root()));
    Catch c = makeCatch(1, 2);
    blockingWait(service.saveCatch(c));

    const QString second = m_dir->filePath("second");
    LogCapture log;
    blockingWait(service.configure(second));
    QCOMPARE(log.lines(), QStringList({"info DatabaseService: Configured with path: " + second}));
    QVERIFY(blockingWait(service.getAllCatches()).isEmpty());

    blockingWait(service.configure(root()));
    QCOMPARE(blockingWait(service.getAllCatches()).size(), 1);
}

namespace {
// Rows of `table` as another connection (another process) sees them.
int committedRows(const QString &root, const char *table)
{
    // Opened anew and closed again on each call, so the count reflects the latest commit and no
    // read lock stays behind to block the service.
    SQLite::Database other(DatabaseService::libraryPathFor(root).toStdString() + "/journal.db", SQLite::OPEN_READONLY);
    return other.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt();
}
} // namespace

// Follows the committed rows through the life of a batch. Photos go from 0 to 2 when the second
// write finds the transaction old enough. Catches go from 0 to 1 by flush(), to 2 by commit(), and
// to 3 by a write made after the batch has ended.
void TestDatabaseService::writeBatchCommitsAsItGoesAndAtTheEnd()
{
    DatabaseService service(fixedClock(DateTime::local(2024, 6, 1)));
    blockingWait(service.configure(root()));
    {
        DatabaseService::WriteBatch batch(service);
        PendingPhoto first{"", "photos/pending/1.jpg", std::nullopt};
        blockingWait(service.savePendingPhoto(first));
        // This connection reads its own writes; others see them once committed.
        QCOMPARE(blockingWait(service.getAllPendingPhotos()).size(), 1);
        QCOMPARE(committedRows(root(), "pending_photos"), 0);

        // A write made once the transaction is old enough commits everything so far.
        QThread::msleep(JournalDatabase::kBatchCommitMs + 30);
        PendingPhoto second{"", "photos/pending/2.jpg", std::nullopt};
        blockingWait(service.savePendingPhoto(second));
        QCOMPARE(committedRows(root(), "pending_photos"), 2);

        Catch c = makeCatch(1, 2);
        blockingWait(service.saveCatch(c));
        QCOMPARE(committedRows(root(), "catches"), 0);
        // Commits what is pending but leaves the batch open, unlike commit(), which ends it.
        batch.flush();
        QCOMPARE(committedRows(root(), "catches"), 1);
        Catch later = makeCatch(1, 3);
        blockingWait(service.saveCatch(later));
        QCOMPARE(committedRows(root(), "catches"), 1); // still batching after a flush
        batch.commit();
        QCOMPARE(committedRows(root(), "catches"), 2);
    }
    // Without a batch every write is committed on its own.
    Catch c = makeCatch(3, 4);
    blockingWait(service.saveCatch(c));
    QCOMPARE(committedRows(root(), "catches"), 3);
}

// Covers the ways a batch can end without a plain commit(): leaving the scope after an error, and
// losing its library to another configure(). In both cases the valid writes made so far are kept.
void TestDatabaseService::writeBatchSurvivesReconfigureAndErrors()
{
    DatabaseService service(fixedClock(DateTime::local(2024, 6, 1)));
    blockingWait(service.configure(root()));
    {
        // An error ends the run: the batch is left without commit() and still keeps the writes.
        DatabaseService::WriteBatch batch(service);
        Catch c = makeCatch(1, 2);
        blockingWait(service.saveCatch(c));
        // Latitude 100 is outside -90 to 90, so validation refuses this catch while the one before
        // it stays in the open transaction.
        Catch invalid = makeCatch(100, 2);
        QVERIFY_THROWS_EXCEPTION(ValidationException, blockingWait(service.saveCatch(invalid)));
    }
    // The destructor of the batch has committed the one valid catch.
    QCOMPARE(committedRows(root(), "catches"), 1);

    {
        // Another library is opened while the batch is open: closing the first commits its writes
        // and the batch lets go of it.
        DatabaseService::WriteBatch batch(service);
        Catch c = makeCatch(5, 6);
        blockingWait(service.saveCatch(c));
        blockingWait(service.configure(m_dir->filePath("second")));
        Catch other = makeCatch(7, 8);
        blockingWait(service.saveCatch(other));
        // Already visible before batch.commit(), so the batch does not carry over to the new
        // library and writes there are committed on their own.
        QCOMPARE(committedRows(m_dir->filePath("second"), "catches"), 1);
        // The batch no longer has a database to commit, so this must pass without an error.
        batch.commit();
    }
    // One catch from the first block and one committed when configure() closed this library.
    QCOMPARE(committedRows(root(), "catches"), 2);

    // Unconfigured: a batch is harmless.
    DatabaseService unconfigured;
    DatabaseService::WriteBatch idle(unconfigured);
    idle.commit();
}

// A failed commit loses the writes of the batch, so it must raise JournalCommitError instead of
// passing silently. The batch then refuses further writes until it ends, while later writes and
// batches work as usual.
void TestDatabaseService::failedBatchCommitIsReported()
{
    DatabaseService service(fixedClock(DateTime::local(2024, 6, 1)));
    blockingWait(service.configure(root()));
    // While armed, SQLite turns every commit of the connection into a rollback and reports it.
    bool armed = false;
    // The handle belongs to the service's open connection, so it exists only after configure() and
    // must not be used once another library is opened.
    sqlite3 *handle = service.database()->connection().getHandle();
    // SQLite calls the hook at each commit, and a non-zero result turns the commit into a
    // rollback. The lambda captures nothing, as a C callback requires, and reads armed through the
    // pointer instead.
    sqlite3_commit_hook(handle, [](void *flag) { return *static_cast<bool *>(flag) ? 1 : 0; }, &armed);
    {
        DatabaseService::WriteBatch batch(service);
        Catch c = makeCatch(1, 2);
        blockingWait(service.saveCatch(c));
        armed = true;
        QVERIFY_THROWS_EXCEPTION(JournalCommitError, batch.flush());
        // Disarmed before the next save, so the refusal below comes from the broken batch and not
        // from the hook.
        armed = false;
        // The rollback has removed the catch, even for the connection that wrote it.
        QVERIFY(blockingWait(service.getAllCatches()).isEmpty());
        // A later write of the batch would be stored without the ones before it: refused.
        Catch later = makeCatch(3, 4);
        QVERIFY_THROWS_EXCEPTION(JournalCommitError, blockingWait(service.saveCatch(later)));
        QVERIFY(blockingWait(service.getAllCatches()).isEmpty());
    }
    // Once the batch has ended, writes are stored again; a failing final commit raises too.
    Catch after = makeCatch(5, 6);
    blockingWait(service.saveCatch(after));
    QCOMPARE(committedRows(root(), "catches"), 1);
    {
        DatabaseService::WriteBatch batch(service);
        Catch c = makeCatch(7, 8);
        blockingWait(service.saveCatch(c));
        armed = true;
        QVERIFY_THROWS_EXCEPTION(JournalCommitError, batch.commit());
        // Disarmed before the batch goes out of scope, so the hook cannot affect its destructor.
        armed = false;
    }
    // Still only the catch saved between the two batches; the one from the failed commit was
    // rolled back.
    QCOMPARE(committedRows(root(), "catches"), 1);
    // armed is destroyed before service, which was declared earlier, so the hook is removed while
    // its pointer is still valid.
    sqlite3_commit_hook(handle, nullptr, nullptr);
}

// The tests need an application object but no display, hence the guiless main.
QTEST_GUILESS_MAIN(TestDatabaseService)
#include "test_database_service.moc"
