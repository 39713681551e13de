/*
 * Tests the SQLite journal store against real files in a temporary directory: schema creation and
 * upgrade, the DAO for each kind of record, transactions and locking. A JournalDatabase opens its
 * file on first use, when it creates or upgrades the tables, and its DAOs then read and write
 * through that one connection. Many tests write through a DAO and inspect the stored columns with
 * plain SQL, so the file format is checked as well as the round trip. Each test starts without a
 * database file, and some close and reopen theirs to prove that data reached it.
 */
#include <QtTest>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"

namespace {
// Fills the fields behind the NOT NULL columns plus one image path, and leaves the optional ones
// unset, so a test sets just those it is about.
Catch makeCatch(const QString &id, const DateTime &date)
{
    Catch c;
    c.id = id;
    c.title = "Pike";
    c.latitude = 53.5;
    c.longitude = -7.25;
    c.imagePaths = {"photos/2024/05/a.jpg"};
    c.date = date;
    return c;
}

// Leaves venue, weather and bookkeeping fields at their defaults; the caller chooses the date
// because the lookup by day depends on it.
FishingTrip makeTrip(const QString &id, const DateTime &date)
{
    FishingTrip t;
    t.id = id;
    t.date = date;
    t.latitude = 53.5;
    t.longitude = -7.25;
    return t;
}

// Uses a fixed creation time on a whole second, so that a poi read back can be compared for
// equality with the one written.
Poi makePoi(const QString &id, const QString &venue)
{
    Poi p;
    p.id = id;
    p.venueName = venue;
    p.type = "parking";
    p.tags = {"parking"};
    p.latitude = 1;
    p.longitude = 2;
    p.createdAt = DateTime::local(2024, 5, 18, 9);
    return p;
}

// Returns the first column of the first row as text. SQLite converts numbers on the way, which is
// why counts are compared with strings such as "1". A query that gives no row throws.
QString scalarText(JournalDatabase &db, const char *sql)
{
    return QString::fromStdString(db.connection().execAndGet(sql).getString());
}

// Callback in the form sqlite3_trace_v2 expects. The context pointer is the caller's int counter,
// which must outlive the tracing.
int countStatements(unsigned, void *ctx, void *, void *)
{
    ++*static_cast<int *>(ctx);
    return 0;
}
} // namespace

class TestJournalDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before every test function. Replacing the pointer deletes the previous
    // directory along with its journal.db.
    void init();
    void freshSchema();
    void refusesOtherSchemaVersions();
    void upgradesVersion1();
    void migrationMarker();
    void catchRoundTrip();
    void tripDaysAndUpserts();
    void poisByVenue();
    void pendingPhotos();
    void batchesAndTransactions();
    void badListColumnFailsTheRead();
    void writeWaitsForAnotherConnectionsLock();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dbPath() const { return m_dir->filePath("journal.db"); }
};

void TestJournalDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestJournalDatabase::freshSchema()
{
    auto db = JournalDatabase::forPath(dbPath());
    QVERIFY(!QFile::exists(dbPath())); // opened on first use
    // This first call to connection() creates the file and its tables and stamps them as schema
    // version 2.
    QCOMPARE(db->connection().execAndGet("PRAGMA user_version").getInt(), 2);

    QStringList entries;
    {
        // The indices that SQLite makes for the primary keys have a NULL sql column and are
        // skipped here; rowid order lists the rest as they were created. The enclosing block
        // finalises the statement before the database is closed further down.
        SQLite::Statement st(db->connection(), "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
        while (st.executeStep())
            entries << QString::fromStdString(st.getColumn(0).getString() + " " + st.getColumn(1).getString() + ": " +
                                              st.getColumn(2).getString());
    }
    // The comparison is on the exact stored text, so a change to a column's order, type or default
    // fails here until the expected text is updated to match.
    QCOMPARE(entries,
             QStringList({
                 "table catches: CREATE TABLE catches (id TEXT NOT NULL, title TEXT NOT NULL, species TEXT NULL, "
                 "description TEXT NULL, weight_grams REAL NULL, length_mm REAL NULL, method TEXT NULL, bait TEXT NULL, "
                 "rig TEXT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL, image_paths_json TEXT NOT NULL DEFAULT "
                 "'[]', date INTEGER NOT NULL, PRIMARY KEY (id))",
                 "table trips: CREATE TABLE trips (id TEXT NOT NULL, date INTEGER NOT NULL, normalized_date INTEGER NOT "
                 "NULL, latitude REAL NOT NULL, longitude REAL NOT NULL, temperature_high_celsius REAL NULL, "
                 "temperature_low_celsius REAL NULL, weather_code INTEGER NULL, conditions TEXT NULL, wind_speed_kmh REAL "
                 "NULL, wind_direction_degrees REAL NULL, pressure_hpa REAL NULL, humidity_percent REAL NULL, "
                 "precipitation_mm REAL NULL, venue_name TEXT NULL, venue_set_by_hand INTEGER NOT NULL DEFAULT 0, "
                 "venue_matched_from INTEGER NULL, weather_retry_due INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id))",
                 "table pois: CREATE TABLE pois (id TEXT NOT NULL, venue_name TEXT NOT NULL, type TEXT NOT NULL, label "
                 "TEXT NULL, tags_json TEXT NOT NULL DEFAULT '[]', latitude REAL NOT NULL, longitude REAL NOT NULL, "
                 "created_at INTEGER NOT NULL, PRIMARY KEY (id))",
                 "table pending_photos: CREATE TABLE pending_photos (id TEXT NOT NULL, image_path TEXT NOT NULL, date "
                 "INTEGER NULL, PRIMARY KEY (id))",
                 "table journal_migration_states: CREATE TABLE journal_migration_states (key TEXT NOT NULL, value TEXT "
                 "NOT NULL, PRIMARY KEY (key))",
                 "index idx_trips_normalized_date: CREATE INDEX idx_trips_normalized_date ON trips(normalized_date)",
                 "index idx_pois_venue_name: CREATE INDEX idx_pois_venue_name ON pois(venue_name)",
             }));
    // SQLite drops IF NOT EXISTS from the text it stores, so the statement as issued differs from
    // the one listed above.
    QVERIFY(JournalDatabase::catches().createStatement().startsWith("CREATE TABLE IF NOT EXISTS catches ("));
    QVERIFY(!db->getMigrationState());
    // Ordinary rowid tables.
    QCOMPARE(scalarText(*db, "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%WITHOUT ROWID%'"), QStringLiteral("0"));

    // Reopening a current file keeps it as it is.
    db->close();
    auto again = JournalDatabase::forPath(dbPath());
    QCOMPARE(again->catchesDao().getAll().size(), 0);
    QCOMPARE(again->connection().execAndGet("SELECT count(*) FROM sqlite_master").getInt(), 12); // 5 tables, their 5 key indices, 2 indices
}

void TestJournalDatabase::refusesOtherSchemaVersions()
{
    {
        // Leaves a file marked one version newer than the current 2. The block closes this raw
        // connection before the journal opens the same file.
        SQLite::Database raw(dbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("PRAGMA user_version = 3");
    }
    // Creating the object succeeds because nothing is opened yet. The error comes at first use,
    // and again on the next call, so a failed open doesn't leave a half-usable database behind.
    auto db = JournalDatabase::forPath(dbPath());
    QVERIFY_THROWS_EXCEPTION(JournalDataError, db->getMigrationState());
    QVERIFY_THROWS_EXCEPTION(JournalDataError, db->catchesDao().getAll());
}

void TestJournalDatabase::upgradesVersion1()
{
    {
        // A journal written before trips kept their venue and weather bookkeeping.
        SQLite::Database raw(dbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The version 1 table lacks venue_set_by_hand, venue_matched_from and weather_retry_due.
        // The upgrade has to add them to a table that already holds rows.
        raw.exec("CREATE TABLE trips (id TEXT NOT NULL, date INTEGER NOT NULL, normalized_date INTEGER NOT NULL, "
                 "latitude REAL NOT NULL, longitude REAL NOT NULL, temperature_high_celsius REAL NULL, "
                 "temperature_low_celsius REAL NULL, weather_code INTEGER NULL, conditions TEXT NULL, "
                 "wind_speed_kmh REAL NULL, wind_direction_degrees REAL NULL, pressure_hpa REAL NULL, "
                 "humidity_percent REAL NULL, precipitation_mm REAL NULL, venue_name TEXT NULL, PRIMARY KEY (id))");
        raw.exec("INSERT INTO trips (id, date, normalized_date, latitude, longitude, venue_name) "
                 "VALUES ('t1', 1716000000, 1715990400, 53.5, -7.9, 'Lough Ree')");
        raw.exec("PRAGMA user_version = 1");
    }
    auto db = JournalDatabase::forPath(dbPath());
    const QList<FishingTrip> trips = db->tripsDao().getAll();
    QCOMPARE(trips.size(), 1);
    QCOMPARE(trips[0].venueName, std::optional<QString>("Lough Ree"));
    // The old row takes the defaults of the new columns: 0 for the two flags, which reads as
    // false, and NULL for venue_matched_from, which reads as an absent value.
    QVERIFY(!trips[0].venueSetByHand);
    QVERIFY(!trips[0].venueMatchedFrom);
    QVERIFY(!trips[0].weatherRetryDue);
    QCOMPARE(db->connection().execAndGet("PRAGMA user_version").getInt(), 2);

    // Gives the added columns values other than their defaults and reopens the file, which shows
    // that they are stored and that a file already upgraded opens again without losing them.
    FishingTrip t = trips[0];
    t.venueSetByHand = true;
    t.venueMatchedFrom = 3;
    t.weatherRetryDue = true;
    db->tripsDao().upsert(t);
    db->close();
    auto again = JournalDatabase::forPath(dbPath());
    QCOMPARE(again->tripsDao().getAll(), QList<FishingTrip>{t});
}

void TestJournalDatabase::migrationMarker()
{
    auto db = JournalDatabase::forPath(dbPath());
    db->setMigrationState();
    // Setting the marker twice must be harmless: the key is the primary key, so the second call
    // may not add a row or fail.
    db->setMigrationState();
    QCOMPARE(db->getMigrationState().value(), QStringLiteral("done"));
    // Joins the row count and the key into one text: 1 row and json_import_v1 give
    // "1json_import_v1".
    QCOMPARE(scalarText(*db, "SELECT count(*) || key FROM journal_migration_states"), QStringLiteral("1json_import_v1"));
    db->close();
    // A closed database doesn't reopen itself on the next call; it throws, and a new object is
    // needed to go on.
    QVERIFY_THROWS_EXCEPTION(JournalDataError, db->getMigrationState());
}

void TestJournalDatabase::catchRoundTrip()
{
    auto db = JournalDatabase::forPath(dbPath());
    // The 750 milliseconds are there to be lost: dates are stored in whole seconds, so
    // 10:20:30.750 comes back as 10:20:30.
    Catch c = makeCatch("c1", DateTime::local(2024, 5, 18, 10, 20, 30, 750));
    // The path holds single backslashes, which JSON doubles in the stored column, while é and the
    // forward slashes are stored unescaped. Reading must undo the doubling.
    c.imagePaths = {"C:\\Photos\\Hecht.jpg", "photos/2024/05/été.jpg"};
    c.weightGrams = 1234.5;
    c.species = "Pike";
    db->catchesDao().upsert(c);

    QCOMPARE(scalarText(*db, "SELECT image_paths_json FROM catches"),
             QStringLiteral(R"(["C:\\Photos\\Hecht.jpg","photos/2024/05/été.jpg"])"));
    // Checks the storage type too, since SQLite lets a column hold a value of another type than
    // the one declared.
    QCOMPARE(scalarText(*db, "SELECT typeof(date) || ' ' || date FROM catches"),
             QStringLiteral("integer %1").arg(c.date.toEpochSeconds()));

    const QList<Catch> all = db->catchesDao().getAll();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().date, DateTime::local(2024, 5, 18, 10, 20, 30));
    QCOMPARE(all.first().imagePaths.first(), QStringLiteral("C:\\Photos\\Hecht.jpg"));
    // Every other field must survive unchanged, so the expected value differs from the original in
    // its date alone.
    Catch expected = c;
    expected.date = DateTime::local(2024, 5, 18, 10, 20, 30);
    QCOMPARE(all.first(), expected);

    // A write clears a column whose field became absent; deleting a missing id is no error.
    c.species.reset();
    db->catchesDao().upsert(c);
    QVERIFY(!db->catchesDao().getAll().first().species);
    db->catchesDao().deleteById("nope");
    db->catchesDao().deleteById("c1");
    QVERIFY(db->catchesDao().getAll().isEmpty());
}

void TestJournalDatabase::tripDaysAndUpserts()
{
    auto db = JournalDatabase::forPath(dbPath());
    TripsDao &trips = db->tripsDao();
    // The last second of the day is the edge case for normalized_date, which must hold local
    // midnight of 18 May, not of the 19th.
    FishingTrip late = makeTrip("t1", DateTime::local(2024, 5, 18, 23, 59, 59));
    late.venueName = "Lough Ree";
    late.weatherCode = 61;
    trips.upsert(late);
    trips.upsert(makeTrip("t2", DateTime::local(2024, 5, 19, 8)));
    QCOMPARE(scalarText(*db, "SELECT normalized_date FROM trips WHERE id = 't1'"),
             QString::number(DateTime::local(2024, 5, 18).toEpochSeconds()));

    // The probe is reduced to its local day before the lookup, so midnight, midday and the last
    // millisecond of 18 May all find t1. Rounding 23:59:59.999 up to the next second would land on
    // the 19th and find t2.
    for (const DateTime &probe : {DateTime::local(2024, 5, 18), DateTime::local(2024, 5, 18, 12, 30),
                                  DateTime::local(2024, 5, 18, 23, 59, 59, 999)})
        QCOMPARE(trips.getByDate(probe).value().id, QStringLiteral("t1"));
    QVERIFY(!trips.getByDate(DateTime::local(2024, 5, 17, 23, 59)));
    QCOMPARE(trips.getByDate(DateTime::local(2024, 5, 18, 6)).value().weatherCode, std::optional<int>(61));

    // Upsert by id keeps the row (and its rowid); an absent field writes NULL.
    const QString rowidBefore = scalarText(*db, "SELECT rowid FROM trips WHERE id = 't1'");
    late.venueName = "Lough Derg";
    trips.upsert(late);
    QCOMPARE(trips.getAll().size(), 2);
    QCOMPARE(trips.getAll().first().venueName.value(), QStringLiteral("Lough Derg"));
    // The rowid shows that the row was updated in place. Deleting and inserting it again would
    // have moved t1 from rowid 1 to 3, as t2 already holds 2.
    QCOMPARE(scalarText(*db, "SELECT rowid FROM trips WHERE id = 't1'"), rowidBefore);
    late.venueName.reset();
    trips.upsert(late);
    QCOMPARE(scalarText(*db, "SELECT venue_name IS NULL FROM trips WHERE id = 't1'"), QStringLiteral("1"));

    // Two trips on one day: the lookup fails rather than picking one.
    trips.upsert(makeTrip("t3", DateTime::local(2024, 5, 18, 7)));
    QVERIFY_THROWS_EXCEPTION(JournalDataError, trips.getByDate(DateTime::local(2024, 5, 18)));

    // Nothing cascades.
    db->catchesDao().upsert(makeCatch("c1", DateTime::local(2024, 5, 19, 9)));
    // The catch falls on the same day as trip t2 and still outlives it.
    trips.deleteById("t2");
    QCOMPARE(db->catchesDao().getAll().size(), 1);
}

void TestJournalDatabase::poisByVenue()
{
    auto db = JournalDatabase::forPath(dbPath());
    PoisDao &pois = db->poisDao();
    Poi a = makePoi("p1", "Lough Ree");
    // The quotes inside the tag must be escaped in the JSON column and restored on reading for the
    // comparison with a to hold.
    a.tags = {"parking", "Jetty \"north\""};
    pois.upsertMany({a, makePoi("p2", "Lough Derg"), makePoi("p3", "Lough Ree")});
    QCOMPARE(pois.getByVenueName("Lough Ree").size(), 2);
    QCOMPARE(pois.getByVenueName("Lough Ree").first(), a);
    // Venue names match exactly, including case.
    QVERIFY(pois.getByVenueName("lough ree").isEmpty());
    QCOMPARE(pois.getAll().size(), 3);
}

void TestJournalDatabase::pendingPhotos()
{
    auto db = JournalDatabase::forPath(dbPath());
    // A photo may have no date; it is stored as NULL and must come back as an absent value, not as
    // the epoch.
    PendingPhoto undated{"x1", "photos/pending/a.jpg", std::nullopt};
    PendingPhoto dated{"x2", "photos/pending/b.jpg", DateTime::local(2024, 5, 18, 6, 0, 1)};
    db->pendingPhotosDao().upsertMany({undated, dated});
    QCOMPARE(db->pendingPhotosDao().getAll(), QList<PendingPhoto>({undated, dated}));
    QCOMPARE(scalarText(*db, "SELECT count(*) FROM pending_photos WHERE date IS NULL"), QStringLiteral("1"));
    db->pendingPhotosDao().clearAll();
    QVERIFY(db->pendingPhotosDao().getAll().isEmpty());
}

void TestJournalDatabase::batchesAndTransactions()
{
    auto db = JournalDatabase::forPath(dbPath());
    db->connection(); // schema created before counting

    int statements = 0;
    // SQLite reports each statement as it starts to run, a BEGIN or COMMIT included. A count of 0
    // therefore means that an empty batch returns before it even opens a transaction.
    sqlite3_trace_v2(db->connection().getHandle(), SQLITE_TRACE_STMT, countStatements, &statements);
    db->catchesDao().upsertMany({});
    db->tripsDao().upsertMany({});
    db->poisDao().upsertMany({});
    db->pendingPhotosDao().upsertMany({});
    QCOMPARE(statements, 0);
    // Removes the callback, so the writes below no longer touch the counter.
    sqlite3_trace_v2(db->connection().getHandle(), 0, nullptr, nullptr);

    // A batch in an enclosing transaction that fails leaves nothing behind.
    QList<Catch> batch;
    for (int i = 0; i < 50; ++i)
        batch << makeCatch(QString::number(i), DateTime::local(2024, 5, 18, 8));
    // upsertMany() has to join the transaction already open, because SQLite can't nest one BEGIN
    // in another. If it committed by itself, the 50 rows would survive the exception. The
    // exception also reaches the caller with its own type after the rollback.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, db->transaction([&] {
        db->catchesDao().upsertMany(batch);
        throw std::runtime_error("later step failed");
    }));
    QVERIFY(db->catchesDao().getAll().isEmpty());

    // The same id twice in one batch: the later one wins.
    Catch later = batch.at(1);
    // Turns a copy of the second catch into a rival for id "0", so both entries of the batch aim
    // at one row.
    later.id = batch.at(0).id;
    later.title = "Later";
    db->catchesDao().upsertMany({batch.at(0), later});
    QCOMPARE(db->catchesDao().getAll().size(), 1);
    QCOMPARE(db->catchesDao().getAll().first().title, QStringLiteral("Later"));
}

