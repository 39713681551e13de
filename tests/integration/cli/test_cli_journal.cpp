/*
 * Checks how init turns a folder of legacy JSON files into a journal and how dump prints that
 * journal, one JSON object to a line. The first test plants valid and broken files, runs init
 * twice and then reads the dump, so its steps depend on their order. The second gives both
 * commands roots they cannot use and command lines they must refuse. Failures on the root end with
 * exit code 1, wrong usage with 2.
 */
#include <QtTest>

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>

#include "test_support.h"

using Run = testsupport::CliRun;
using testsupport::runCli;

class TestCliJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void initImportsAndDumpPrintsRecords();
    void badRoots();
};

void TestCliJournal::initTestCase()
{
    // Failing here keeps Qt Test from running the other tests without the program.
    if (!QFileInfo(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-cli").isExecutable())
        QFAIL("lunkerlog-cli is not built");
}

void TestCliJournal::initImportsAndDumpPrintsRecords()
{
    QTemporaryDir dir;
    const QString root = dir.filePath("library root");
    const QString legacy = root + "/Lunkerlog/data";
    // The half second in the date is there on purpose: the dump below shows the time with .000, so
    // fractions of a second are not kept.
    QVERIFY(testsupport::writeFile(legacy + "/catches/a.json",
                                   R"({"id":"c1","title":"Pike","latitude":1,"longitude":2,"imagePath":"photos/a.jpg","date":"2024-05-18T06:00:00.500"})"));
    QVERIFY(testsupport::writeFile(legacy + "/pois/p.json",
                                   R"({"id":"p1","venueName":"Lough Ree","type":"parking","tags":[],"latitude":1,"longitude":2,"createdAt":"2024-05-18"})"));
    QVERIFY(testsupport::writeFile(legacy + "/pending/x.json", R"({"id":"x1","imagePath":"photos/pending/x.jpg"})"));
    // Cut-off JSON. It makes up the "1 quarantined" of the summary, and for this reason the trips
    // are counted as 0.
    QVERIFY(testsupport::writeFile(legacy + "/trips/bad.json", "{"));
    // Belongs to the venue import, which the journal's summary line does not count; its fate is
    // checked through the quarantine folder.
    QVERIFY(testsupport::writeFile(root + "/Lunkerlog/venues/broken-venue.json", "not json"));

    const Run init = runCli({"init", root});
    QCOMPARE(init.exitCode, 0);
    const QStringList lines = init.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), "Library: " + root + "/Lunkerlog");
    // Only the duration is left open; the counts must match the planted files exactly.
    QVERIFY2(QRegularExpression(R"(^Imported legacy journal in \d+ms: 1 catches, 0 trips, 1 pois, 1 pending, 1 quarantined$)")
                 .match(lines.at(1))
                 .hasMatch(),
             qPrintable(lines.at(1)));
    QVERIFY(init.err.contains("Corrupt file quarantined during migration: "));
    // The whole library was opened: the venue database exists at its schema version and the legacy
    // venue import ran (its unreadable file went to quarantine, the emptied folder away).
    {
        // The inner block closes this connection before init runs on the same library again.
        SQLite::Database venues((root + "/Lunkerlog/venue.db").toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(venues.execAndGet("PRAGMA user_version").getInt(), 2);
    }
    QVERIFY(QFileInfo::exists(root + "/Lunkerlog/quarantine/broken-venue.json"));
    QVERIFY(!QFileInfo::exists(root + "/Lunkerlog/venues"));

    // A second init must not import again. It still succeeds in opening the library and says that
    // the work is done.
    const Run again = runCli({"init", root});
    QCOMPARE(again.out.split('\n', Qt::SkipEmptyParts).last(), QStringLiteral("Legacy journal import: already done"));

    const Run dump = runCli({"dump", root});
    QCOMPARE(dump.exitCode, 0);
    const QStringList records = dump.out.split('\n', Qt::SkipEmptyParts);
    // One catch, one poi and one pending photo, printed in that order; the quarantined trip leaves
    // no record.
    QCOMPARE(records.size(), 3);
    const auto first = nlohmann::ordered_json::parse(records.at(0).toStdString());
    QCOMPARE(first["kind"].get<std::string>(), std::string("catch"));
    QCOMPARE(first["record"]["id"].get<std::string>(), std::string("c1"));
    QCOMPARE(first["record"]["date"].get<std::string>(), std::string("2024-05-18T06:00:00.000"));
    QCOMPARE(nlohmann::ordered_json::parse(records.at(1).toStdString())["kind"].get<std::string>(), std::string("poi"));
    // Compared as text, which fixes the order of the keys too. The planted file had no date, and
    // the dump writes null instead of leaving the key out.
    QCOMPARE(records.at(2), QStringLiteral(R"({"kind":"pendingPhoto","record":{"id":"x1","imagePath":"photos/pending/x.jpg","date":null}})"));
}

void TestCliJournal::badRoots()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing");
    const Run dumpMissing = runCli({"dump", missing});
    QCOMPARE(dumpMissing.exitCode, 1);
    QCOMPARE(dumpMissing.err, "lunkerlog-cli dump: root folder does not exist: " + missing + "\n");
    // A command that only reads must not create the root it was given.
    QVERIFY(!QFileInfo::exists(missing));

    const Run noJournal = runCli({"dump", dir.path()});
    QCOMPARE(noJournal.exitCode, 1);
    // The error is a single line, so there is exactly one line break.
    QCOMPARE(noJournal.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath("Lunkerlog")));

    // A root that exists but is a file. Both commands refuse it with the same words after their
    // own name.
    QVERIFY(testsupport::writeFile(dir.filePath("plain"), "x"));
    for (const char *command : {"init", "dump"}) {
        const Run r = runCli({command, dir.filePath("plain")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err, QStringLiteral("lunkerlog-cli %1: root is not a folder: %2\n").arg(command, dir.filePath("plain")));
    }
    // Wrong usage in three forms: an unknown command, a missing root, and an option that dump does
    // not take.
    QCOMPARE(runCli({"frobnicate", dir.path()}).exitCode, 2);
    QCOMPARE(runCli({"dump"}).exitCode, 2);
    QCOMPARE(runCli({"dump", dir.path(), "--service", "http://127.0.0.1:9"}).exitCode, 2);

    // --help names every command with its arguments.
    const Run help = runCli({"--help"});
    QCOMPARE(help.exitCode, 0);
    for (const char *synopsis : {"init ROOT", "dump ROOT", "import ROOT FOLDER [--recursive] [--service URL]", "venues ROOT",
                                 "venues-sync ROOT COUNTRY [--service URL]"})
        QVERIFY2(help.out.contains(synopsis), synopsis);
}

QTEST_GUILESS_MAIN(TestCliJournal)
#include "test_cli_journal.moc"
