/*
 * Tests the one-time import of a folder of JSON files into the SQLite journal by calling
 * DatabaseService::configure() on a real temporary directory. A test lays out files below the
 * library folder with write(), configures a service on the directory above it, and then checks
 * that the log, the rows, the files on disk and the stored migration state agree. A second service
 * configured on the same root plays the next launch, which shows what a finished or a failed
 * import leaves behind. The state shared by the helpers is the temporary directory, which init()
 * replaces before each run.
 */
#include <QtTest>

#include <QRegularExpression>

#include "data/catches_dao.h"
#include "services/database_service.h"
#include "services/database_service_io.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
// A null id leaves the key out altogether: catchJson(QString(), "No id") starts with {"title":"No
// id". Both values go in unescaped, so they must hold no quotes or backslashes.
QByteArray catchJson(const QString &id, const QString &title)
{
    const QString idPart = id.isNull() ? QString() : QStringLiteral(R"("id":"%1",)").arg(id);
    return QStringLiteral(R"({%1"title":"%2","latitude":53.5,"longitude":-7.5,"imagePaths":["photos/a.jpg"],)"
                          R"("date":"2024-05-18T06:42:10.000"})")
        .arg(idPart, title)
        .toUtf8();
}

// Takes the whole id fragment with its trailing comma rather than a value, so that a caller can
// write a real id, an explicit null or no key at all. A fragment without the comma would make the
// JSON invalid.
QByteArray tripJson(const QString &idPart)
{
    return QStringLiteral(R"({%1"date":"2024-05-18T00:00:00.000","latitude":1,"longitude":2,"weatherCode":3})")
        .arg(idPart)
        .toUtf8();
}

// The five captures are, in order, catches, trips, pois, pending and quarantined. The duration is
// matched but not captured because it differs from run to run, and the anchors make the pattern
// cover the whole line.
const QString kSummary = QStringLiteral(
    R"(^info DatabaseService: JSON → SQLite migration complete in \d+ms: (\d+) catches, (\d+) trips, (\d+) pois, (\d+) pending, (\d+) quarantined$)");

// The counts of the summary line, or empty when there is none.
QStringList summaryCounts(const LogCapture &log)
{
    const QRegularExpression re(kSummary);
    // The first matching line wins. An empty result can never equal an expected list of five, so a
    // missing summary also fails the tests that compare counts.
    for (const QString &line : log.lines()) {
        const auto m = re.match(line);
        if (m.hasMatch())
            return {m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5)};
    }
    return {};
}
} // namespace

class TestLegacyImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so the two rows
    // of corruptFilesAreNeverLost do not see each other's files.
    void init();
    void noLegacyFolderWritesTheMarker();
    void importsQuarantinesAndBacksUp();
    void existingBackupMeansDelete();
    void failedStoreRollsBackAndRetries();
    void corruptFilesAreNeverLost_data();
    void corruptFilesAreNeverLost();
    void unmovableCorruptFileKeepsTheLegacyFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString root() const { return m_dir->path(); }
    // The service is given root() but keeps its files one level lower, so the paths checked on
    // disk start here.
    QString library() const { return m_dir->path() + "/Lunkerlog"; }
    void write(const QString &relative, const QByteArray &data)
    {
        // A failed QVERIFY returns from this helper only: the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(testsupport::writeFile(library() + "/" + relative, data));
    }
};

void TestLegacyImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLegacyImport::noLegacyFolderWritesTheMarker()
{
    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));
    // The whole log is compared, so a run without a legacy folder must not write a summary or a
    // warning.
    QCOMPARE(log.lines(), QStringList({"info DatabaseService: Configured with path: " + root()}));
    QCOMPARE(service.database()->getMigrationState().value(), QStringLiteral("done"));

    // Once done, a "data" folder that appears later is never looked at.
    write("data/catches/1.json", catchJson("c1", "Late"));
    // Configured on the same root, this service reads the "done" state stored by the first one,
    // which is why the new folder is neither imported nor moved.
    DatabaseService again;
    blockingWait(again.configure(root()));
    QVERIFY(blockingWait(again.getAllCatches()).isEmpty());
    QVERIFY(QFile::exists(library() + "/data/catches/1.json"));
    QCOMPARE(again.lastImport().outcome, LegacyImportReport::Outcome::AlreadyDone);
}