void TestJournalDatabase::badListColumnFailsTheRead()
{
    auto db = JournalDatabase::forPath(dbPath());
    // c1 stays valid throughout, so the loop shows that one bad row fails the whole read instead
    // of being left out of the result.
    db->catchesDao().upsert(makeCatch("c1", DateTime::local(2024, 5, 18)));
    db->catchesDao().upsert(makeCatch("c2", DateTime::local(2024, 5, 18)));
    // The three values fail in different ways: an array whose element isn't a string, valid JSON
    // that isn't an array, and text that isn't JSON.
    for (const char *bad : {"UPDATE catches SET image_paths_json = '[1]' WHERE id = 'c2'",
                            "UPDATE catches SET image_paths_json = '{\"a\":1}' WHERE id = 'c2'",
                            "UPDATE catches SET image_paths_json = 'not json' WHERE id = 'c2'"}) {
        db->connection().exec(bad);
        QVERIFY_THROWS_EXCEPTION(JournalDataError, db->catchesDao().getAll());
    }
    db->connection().exec("UPDATE catches SET image_paths_json = '[]' WHERE id = 'c2'");
    QCOMPARE(db->catchesDao().getAll().size(), 2); // still usable
}

void TestJournalDatabase::writeWaitsForAnotherConnectionsLock()
{
    auto db = JournalDatabase::forPath(dbPath());
    // Opens the journal before the lock is taken: creating the schema writes as well, and the
    // second connection below opens an existing file without creating one.
    db->connection();
    // Another connection (a backup step, a second process) holds the write lock for a moment.
    SQLite::Database other(dbPath().toStdString(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would put it off until the first
    // write, and the upsert would meet no lock.
    other.exec("BEGIN IMMEDIATE");
    // The lock must be released from another thread, as this one is blocked inside the upsert. To
    // pass, the journal's connection has to keep retrying for longer than the 300 milliseconds.
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    db->catchesDao().upsert(makeCatch("c1", DateTime::local(2024, 5, 18))); // waits instead of failing
    // Joining ends the thread's use of other before that connection is destroyed; destroying a
    // std::thread that is still joinable would end the program.
    release.join();
    QCOMPARE(db->catchesDao().getAll().size(), 1);
}

QTEST_GUILESS_MAIN(TestJournalDatabase)
#include "test_journal_database.moc"
