/*
 * Runs the venue store against real SQLite files in a temporary directory and checks both what the
 * data access object returns and what lies in the tables. A typical test opens a database by path,
 * writes through the access object, then reads back through it and, where that matters, through
 * raw SQL on the same connection. A recurring concern is that the venues table and the spatial
 * index venues_rtree stay in step through inserts, moves, deletes, failed batches and upgrades.
 */
#include <QtTest>

#include "utils/log.h"
#include "venues/data/venues_dao.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {

// Gives a record that passes the two-letter country rule, with no outline, so its bounding box is
// the single point lat, lng.
Venue venue(const QString &id, const QString &name, double lat, double lng)
{
    Venue v;
    v.id = id;
    v.name = name;
    v.type = VenueType::lake;
    v.region = "Clare";
    v.country = "IE";
    v.latitude = lat;
    v.longitude = lng;
    return v;
}

// Counts the statements SQLite runs on a connection.
struct StatementCounter {
    // SQLite keeps one trace callback per connection and holds the raw this pointer, so the
    // counter must stay at one address and be destroyed before the connection. Declaring it after
    // the database in a test gives that order.
    explicit StatementCounter(SQLite::Database &db) : db(db)
    {
        sqlite3_trace_v2(db.getHandle(), SQLITE_TRACE_STMT, &StatementCounter::trace, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr); }
    static int trace(unsigned, void *self, void *, void *)
    {
        ++static_cast<StatementCounter *>(self)->count;
        return 0;
    }
    SQLite::Database &db;
    int count = 0;
};

QStringList names(const QList<Venue> &venues)
{
    QStringList out;
    for (const auto &v : venues)
        out.append(v.name);
    out.sort();
    return out;
}

qint64 rtreeRows(SQLite::Database &db)
{
    return db.execAndGet("SELECT count(*) FROM venues_rtree").getInt64();
}

// The schema of version 1: the tables and indexes, without the spatial index.
void writeVersion1(const QString &path, const QList<Venue> &venues)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(R"(CREATE TABLE venues (id TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, region TEXT NOT NULL,
      country TEXT NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL, description TEXT NOT NULL DEFAULT '',
      fish_species_json TEXT NOT NULL DEFAULT '[]', boundary_points_json TEXT NULL,
      hidden INTEGER NOT NULL DEFAULT 0 CHECK ("hidden" IN (0, 1)), visibility TEXT NOT NULL, published_by TEXT NULL,
      published_at INTEGER NULL, published_version INTEGER NULL,
      is_downloaded INTEGER NOT NULL DEFAULT 0 CHECK ("is_downloaded" IN (0, 1)),
      image_paths_json TEXT NOT NULL DEFAULT '[]', ranking INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (id)))");
    db.exec(R"(CREATE TABLE migration_states ("key" TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY ("key")))");
    db.exec("CREATE INDEX idx_venues_country_ranking ON venues(country, ranking DESC, name)");
    db.exec("CREATE INDEX idx_venues_name ON venues(name)");
    SQLite::Statement insert(db, "INSERT INTO venues (id, name, type, region, country, latitude, longitude, description, "
                                 "fish_species_json, boundary_points_json, hidden, visibility, published_by, published_at, "
                                 "published_version, is_downloaded, image_paths_json, ranking) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto &v : venues) {
        // The placeholders are unnamed, so the column list above has to keep the order in which
        // venueToCompanion binds its values.
        venueToCompanion(v, insert);
        insert.exec();
        insert.reset();
    }
    // A new SQLite file reports user_version 0; without this stamp it would not pass for a version
    // 1 file.
    db.exec("PRAGMA user_version = 1");
}

} // namespace

class TestVenueDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before each test function and again before each data row, and the growing
    // number gives each run its own file: venue-1.db, venue-2.db and so on. No rows carry over
    // between tests, although the directory is shared by the whole class.
    void init() { QVERIFY(m_dir.isValid()); m_path = m_dir.filePath(QString("venue-%1.db").arg(++m_n)); }
    void schema();
    void rowRoundTrip();
    void boundingBox_data();
    void boundingBox();
    void upsertKeepsRowidAndMovesBox();
    void viewportEdges();
    void emptyBatchRunsNoSql();
    void countryRuleRollsBackBatch_data();
    void countryRuleRollsBackBatch();
    void deleteByNameRemovesAllOfThatName();
    void migrationState();
    void upgradeFromVersion1();
    void badRowIsSkipped_data();
    void badRowIsSkipped();

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_n = 0;
};