void TestLegacyImport::importsQuarantinesAndBacksUp()
{
    write("data/catches/1.json", catchJson("c1", "One"));
    write("data/catches/2.json", catchJson("c2", "Two"));
    // A catch without an id is still imported; the check on the id's form further down covers the
    // one it is given.
    write("data/catches/3.json", catchJson(QString(), "No id"));
    write("data/catches/broken.json", "{ this is not json");
    // The suffix match is case-sensitive: this file is not imported and not quarantined, it just
    // travels along into the backup folder.
    write("data/catches/upper.JSON", catchJson("c9", "Ignored"));
    write("data/catches/notes.txt", "ignored");
    write("data/catches/nested/4.json", catchJson("c4", "Nested")); // not recursed into
    write("data/trips/a.json", tripJson(R"("id":null,)"));
    write("data/trips/b.json", tripJson(""));
    write("data/trips/c.json", tripJson(R"("id":"t3",)"));
    // Differs from the accepted trips in the number 3.0 where they have 3, and this is enough to
    // have the file quarantined.
    write("data/trips/real-code.json", R"({"date":"2024-05-18","latitude":1,"longitude":2,"weatherCode":3.0})");
    write("data/pois/p.json",
          R"({"id":"p1","venueName":"Lough Ree","type":"parking","tags":["parking"],"latitude":1,"longitude":2,"createdAt":"2024-05-18T10:00:00.000"})");
    // Valid JSON, but an array where a record has to be an object, so it counts as corrupt.
    write("data/pois/array.json", "[1,2]");
    write("data/pending/x.json", R"({"id":"x1","imagePath":"photos/pending/a.jpg"})");

    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));

    // Catches 1, 2 and 3 make three; trips a, b and c make three; then one poi and one pending
    // photo. The quarantined ones are broken.json, real-code.json and array.json. The upper-case,
    // text and nested files appear in no count.
    QCOMPARE(summaryCounts(log), QStringList({"3", "3", "1", "1", "3"}));
    const QStringList warnings = log.messages(LogLevel::Warning, "DatabaseService");
    QCOMPARE(warnings.size(), 3);
    QVERIFY(warnings.contains("Corrupt file quarantined during migration: " + library() + "/data/catches/broken.json"));
    QVERIFY(warnings.contains("Corrupt file quarantined during migration: " + library() + "/data/trips/real-code.json"));
    QVERIFY(warnings.contains("Corrupt file quarantined during migration: " + library() + "/data/pois/array.json"));
    // Every warning must also carry the reason in its error field, not just the path in its
    // message.
    for (const LogRecord &r : log.records()) {
        if (r.level == LogLevel::Warning)
            QVERIFY(r.error.has_value() && !r.error->isEmpty());
    }
    // Catches come before trips in the warnings.
    QVERIFY(warnings.first().endsWith("broken.json"));

    QCOMPARE(service.quarantinedCount(), 3);
    QCOMPARE(service.lastImport().outcome, LegacyImportReport::Outcome::Imported);

    const QList<Catch> catches = blockingWait(service.getAllCatches());
    QCOMPARE(catches.size(), 3);
    QStringList titles;
    for (const Catch &c : catches) {
        titles << c.title;
        // A generated id has the 36-character text form of a UUID. Index 14 follows eight digits,
        // a hyphen, four digits and another hyphen, so it holds the version digit, 4 for a random
        // UUID.
        if (c.title == "No id")
            QVERIFY(c.id.size() == 36 && c.id.at(14) == QLatin1Char('4'));
    }
    titles.sort();
    QCOMPARE(titles, QStringList({"No id", "One", "Two"}));

    // Two trips without an id become two rows with fresh ids.
    const QList<FishingTrip> trips = blockingWait(service.getAllTrips());
    QCOMPARE(trips.size(), 3);
    // A set drops duplicates, so a size of three proves that the two trips without an id did not
    // get the same one.
    QSet<QString> ids;
    for (const FishingTrip &t : trips)
        ids.insert(t.id);
    QCOMPARE(ids.size(), 3);
    QVERIFY(ids.contains("t3"));
    QCOMPARE(blockingWait(service.getPoisForVenue("Lough Ree")).size(), 1);
    QCOMPARE(blockingWait(service.getAllPendingPhotos()).size(), 1);

    // Files: quarantined ones moved, the rest kept in the backup folder.
    QVERIFY(QFile::exists(library() + "/quarantine/broken.json"));
    QVERIFY(QFile::exists(library() + "/quarantine/real-code.json"));
    QVERIFY(QFile::exists(library() + "/quarantine/array.json"));
    // The legacy folder is renamed as a whole after the corrupt files have been moved out, so
    // ignored files reach the backup and broken.json does not.
    QVERIFY(!QFileInfo::exists(library() + "/data"));
    QVERIFY(QFile::exists(library() + "/data.backup.pre-sqlite/catches/1.json"));
    QVERIFY(QFile::exists(library() + "/data.backup.pre-sqlite/catches/upper.JSON"));
    QVERIFY(!QFile::exists(library() + "/data.backup.pre-sqlite/catches/broken.json"));
    QCOMPARE(service.database()->getMigrationState().value(), QStringLiteral("done"));
}

void TestLegacyImport::existingBackupMeansDelete()
{
    write("data/catches/1.json", catchJson("c1", "One"));
    // With a backup already in place the legacy folder cannot be renamed to that name. It is
    // deleted after the import instead, and the older backup is neither merged into nor read.
    write("data.backup.pre-sqlite/catches/old.json", catchJson("c0", "Old"));
    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));
    QCOMPARE(summaryCounts(log), QStringList({"1", "0", "0", "0", "0"}));
    QVERIFY(!QFileInfo::exists(library() + "/data"));
    QVERIFY(QFile::exists(library() + "/data.backup.pre-sqlite/catches/old.json"));
    QVERIFY(!QFile::exists(library() + "/data.backup.pre-sqlite/catches/1.json"));
}

