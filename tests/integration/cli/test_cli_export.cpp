/*
 * Runs lunkerlog-cli commands and judges them by exit code, standard output, standard error and
 * the files they leave. initTestCase builds one library of three catches with located photos, and
 * the tests after it share it. A test that changes an original puts it back before its checks,
 * since a failed check returns at once and the later tests need all three photos. Exit code 0
 * means success, 1 a failure while carrying out a command, and 2 a command line that was refused.
 */
#include <QtTest>

#include <nlohmann/json.hpp>

#include "export/location_stripper.h"
#include "photo_fixtures.h"
#include "services/database_service.h"
#include "test_support.h"
#include "utils/coro.h"

using Run = testsupport::CliRun;
using testsupport::runCli;

class TestCliExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void exportsToFileAndStdout();
    void selection_data();
    void selection();
    void usageErrors_data();
    void usageErrors();
    void failures();
    void photosWithoutLocation();
    void photosAsTheyAre();
    void backupOpensAsLibrary();

private:
    // Lives as long as the test object and removes the shared library with it.
    QTemporaryDir m_dir;
    QString m_root;
};

// A library of three catches on two days, the first day's trip at a venue with weather.
void TestCliExport::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the test functions, so a missing
    // program is reported once and not by each of them.
    if (!QFileInfo(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-cli").isExecutable())
        QFAIL("lunkerlog-cli is not built");
    // The space in the name checks that a path reaches the program as one argument.
    m_root = m_dir.filePath("library root");
    const QString library = m_root + "/Lunkerlog";
    DatabaseService db;
    // The service has to be configured with the root before anything can be saved through it.
    blockingWait(db.configure(m_root));
    FishingTrip trip;
    // The catches below name no venue. They get it from the trip on the same day, so the two of 18
    // May belong to Lough Corrib and the one in October to none.
    trip.date = DateTime::local(2024, 5, 18);
    trip.latitude = 53.4;
    trip.longitude = -9.2;
    trip.venueName = QStringLiteral("Lough Corrib");
    trip.conditions = QStringLiteral("Overcast");
    trip.temperatureHighCelsius = 14;
    blockingWait(db.saveTrip(trip));
    struct Spec {
        const char *title;
        const char *species;
        DateTime date;
        const char *photo;
    };
    // The comma and quotes in the second title test CSV quoting; "Pike" and "pike" test that the
    // species filter ignores case.
    const QList<Spec> specs{{"Dawn pike", "Pike", DateTime::local(2024, 5, 18, 6, 0), "photos/2024/05/a.jpg"},
                            {"Perch, \"small\"", "Perch", DateTime::local(2024, 5, 18, 9, 30), "photos/2024/05/b.jpg"},
                            {"Autumn pike", "pike", DateTime::local(2024, 10, 2, 17, 15), "photos/2024/10/c.jpg"}};
    int seed = 0;
    for (const Spec &s : specs) {
        Catch c;
        c.title = s.title;
        c.species = QString::fromUtf8(s.species);
        c.date = s.date;
        // seed is still 0 for the first catch, so the latitudes are 53.4123456, 53.4223456 and
        // 53.4323456. It is raised further down, where the photos get the seeds 1 to 3.
        c.latitude = 53.4123456 + seed * 0.01;
        c.longitude = -9.2654321;
        // Comma, quotes and line break together: in CSV this field has to be quoted, and one
        // record covers more than one line of text.
        c.description = QStringLiteral("notes, with \"quotes\"\nand a second line");
        c.imagePaths = {QString::fromUtf8(s.photo)};
        testsupport::PhotoFixture photo;
        photo.latitude = c.latitude;
        photo.longitude = c.longitude;
        photo.taken = c.date;
        photo.seed = ++seed;
        QVERIFY(testsupport::writeJpeg(library + "/" + s.photo, photo));
        blockingWait(db.saveCatch(c));
    }
}

void TestCliExport::exportsToFileAndStdout()
{
    const QString out = m_dir.filePath("exports/journal.csv");
    // The export does not make missing folders for --out; failures() checks that it gives up
    // instead.
    QDir().mkpath(m_dir.filePath("exports"));
    const Run csv = runCli({"export", m_root, "--format", "csv", "--out", out});
    QCOMPARE(csv.exitCode, 0);
    QCOMPARE(csv.out, "Exported 3 catches to " + out + "\n");
    const QByteArray bytes = testsupport::readFile(out);
    QVERIFY(bytes.startsWith("date,time,title,"));
    // A CSV field with a comma or quotes is put in quotes, and each quote within it is doubled.
    QVERIFY(bytes.contains("2024-05-18,09:30:00,\"Perch, \"\"small\"\"\",Perch,"));
    // All seven decimals of the position survive, and venue and temperature are filled in from the
    // trip of that day.
    QVERIFY(bytes.contains(",53.4123456,-9.2654321,Lough Corrib,14,"));
    // The photo path is the last column and the October catch the last record. Lines end in CRLF,
    // the last one included.
    QVERIFY(bytes.endsWith("photos/2024/10/c.jpg\r\n"));

    // Standard output carries the data alone; the summary goes to standard error.
    const Run gpx = runCli({"export", m_root, "--format", "gpx"});
    QCOMPARE(gpx.exitCode, 0);
    QVERIFY(gpx.out.startsWith("<?xml"));
    QCOMPARE(gpx.out.count("<wpt "), 3);
    QVERIFY(gpx.err.contains("Exported 3 catches"));
}

void TestCliExport::selection_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("all") << QStringList{} << QStringList{"Dawn pike", "Perch, \"small\"", "Autumn pike"};
    QTest::newRow("from") << QStringList{"--from", "2024-05-19"} << QStringList{"Autumn pike"};
    // The end date covers its whole day: the catches at 06:00 and 09:30 on the 18th are both kept.
    QTest::newRow("to") << QStringList{"--to", "2024-05-18"} << QStringList{"Dawn pike", "Perch, \"small\""};
    QTest::newRow("species") << QStringList{"--species", "PIKE"} << QStringList{"Dawn pike", "Autumn pike"};
    // Options narrow each other. The perch has the right venue but the wrong species, and the
    // autumn pike has no trip on its day.
    QTest::newRow("venue") << QStringList{"--venue", "lough corrib", "--species", "pike"} << QStringList{"Dawn pike"};
    // Finding nothing is not an error: the exit code is still 0 and the list of features is empty.
    QTest::newRow("none") << QStringList{"--venue", "Lough Mask"} << QStringList{};
}