void TestVenueDatabase::schema()
{
    auto db = VenueDatabase::forPath(m_path);
    QCOMPARE(db->schemaVersion(), 2);
    {
    // The inner block finalises both statements before db.reset() below, because SQLite does not
    // fully close a connection that still has statements open. The filters hide SQLite's own
    // objects and the helper tables of the R-tree; venues_rtree itself stays, since the pattern
    // asks for at least one more character.
    SQLite::Statement s(db->db(), "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                  "AND name NOT LIKE 'venues_rtree_%' ORDER BY rowid");
    QStringList objects;
    while (s.executeStep())
        objects.append(QString::fromStdString(s.getColumn(0).getString() + ":" + s.getColumn(1).getString()));
    QCOMPARE(objects, (QStringList{"table:venues", "table:migration_states", "index:idx_venues_country_ranking",
                                   "index:idx_venues_name", "table:venues_rtree"}));
    // Booleans are checked by the table itself.
    QVERIFY_THROWS_EXCEPTION(SQLite::Exception,
                             db->db().exec("INSERT INTO venues (id, name, type, region, country, latitude, longitude, "
                                           "visibility, hidden) VALUES ('a','a','lake','','IE',0,0,'personal',2)"));
    db->db().exec("INSERT INTO venues (id, name, type, region, country, latitude, longitude, visibility) "
                  "VALUES ('a','a','lake','','IE',0,0,'personal')");
    SQLite::Statement d(db->db(), "SELECT description, fish_species_json, hidden, is_downloaded, image_paths_json, "
                                  "ranking, boundary_points_json FROM venues");
    QVERIFY(d.executeStep());
    QCOMPARE(d.getColumn(1).getString(), std::string("[]"));
    QCOMPARE(d.getColumn(5).getInt(), 0);
    QVERIFY(d.getColumn(6).isNull());
    }
    // Reopening leaves a current file alone.
    db.reset();
    QCOMPARE(VenueDatabase::forPath(m_path)->schemaVersion(), 2);
}

void TestVenueDatabase::rowRoundTrip()
{
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    Venue v = venue("id-1", "Lough \"Derg\"", 53.0, -8.25);
    v.fishSpecies = {"Pike", "Brown trout"};
    v.boundaryPoints = BoundaryPoints{{53.2, -8.1}, {52.9, -7.8}, {53.0, -8.0}};
    v.hidden = true;
    v.visibility = VenueVisibility::shared;
    v.publishedBy = "Ann";
    // The 750 milliseconds are there to be lost: the column holds whole epoch seconds, so the
    // value reads back as 22:13:20.000.
    v.publishedAt = DateTime::utc(2023, 11, 14, 22, 13, 20, 750);
    v.publishedVersion = 7;
    v.isDownloaded = true;
    v.imagePaths = {"a.jpg"};
    v.ranking = 12;
    dao.upsert(v);

    SQLite::Statement raw(db->db(), "SELECT fish_species_json, boundary_points_json, published_at, hidden FROM venues");
    QVERIFY(raw.executeStep());
    QCOMPARE(raw.getColumn(0).getString(), std::string(R"(["Pike","Brown trout"])"));
    QCOMPARE(raw.getColumn(1).getString(), std::string("[[53.2,-8.1],[52.9,-7.8],[53.0,-8.0]]"));
    QCOMPARE(raw.getColumn(2).getInt64(), DateTime::utc(2023, 11, 14, 22, 13, 20).toEpochSeconds());
    QCOMPARE(raw.getColumn(3).getInt(), 1);

    const QList<Venue> all = dao.getAll();
    QCOMPARE(all.size(), 1);
    const Venue &back = all[0];
    QCOMPARE(back.publishedAt, std::optional<DateTime>(DateTime::utc(2023, 11, 14, 22, 13, 20)));
    QVERIFY(back.publishedAt->isUtc());
    Venue expected = v;
    expected.publishedAt = DateTime::utc(2023, 11, 14, 22, 13, 20);
    QCOMPARE(QString::fromStdString(back.toJson().dump()), QString::fromStdString(expected.toJson().dump()));
    QCOMPARE(dao.allIdsAndVersions(), (QList<IdAndVersion>{{"id-1", 7}}));
}

void TestVenueDatabase::boundingBox_data()
{
    QTest::addColumn<QList<QList<double>>>("points");
    QTest::addColumn<QList<double>>("box");
    // The box is listed as lowest latitude, highest latitude, lowest longitude, highest longitude.
    // The venue's own position (53, -8) lies inside this outline and does not widen it.
    QTest::newRow("outline") << QList<QList<double>>{{53.2, -8.1}, {52.9, -7.8}} << QList<double>{52.9, 53.2, -8.1, -7.8};
    // With the single outline point (54, -9), the box must span from there to the position (53,
    // -8), giving 53 to 54 and -9 to -8.
    QTest::newRow("single point") << QList<QList<double>>{{54.0, -9.0}} << QList<double>{53.0, 54.0, -9.0, -8.0};
    QTest::newRow("none") << QList<QList<double>>{} << QList<double>{53.0, 53.0, -8.0, -8.0};
}

void TestVenueDatabase::boundingBox()
{
    QFETCH(QList<QList<double>>, points);
    QFETCH(QList<double>, box);
    Venue v = venue("a", "A", 53.0, -8.0);
    if (!points.isEmpty()) {
        v.boundaryPoints = BoundaryPoints{};
        for (const auto &p : points)
            v.boundaryPoints->append({p[0], p[1]});
    }
    QCOMPARE(bboxForVenue(v), (VenueBoundingBox{box[0], box[1], box[2], box[3]}));
}

void TestVenueDatabase::upsertKeepsRowidAndMovesBox()
{
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    dao.upsertMany({venue("a", "A", 53.0, -8.0), venue("b", "B", 52.0, -9.0)});
    // The update must happen in place. With a inserted first, a has rowid 1 and b has 2, so a
    // delete and re-insert, as INSERT OR REPLACE does, would give a the rowid 3 and fail the
    // comparison below.
    const qint64 rowid = db->db().execAndGet("SELECT rowid FROM venues WHERE id = 'a'").getInt64();
    Venue moved = venue("a", "A moved", 10.0, 10.0);
    moved.region = "Elsewhere";
    dao.upsert(moved);
    QCOMPARE(db->db().execAndGet("SELECT rowid FROM venues WHERE id = 'a'").getInt64(), rowid);
    QCOMPARE(rtreeRows(db->db()), 2);
    // The arguments run north, east, south, west. This window surrounds the old position (53, -8),
    // so a hit would mean the old index entry survived the move.
    QVERIFY(dao.findInBounds(53.5, -7.5, 52.5, -8.5).isEmpty());
    const QList<Venue> found = dao.findInBounds(10.5, 10.5, 9.5, 9.5);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].name, QStringLiteral("A moved"));
    QCOMPARE(found[0].region, QStringLiteral("Elsewhere"));
}