void TestLegacyImport::failedStoreRollsBackAndRetries()
{
    write("data/catches/1.json", catchJson("c1", "One"));
    write("data/trips/a.json", tripJson(R"("id":"t1",)"));
    write("data/catches/broken.json", "nope");
    {
        // A database on which storing trips fails.
        auto db = JournalDatabase::forPath(library() + "/journal.db");
        // The trigger is stored in the database file, so it also fires on the connection the
        // service opens later. The enclosing block ends this connection first. The text 'disk
        // full' is what the logged error must contain.
        db->connection().exec("CREATE TRIGGER refuse BEFORE INSERT ON trips BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    {
        LogCapture log;
        DatabaseService service;
        blockingWait(service.configure(root()));
        QVERIFY(log.contains(LogLevel::Error, "DatabaseService", "JSON → SQLite migration failed; will retry next launch"));
        QVERIFY(log.records().last().error.value().contains("disk full"));
        QVERIFY(summaryCounts(log).isEmpty());
        QCOMPARE(service.lastImport().outcome, LegacyImportReport::Outcome::Failed);
        // No state is stored after a failure, and that is what makes the next configure() try the
        // import again.
        QVERIFY(!service.database()->getMigrationState());
        QVERIFY(blockingWait(service.getAllCatches()).isEmpty()); // rolled back with the trips
        QVERIFY(QFile::exists(library() + "/data/catches/1.json"));
        QVERIFY(QFile::exists(library() + "/quarantine/broken.json")); // stays quarantined
        service.database()->connection().exec("DROP TRIGGER refuse");
    }
    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));
    // The retry finds the same catch and trip, but counts no quarantined file, because broken.json
    // was already moved by the failed run and the rollback covers rows only.
    QCOMPARE(summaryCounts(log), QStringList({"1", "1", "0", "0", "0"}));
    QCOMPARE(blockingWait(service.getAllCatches()).size(), 1);
}

void TestLegacyImport::corruptFilesAreNeverLost_data()
{
    // The second row is the riskier one: the legacy folder is deleted at the end, so a corrupt
    // file still inside would be gone for good.
    QTest::addColumn<bool>("backupExists");
    QTest::newRow("data renamed to backup") << false;
    QTest::newRow("backup exists, data deleted") << true;
}

void TestLegacyImport::corruptFilesAreNeverLost()
{
    QFETCH(bool, backupExists);
    // Both corrupt files share a name but sit in different folders, so they collide in the single
    // quarantine folder. The catch takes same.json; the trip finds that name and "same (2).json"
    // taken and becomes "same (3).json".
    write("data/catches/same.json", "bad catch");
    write("data/trips/same.json", "bad trip");
    write("quarantine/same (2).json", "quarantined by an earlier run");
    if (backupExists)
        write("data.backup.pre-sqlite/catches/old.json", catchJson("c0", "Old"));
    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));
    QCOMPARE(summaryCounts(log), QStringList({"0", "0", "0", "0", "2"}));
    // Both land in quarantine under free names; nothing there is overwritten.
    QCOMPARE(testsupport::readFile(library() + "/quarantine/same.json"), QByteArray("bad catch"));
    QCOMPARE(testsupport::readFile(library() + "/quarantine/same (2).json"), QByteArray("quarantined by an earlier run"));
    QCOMPARE(testsupport::readFile(library() + "/quarantine/same (3).json"), QByteArray("bad trip"));
    QVERIFY(!QFileInfo::exists(library() + "/data"));
}

void TestLegacyImport::unmovableCorruptFileKeepsTheLegacyFolder()
{
    write("data/catches/1.json", catchJson("c1", "One"));
    write("data/trips/bad.json", "bad trip");
    write("data.backup.pre-sqlite/catches/old.json", catchJson("c0", "Old"));
    // A plain file under this name prevents the folder from being created, so every move into
    // quarantine fails.
    write("quarantine", "a file where the quarantine folder belongs");
    LogCapture log;
    DatabaseService service;
    blockingWait(service.configure(root()));
    // Only what was moved counts; the file that could not be moved stays with its folder.
    QCOMPARE(summaryCounts(log), QStringList({"1", "0", "0", "0", "0"}));
    // An existing backup normally leads to deletion of the legacy folder. The file left in it
    // prevents that here.
    QCOMPARE(testsupport::readFile(library() + "/data/trips/bad.json"), QByteArray("bad trip"));
    QVERIFY(log.contains(LogLevel::Warning, "DatabaseService",
                         "Could not move a corrupt file to quarantine; leaving it in place: " + library() + "/data/trips/bad.json"));
    // The import still counts as finished: the good rows are stored, and a later launch does not
    // start over because of the remaining folder.
    QCOMPARE(service.database()->getMigrationState().value(), QStringLiteral("done"));
    QCOMPARE(blockingWait(service.getAllCatches()).size(), 1);
}

QTEST_GUILESS_MAIN(TestLegacyImport)
#include "test_legacy_import.moc"