void TestCliExport::selection()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, titles);
    const Run run = runCli(QStringList{"export", m_root, "--format", "geojson"} + options);
    QCOMPARE(run.exitCode, 0);
    const auto json = nlohmann::json::parse(run.out.toStdString());
    QStringList got;
    for (const auto &f : json["features"])
        got << QString::fromStdString(f["properties"]["title"].get<std::string>());
    // Compares the lists in order, so the catches must also come out by date.
    QCOMPARE(got, titles);
}

void TestCliExport::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Stands in the rows for the library's path, which usageErrors() puts in before the call.
    const QString root = QStringLiteral("ROOT");
    QTest::newRow("no format") << QStringList{"export", root} << "export needs either --format or --photos";
    // --strip-location is given as well, so that having both kinds of export is the only thing
    // wrong.
    QTest::newRow("format and photos") << QStringList{"export", root, "--format", "csv", "--photos", "d", "--strip-location"}
                                       << "export needs either --format or --photos";
    QTest::newRow("unknown format") << QStringList{"export", root, "--format", "xls"} << "unknown format: xls";
    QTest::newRow("bad date") << QStringList{"export", root, "--format", "csv", "--from", "18/05/2024"}
                              << "--from takes a date as YYYY-MM-DD";
    // Has the right form, but February 2024 ends on the 29th, so the date must be checked against
    // the calendar too.
    QTest::newRow("no such day") << QStringList{"export", root, "--format", "csv", "--to", "2024-02-30"}
                                 << "--to takes a date as YYYY-MM-DD";
    QTest::newRow("range backwards") << QStringList{"export", root, "--format", "csv", "--from", "2024-06-01", "--to", "2024-05-01"}
                                     << "--from is after --to";
    // Photos are not exported with their location by default; the command insists on the option.
    QTest::newRow("photos keep location") << QStringList{"export", root, "--photos", "d"} << "add --strip-location";
    QTest::newRow("strip without photos") << QStringList{"export", root, "--format", "csv", "--strip-location"}
                                          << "--strip-location goes with --photos";
    QTest::newRow("out with photos") << QStringList{"export", root, "--photos", "d", "--strip-location", "--out", "f"}
                                     << "--out goes with --format";
    QTest::newRow("service") << QStringList{"export", root, "--format", "csv", "--service", "https://x.example"}
                             << "export takes no --service";
    QTest::newRow("option of another command") << QStringList{"dump", root, "--format", "csv"} << "dump takes no --format";
    QTest::newRow("backup arguments") << QStringList{"backup", root} << "usage: lunkerlog-cli backup ROOT DEST";
}