void TestVenueDatabase::viewportEdges()
{
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    Venue lake = venue("a", "A", 53.0, -8.0);
    lake.boundaryPoints = BoundaryPoints{{53.2, -8.1}, {52.9, -7.8}};
    dao.upsertMany({lake, venue("b", "B", 40.0, 0.0)});
    // north, east, south, west
    QCOMPARE(names(dao.findInBounds(52.9, -7.0, 52.0, -9.0)), QStringList{"A"}); // touches on its south edge
    QCOMPARE(names(dao.findInBounds(54.0, -8.1, 53.0, -9.0)), QStringList{"A"}); // touches on its west edge
    // Lowering the north limit by 0.01 leaves a gap below 52.9. That is much larger than the
    // rounding of the 32-bit coordinates an SQLite R-tree stores, so the result does not hinge on
    // it.
    QVERIFY(dao.findInBounds(52.89, -7.0, 52.0, -9.0).isEmpty());
    QCOMPARE(names(dao.findInBounds(60.0, 10.0, 30.0, -10.0)), (QStringList{"A", "B"}));
}

void TestVenueDatabase::emptyBatchRunsNoSql()
{
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    StatementCounter counter(db->db());
    dao.upsertMany({});
    QCOMPARE(counter.count, 0);
    // Shows that the counter does see statements; without this step a callback that was not
    // registered would also give the expected 0.
    dao.upsertMany({venue("a", "A", 1, 1)});
    QVERIFY(counter.count > 0);
}

void TestVenueDatabase::countryRuleRollsBackBatch_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("message");
    QTest::newRow("short") << "I" << "Must at least be 2 characters long.";
    QTest::newRow("empty") << "" << "Must at least be 2 characters long.";
    QTest::newRow("long") << "IRL" << "Must at most be 2 characters long.";
}

