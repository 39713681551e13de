// lunkerlog-cli venues / venues-sync against the in-process stand-in service.
#include <QtTest>

#include "test_support.h"

#include "standin.h"

#include "services/database_service.h"
#include "utils/coro.h"

using Run = testsupport::CliRun;
using testsupport::runCli;

// Commands run one after another through runCli share nothing but the journal folder named in
// their arguments, so each test makes its own temporary folder and reads results from exit codes,
// printed text or, in the last test, the database itself. Where venues are needed, a StandIn in
// the same test supplies them.
class TestCliVenues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void syncThenList();
    void refusals();
    void matchVenues();
};

void TestCliVenues::syncThenList()
{
    testsupport::StandIn service;
    QVERIFY(service.started());

    QTemporaryDir root;
    const Run sync = runCli({"venues-sync", root.path(), "IE", "--service", service.baseUrl()});
    QCOMPARE(sync.exitCode, 0);
    // The folder is new, so each venue received must count as new and the other two counts must be
    // 0. The anchors allow no further output; only the time and the number of venues are left
    // open.
    QVERIFY2(QRegularExpression(R"(^Popular sync \(IE\) completed in \d+ms: (\d+) new, 0 updated, 0 unchanged\n$)")
                 .match(sync.out)
                 .hasMatch(),
             qPrintable(sync.out + sync.err));

    const Run list = runCli({"venues", root.path()});
    QCOMPARE(list.exitCode, 0);
    const QStringList lines = list.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("id\tname\ttype\tcountry\tcatches"));
    QVERIFY(lines.size() > 10);
    for (const QString &line : lines.mid(1)) {
        // split keeps empty parts here, so a venue with an empty column still yields 5 fields,
        // while a tab inside a name would yield 6 and fail.
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(4), QStringLiteral("0")); // an empty journal matches no catches
    }
    QVERIFY(list.out.contains("Lough Corrib"));

    // A second sync finds everything unchanged.
    const Run again = runCli({"venues-sync", root.path(), "IE", "--service", service.baseUrl()});
    QCOMPARE(again.exitCode, 0);
    // The number of unchanged venues depends on the service's data, so the check stops before it.
    QVERIFY2(again.out.contains(": 0 new, 0 updated, "), qPrintable(again.out));
}

void TestCliVenues::refusals()
{
    QTemporaryDir root;
    // Plain http to another host is refused before anything is sent.
    const Run insecure = runCli({"venues-sync", root.path(), "IE", "--service", "http://example.com"});
    QCOMPARE(insecure.exitCode, 1);
    QVERIFY(insecure.err.startsWith("lunkerlog-cli venues-sync: "));
    // Nothing answers on this port: the sync failure is reported, not hidden.
    const Run offline = runCli({"venues-sync", root.path(), "IE", "--service", "http://127.0.0.1:9"});
    QCOMPARE(offline.exitCode, 1);
    QVERIFY2(offline.err.contains("Popular venue sync failed"), qPrintable(offline.err));
    // A folder that does not exist is an error with exit code 1, not an empty list.
    QCOMPARE(runCli({"venues", root.filePath("missing")}).exitCode, 1);
    QCOMPARE(runCli({"venues-sync", root.path(), "Ireland"}).exitCode, 1);
}

// match-venues on a journal made before the venues came: a dry run tells and changes nothing; the
// real run sets the one unambiguous day and leaves a trip the user cleared alone.
void TestCliVenues::matchVenues()
{
    testsupport::StandIn service;
    QVERIFY(service.started());
    QTemporaryDir root;
    {
        // This block closes the database before the command line tool opens the same folder.
        DatabaseService db;
        blockingWait(db.configure(root.path()));
        // Saves one trip and its catches, with no venue on either. Catches start at 8 o'clock, one
        // hour and 0.001 degrees of latitude (about 111 m) apart: day(1, 53.43, -9.27, 2, false)
        // puts them at 53.430 and 53.431, at 8 and 9 o'clock. Nothing here names the trip from the
        // catch; they share only the date.
        const auto day = [&db](int d, double lat, double lng, int catches, bool clearedByHand) {
            FishingTrip t;
            t.date = DateTime::local(2024, 6, d);
            t.latitude = lat;
            t.longitude = lng;
            t.venueSetByHand = clearedByHand;
            blockingWait(db.saveTrip(t));
            for (int i = 0; i < catches; ++i) {
                Catch c;
                c.title = QStringLiteral("Trout");
                c.latitude = lat + i * 0.001;
                c.longitude = lng;
                c.date = DateTime::local(2024, 6, d, 8 + i);
                blockingWait(db.saveCatch(c));
            }
        };
        day(1, 53.43, -9.27, 2, false); // Lough Corrib's centre
        day(2, 10.0, 10.0, 1, false);   // far from every venue
        day(3, 53.43, -9.27, 1, true);  // the user cleared its venue
    }
    // The sync has to follow the saving: the trips must already exist without a venue when the
    // venues arrive.
    QCOMPARE(runCli({"venues-sync", root.path(), "IE", "--service", service.baseUrl()}).exitCode, 0);

    // Both runs must begin with this text. All three trips count as lacking a venue, but only day
    // 1 gets one; day 2 is explained in the 10 km line, and day 3 is in the total without a line
    // of its own.
    const QString expected = QStringLiteral("2024-06-01\tLough Corrib\t2 catches\n3 trips without venue: 1 ");
    const Run dry = runCli({"match-venues", root.path(), "--dry-run"});
    QCOMPARE(dry.exitCode, 0);
    QCOMPARE(dry.out, expected + "would get a venue (dry run, nothing changed)\n  1 trip: no venue within 10 km\n");
    // The same counts as in the dry run also show that the dry run stored nothing.
    const Run applied = runCli({"match-venues", root.path()});
    QCOMPARE(applied.out, expected + "got a venue\n  1 trip: no venue within 10 km\n");
    const Run after = runCli({"match-venues", root.path(), "--dry-run"});
    // Day 1 now has its venue and drops out of the total, leaving days 2 and 3, neither of which
    // can be matched.
    QVERIFY2(after.out.startsWith("2 trips without venue: 0 would get a venue"), qPrintable(after.out));

    DatabaseService db;
    blockingWait(db.configure(root.path()));
    const FishingTrip set = *blockingWait(db.getTripByDate(DateTime::local(2024, 6, 1)));
    QCOMPARE(set.venueName, std::optional<QString>("Lough Corrib"));
    // Both catches of day 1 counted towards the match.
    QCOMPARE(set.venueMatchedFrom, std::optional<int>(2));
    QVERIFY(!blockingWait(db.getTripByDate(DateTime::local(2024, 6, 3)))->venueName);
    // An option this command does not take gives exit code 2, apart from the 1 that the failures
    // above give.
    QCOMPARE(runCli({"match-venues", root.path(), "--service", service.baseUrl()}).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCliVenues)
#include "test_cli_venues.moc"