void TestCliExport::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Replaces the word in the arguments only. The expected messages are left alone, so "backup
    // ROOT DEST" is matched literally.
    args.replaceInStrings(QStringLiteral("ROOT"), m_root);
    const Run run = runCli(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refused command prints nothing on standard output, where a caller would take it for
    // exported data.
    QCOMPARE(run.out, QString());
}

// These command lines are well formed, so they end with 1 and not 2. Where a folder could have
// appeared by accident, the test checks that none did.
void TestCliExport::failures()
{
    QTemporaryDir dir;
    const Run missing = runCli({"export", dir.filePath("missing"), "--format", "csv"});
    QCOMPARE(missing.exitCode, 1);
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    // Here the root exists but holds no journal, unlike the case before.
    const Run empty = runCli({"export", dir.path(), "--format", "csv"});
    QCOMPARE(empty.exitCode, 1);
    QVERIFY2(empty.err.startsWith("lunkerlog-cli export: no journal database at "), qPrintable(empty.err));
    QVERIFY(!QFileInfo::exists(dir.filePath("Lunkerlog"))); // exporting never makes a library
    const Run inside = runCli({"export", m_root, "--photos", m_root + "/Lunkerlog/photos/shared", "--strip-location"});
    QCOMPARE(inside.exitCode, 1);
    QVERIFY(inside.err.contains("the photo folder is inside the library"));
    QVERIFY(!QFileInfo::exists(m_root + "/Lunkerlog/photos/shared"));
    const Run unwritable = runCli({"export", m_root, "--format", "kml", "--out", dir.filePath("no/such/folder/x.kml")});
    QCOMPARE(unwritable.exitCode, 1);
}