void TestVenueDatabase::countryRuleRollsBackBatch()
{
    QFETCH(QString, country);
    QFETCH(QString, message);
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    Venue bad = venue("b", "B", 1, 1);
    bad.country = country;
    try {
        // The valid venue comes first, so a batch that stopped at the bad one without undoing its
        // work would leave a behind. The checks below cover the table and the spatial index
        // separately.
        dao.upsertMany({venue("a", "A", 1, 1), bad});
        QFAIL("no validation error");
    } catch (const VenueValidationError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QVERIFY(dao.getAll().isEmpty());
    QCOMPARE(rtreeRows(db->db()), 0);
    QVERIFY_THROWS_EXCEPTION(VenueValidationError, dao.upsert(bad));
}

void TestVenueDatabase::deleteByNameRemovesAllOfThatName()
{
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    // Two ids share one name, because deletion goes by name and not by the primary key. Their
    // index entries have to go too, hence the count of 1 and the search over the whole globe.
    dao.upsertMany({venue("a", "Twin", 1, 1), venue("b", "Twin", 2, 2), venue("c", "Other", 3, 3)});
    dao.deleteByName("Twin");
    QCOMPARE(names(dao.getAll()), QStringList{"Other"});
    QCOMPARE(rtreeRows(db->db()), 1);
    QCOMPARE(names(dao.findInBounds(90, 180, -90, -180)), QStringList{"Other"});
}

void TestVenueDatabase::migrationState()
{
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    QVERIFY(!dao.getMigrationState());
    dao.setMigrationState();
    // The second call must neither fail nor add a row; the count below confirms that one row
    // remains.
    dao.setMigrationState();
    QCOMPARE(dao.getMigrationState(), std::optional<QString>("done"));
    QCOMPARE(db->db().execAndGet("SELECT count(*) FROM migration_states").getInt(), 1);
}

void TestVenueDatabase::upgradeFromVersion1()
{
    Venue lake = venue("a", "A", 53.0, -8.0);
    // The outline point lies away from the position, so the box runs from 53 to 54 and from -9 to
    // -8. Searching at its corner (54, -9) finds the venue only if the upgrade fills the index
    // from the outline and not just the position.
    lake.boundaryPoints = BoundaryPoints{{54.0, -9.0}};
    writeVersion1(m_path, {lake, venue("b", "B", 40.0, 1.0)});
    {
        auto db = VenueDatabase::forPath(m_path);
        QCOMPARE(db->schemaVersion(), 2);
        QCOMPARE(rtreeRows(db->db()), 2);
        VenuesDao dao(*db);
        QCOMPARE(names(dao.findInBounds(54.0, -9.0, 54.0, -9.0)), QStringList{"A"});
        QCOMPARE(names(dao.findInBounds(40.0, 1.0, 40.0, 1.0)), QStringList{"B"});
    }
    const QString empty = m_dir.filePath("empty-v1.db");
    writeVersion1(empty, {});
    auto db = VenueDatabase::forPath(empty);
    QCOMPARE(db->schemaVersion(), 2);
    QCOMPARE(rtreeRows(db->db()), 0);
}

void TestVenueDatabase::badRowIsSkipped_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("unknown type") << "type = 'pond'";
    QTest::newRow("unknown visibility") << "visibility = 'public'";
    QTest::newRow("species not texts") << "fish_species_json = '[1]'";
    // 1e999 is well-formed JSON but too large for a double, so nlohmann::json fails with an
    // out_of_range error instead of a parse_error. The row must be skipped for that kind of
    // failure too.
    QTest::newRow("species overflowing number") << "fish_species_json = '[1e999]'";
    QTest::newRow("images not JSON") << "image_paths_json = '[\"a\"'";
    QTest::newRow("outline overflowing number") << "boundary_points_json = '[[1e999, 0]]'";
}

void TestVenueDatabase::badRowIsSkipped()
{
    // One damaged row costs that venue only, never the catalogue; it is logged.
    QFETCH(QString, damage);
    auto db = VenueDatabase::forPath(m_path);
    VenuesDao dao(*db);
    dao.upsertMany({venue("a", "A", 1, 1), venue("b", "B", 1, 1)});
    db->db().exec(("UPDATE venues SET " + damage + " WHERE id = 'b'").toStdString());

    SQLite::Statement row(db->db(), "SELECT * FROM venues WHERE id = 'b'");
    QVERIFY(row.executeStep());
    // Reading the row directly throws; the list reads below have to catch that for the one row and
    // carry on with the rest.
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, venueFromRow(row));

    LogCapture log;
    QCOMPARE(names(dao.getAll()), QStringList{"A"});
    QCOMPARE(names(dao.findInBounds(2, 2, 0, 0)), QStringList{"A"});
    QStringList skipped;
    QCOMPARE(names(VenuesDao::readAllFrom(m_path, skipped)), QStringList{"A"});
    QCOMPARE(skipped.size(), 1);
    QVERIFY2(skipped[0].contains("b"), qPrintable(skipped[0]));
    // getAll and findInBounds account for the two warnings. readAllFrom meets the same row but
    // hands its report back in skipped.
    QCOMPARE(log.messages(LogLevel::Warning, "VenueStorage"),
             (QStringList{"Skipped a venue row that cannot be read", "Skipped a venue row that cannot be read"}));
}

QTEST_GUILESS_MAIN(TestVenueDatabase)
#include "test_venue_database.moc"
