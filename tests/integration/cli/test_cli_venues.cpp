// lunkerlog-cli venues / venues-sync against the in-process stand-in service.
#include <QtTest>

#include "test_support.h"

#include "standin.h"

using Run = testsupport::CliRun;
using testsupport::runCli;

class TestCliVenues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void syncThenList();
    void refusals();
};

void TestCliVenues::syncThenList()
{
    testsupport::StandIn service;
    QVERIFY(service.started());

    QTemporaryDir root;
    const Run sync = runCli({"venues-sync", root.path(), "IE", "--service", service.baseUrl()});
    QCOMPARE(sync.exitCode, 0);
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
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(4), QStringLiteral("0")); // an empty journal matches no catches
    }
    QVERIFY(list.out.contains("Lough Corrib"));

    // A second sync finds everything unchanged.
    const Run again = runCli({"venues-sync", root.path(), "IE", "--service", service.baseUrl()});
    QCOMPARE(again.exitCode, 0);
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
    QCOMPARE(runCli({"venues", root.filePath("missing")}).exitCode, 1);
    QCOMPARE(runCli({"venues-sync", root.path(), "Ireland"}).exitCode, 1);
}

QTEST_GUILESS_MAIN(TestCliVenues)
#include "test_cli_venues.moc"