void TestCliExport::photosWithoutLocation()
{
    QTemporaryDir dir;
    const QString original = m_root + "/Lunkerlog/photos/2024/05/a.jpg";
    // Kept to show that the export leaves the original untouched, byte for byte.
    const QByteArray before = testsupport::readFile(original);
    const Run run = runCli({"export", m_root, "--photos", dir.filePath("share"), "--strip-location", "--species", "pike"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "Wrote 2 photos without location to " + dir.filePath("share") + " (0 missing, 0 failed)\n");
    // entryList sorts by name, so the order is stable. b.jpg is the perch and falls outside the
    // species filter.
    QCOMPARE(QDir(dir.filePath("share")).entryList(QDir::Files), (QStringList{"a.jpg", "c.jpg"}));
    // Makes sure that the original has location tags at all; otherwise the next check would prove
    // nothing.
    QVERIFY(!locationTagsIn(original).isEmpty());
    QVERIFY(locationTagsIn(dir.filePath("share/a.jpg")).isEmpty());
    QCOMPARE(testsupport::readFile(original), before);
    // Again into the same folder: a copy already there is recognised, nothing is replaced, and a
    // file of another photo under the same name moves the copy to a new name.
    QVERIFY(testsupport::writeFile(dir.filePath("share/b.jpg"), "someone else's b.jpg"));
    // Selects a and b. a.jpg is already there from the first run, while b.jpg is taken by a
    // foreign file, so the copy becomes "b (2).jpg".
    QCOMPARE(runCli({"export", m_root, "--photos", dir.filePath("share"), "--strip-location", "--to", "2024-05-18"}).exitCode, 0);
    QCOMPARE(QDir(dir.filePath("share")).entryList(QDir::Files), (QStringList{"a.jpg", "b (2).jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(testsupport::readFile(dir.filePath("share/b.jpg")), QByteArray("someone else's b.jpg"));
    // Now all three are selected and all are there already. b is recognised under its second name,
    // so no "b (3).jpg" appears.
    QCOMPARE(runCli({"export", m_root, "--photos", dir.filePath("share"), "--strip-location"}).exitCode, 0);
    QCOMPARE(QDir(dir.filePath("share")).entryList(QDir::Files), (QStringList{"a.jpg", "b (2).jpg", "b.jpg", "c.jpg"}));
}

// A stopped export leaves no located copy behind and a re-run cleans up after it; originals that are
// read-only (as copied from a card) still export; a photo that cannot be copied is told with why.
void TestCliExport::photosAsTheyAre()
{
    QTemporaryDir dir;
    const QString share = dir.filePath("share");
    // What an export of the earlier kind left when it was killed: a located copy, hidden.
    QVERIFY(QDir().mkpath(share));
    // Two forms of leftover are covered, with and without a unique part in the name. The third
    // file looks alike but belongs to no photo of the library and must stay.
    QVERIFY(QFile::copy(m_root + "/Lunkerlog/photos/2024/05/a.jpg", share + "/.a.jpg.0f8fad5b-d9cb-469f-a165-70867728950e.part"));
    QVERIFY(testsupport::writeFile(share + "/.c.jpg.part", "cut short"));
    QVERIFY(testsupport::writeFile(share + "/.notes.txt.part", "not ours"));

    const QString readOnly = m_root + "/Lunkerlog/photos/2024/10/c.jpg";
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const Run run = runCli({"export", m_root, "--photos", share, "--strip-location"});
    // Restored before any check, because a failing one would leave the shared original read-only
    // for the tests that follow.
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    // QDir::Hidden is needed to see names with a leading dot; without it, leftovers would go
    // unnoticed.
    QCOMPARE(QDir(share).entryList(QDir::Files | QDir::Hidden),
             (QStringList{".notes.txt.part", "a.jpg", "b.jpg", "c.jpg"}));
    // The original had no write permission at the time, so the copy did not simply take over its
    // permissions.
    QVERIFY(QFileInfo(share + "/c.jpg").permissions().testFlag(QFile::WriteOwner));
    // The copy of a read-only original can be replaced by the next export's.
    QVERIFY(QFile::remove(share + "/c.jpg"));

    // A photo that is not a file any more.
    const QString gone = m_root + "/Lunkerlog/photos/2024/05/b.jpg";
    const QByteArray kept = testsupport::readFile(gone);
    // Puts a folder where the photo was, so the path exists but cannot be read as a file. The file
    // has to go first, as the two cannot share a name.
    QVERIFY(QFile::remove(gone) && QDir().mkpath(gone));
    const Run failed = runCli({"export", m_root, "--photos", dir.filePath("again"), "--strip-location"});
    // Puts the photo back before the checks; backupOpensAsLibrary counts on three readable photos.
    QVERIFY(QDir(gone).removeRecursively() && testsupport::writeFile(gone, kept));
    QCOMPARE(failed.exitCode, 1);
    // The reason for each photo goes to standard output, the total to standard error. One failed
    // photo is enough for exit code 1.
    QVERIFY2(failed.out.contains("not copied: photos/2024/05/b.jpg: Cannot read " + gone + ": not a regular file\n"),
             qPrintable(failed.out));
    QCOMPARE(failed.err, QStringLiteral("lunkerlog-cli export: 1 photo(s) could not be copied without location\n"));
}

// Treats the backup as a library of its own: it is opened with init, and its dump and export must
// equal those of the source.
void TestCliExport::backupOpensAsLibrary()
{
    QTemporaryDir dir;
    const QString dest = dir.filePath("backup");
    const Run first = runCli({"backup", m_root, dest});
    QCOMPARE(first.exitCode, 0);
    const QStringList lines = first.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains("photos: 3/3"));
    // Duration and page counts vary from run to run, so only their form is checked; the photo
    // counts are exact.
    QVERIFY2(QRegularExpression("^Backed up .* in \\d+ms: journal.db \\d+ pages, venue.db \\d+ pages, photos 3 copied, 0 unchanged")
                 .match(lines.last())
                 .hasMatch(),
             qPrintable(first.out));
    const Run init = runCli({"init", dest});
    QCOMPARE(init.exitCode, 0);
    QCOMPARE(init.out.split('\n', Qt::SkipEmptyParts).first(), "Library: " + dest + "/Lunkerlog");
    QCOMPARE(runCli({"dump", dest}).out, runCli({"dump", m_root}).out);
    QCOMPARE(runCli({"export", dest, "--format", "csv"}).out, runCli({"export", m_root, "--format", "csv"}).out);

    // init has opened the backup in the meantime. It must still be accepted as a destination, with
    // its photos recognised as unchanged.
    const Run second = runCli({"backup", m_root, dest});
    QCOMPARE(second.exitCode, 0);
    QVERIFY2(second.out.contains("photos 0 copied, 3 unchanged"), qPrintable(second.out));

    const Run inside = runCli({"backup", m_root, m_root + "/backups"});
    QCOMPARE(inside.exitCode, 1);
    QCOMPARE(inside.err, QStringLiteral("lunkerlog-cli backup: the destination is inside the library's root folder\n"));
    QVERIFY(!QFileInfo::exists(m_root + "/backups"));
}

QTEST_GUILESS_MAIN(TestCliExport)
#include "test_cli_export.moc"
