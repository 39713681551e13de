#include <QtTest>

#include "test_support.h"

#include "photo_fixtures.h"
#include "recording_http_server.h"

#include <QProcess>
#include <QTemporaryDir>

using Run = testsupport::CliRun;
using testsupport::runCli;

class TestCliImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsAFolderAndSummarises();
    void refusesPlainHttpToAnotherHost();
};

void TestCliImport::importsAFolderAndSummarises()
{
    if (!QFileInfo(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-cli").isExecutable())
        QFAIL("lunkerlog-cli is not built");
    testsupport::RecordingHttpServer server;
    QVERIFY(server.start());
    server.reply({200, R"({"temperatureHighCelsius":15,"weatherCode":61})"});
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    const DateTime t0 = DateTime::local(2024, 5, 18, 6, 42, 10);
    testsupport::writeJpeg(folder + "/a.jpg", {53.35, -6.26, t0, 1});
    testsupport::writeJpeg(folder + "/b.jpg", {53.35, -6.26, t0.addSeconds(20), 2});
    testsupport::writeJpeg(folder + "/c.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 9), 3});
    testsupport::writeJpeg(folder + "/d.jpg", {std::nullopt, std::nullopt, std::nullopt, 4});

    const Run first = runCli({"import", dir.filePath("root"), folder, "--service", server.baseUrl()});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, QStringLiteral("Imported 4 image files: 2 new catches, 1 pending photos, 2 trips, "
                                       "2 trips with weather, 0 skipped\n"));
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(0).path, QStringLiteral("/api/weather"));

    const Run second = runCli({"import", dir.filePath("root"), folder, "--service", server.baseUrl()});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, QStringLiteral("Imported 4 image files: 0 new catches, 0 pending photos, 0 trips, "
                                        "0 trips with weather, 4 skipped\n"));
}

void TestCliImport::refusesPlainHttpToAnotherHost()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("camera"));
    const Run r = runCli({"import", dir.filePath("root"), dir.filePath("camera"), "--service", "http://example.com"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith("lunkerlog-cli import: "));
    QVERIFY(!QFileInfo::exists(dir.filePath("root/Lunkerlog")));
    QCOMPARE(runCli({"import", dir.filePath("root")}).exitCode, 2);
}

QTEST_MAIN(TestCliImport)
#include "test_cli_import.moc"
