// lunkerlog-tour on a small library made by lunkerlog-cli import: one PNG per page, size and
// theme, one line per page, and usage errors before anything is written.
#include <QtTest>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <QNetworkAccessManager>

#include "photo_fixtures.h"
#include "recording_http_server.h"
#include "services/database_service.h"
#include "services/service_client.h"
#include "test_support.h"
#include "utils/coro.h"
#include "venues/services/venue_storage_service.h"

namespace {
// Result of one run of the tool. exitCode stays -1 if the run timed out or crashed, so it can
// match neither the 0 nor the 2 the tests expect.
struct TourRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool and blocks until it ends, for at most 240000 ms, which is four minutes. The binary
// is found through LUNKERLOG_BINARY_DIR, so that variable must be set for the test.
TourRun runTour(const QStringList &args)
{
    QProcess process;
    process.start(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-tour", args);
    TourRun run;
    if (!process.waitForFinished(240000)) {
        process.kill();
        // The second wait lets the killed process end before the QProcess is destroyed. The caller
        // then gets -1 with empty out and err.
        process.waitForFinished();
        return run;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Sorted file names without their path. A directory that does not exist gives an empty list, which
// usageErrors() relies on when the tool has made nothing.
QStringList pngs(const QString &dir)
{
    QStringList names = QDir(dir).entryList({"*.png"}, QDir::Files);
    names.sort();
    return names;
}
} // namespace

class TestTour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyPageSizeAndTheme();
    void chosenPagesSizesAndThemes();
    void usageErrors_data();
    void usageErrors();

private:
    // Shared by all the tests: it holds the photos, the library in "root" and a separate output
    // directory for each test. It is removed with the test object.
    QTemporaryDir m_dir;
};

// Runs once before the tests and builds the library they read. If a check fails here, Qt Test
// skips the rest.
void TestTour::initTestCase()
{
    for (const char *tool : {"/bin/lunkerlog-tour", "/bin/lunkerlog-cli"})
        QVERIFY2(QFileInfo(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + tool).isExecutable(), tool);
    // A library with two catches on one day, imported as a user's folder would be.
    testsupport::RecordingHttpServer server;
    QVERIFY(server.start());
    server.reply({200, R"({"temperatureHighCelsius":15,"weatherCode":61})"});
    const QString camera = m_dir.filePath("camera");
    const DateTime t0 = DateTime::local(2025, 6, 14, 7, 30);
    QVERIFY(testsupport::writeJpeg(camera + "/a.jpg", {52.92, -8.33, t0, 1}));
    // The newer one is a phone's HEIC photo: the gallery and the catches grid show it decoded.
    QVERIFY(testsupport::writeHeic(camera + "/b.heic", {52.95, -8.30, t0.addSeconds(3 * 3600), 2}));
    const testsupport::CliRun import =
        testsupport::runCli({"import", m_dir.filePath("root"), camera, "--service", server.baseUrl()});
    QCOMPARE(import.exitCode, 0);
    QVERIFY2(import.out.contains("2 new catches"), qPrintable(import.out));

    // The stand-in catalogue's Lough Derg, downloaded at an older version, with a pin: the venue
    // profile pages show it.
    QNetworkAccessManager network;
    ServiceClient client(&network, server.baseUrl());
    VenueStorageService store(client);
    // The venue goes into the same root the import has just filled, and the store is configured
    // before anything is saved through it.
    blockingWait(store.configure(m_dir.filePath("root")));
    Venue derg;
    derg.id = "4345faf4-090e-59e5-be3b-2f3bd262628b";
    derg.name = "Lough Derg";
    derg.type = VenueType::lake;
    derg.region = "Tipperary";
    derg.country = "IE";
    derg.latitude = 52.93;
    derg.longitude = -8.31;
    derg.description = "The lowest lake of the Shannon.";
    derg.fishSpecies = {"Pike", "Perch", "Brown Trout"};
    // The four corners enclose the venue's own position, the pin below and both photo positions.
    derg.boundaryPoints = BoundaryPoints{{52.88, -8.36}, {52.97, -8.35}, {52.98, -8.27}, {52.89, -8.26}};
    derg.visibility = VenueVisibility::shared;
    derg.isDownloaded = true;
    derg.publishedVersion = 1;
    blockingWait(store.save(derg));
    DatabaseService db;
    blockingWait(db.configure(m_dir.filePath("root")));
    Poi parking;
    // The pin is tied to its venue by name, not by id, so this text must stay equal to derg.name.
    parking.venueName = "Lough Derg";
    parking.type = "parking";
    parking.label = QString("Harbour car park");
    parking.tags = {"parking", "boat_ramp"};
    parking.latitude = 52.91;
    parking.longitude = -8.30;
    parking.createdAt = DateTime::local(2025, 6, 14, 7);
    blockingWait(db.savePoi(parking));
}

void TestTour::everyPageSizeAndTheme()
{
    const QString out = m_dir.filePath("tour");
    const TourRun run = runTour({"--library", m_dir.filePath("root"), "--out", out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(!run.err.contains("QML warnings"), qPrintable(run.err));

    // The order matters: line i of the tool's output is compared with entry i. A page added to the
    // tool needs its name here at the same place.
    const QStringList pages = {"wizard", "signin", "home", "catches", "catches_search_empty",
                               "catches_calendar", "catches_week", "catches_filters", "map", "map_catch_card",
                               "map_venue_card", "map_legend_hidden", "venues", "venues_filters", "venues_empty",
                               "catalog", "catalog_detail", "first_run_prompt",
                               "species_stats", "species_stats_patterns", "species_stats_weather",
                               "species_stats_moon", "sun_moon_card",
                               "gallery", "gallery_map", "trip_detail", "trip_detail_weather_edit",
                               "trip_detail_venue_picker", "add_catch_sheet", "edit_catch_sheet",
                               "location_picker", "pending_photos", "pending_photos_empty",
                               "venue_profile", "venue_profile_pin_sheet",
                               "venue_profile_place_pin", "venue_profile_update_strip", "settings", "settings_country_picker",
                               "settings_export", "about", "faq", "home_empty"};
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // Compared before the loop, so that lines.at(i) cannot go out of range.
    QCOMPARE(lines.size(), pages.size());
    QStringList expected;
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(lines.at(i).startsWith(pages.at(i) + ": "), qPrintable(lines.at(i)));
        for (const QString theme : {"light", "dark"})
            for (const QString size : {"400x800", "1280x800"})
                expected << QStringLiteral("%1_%2_%3.png").arg(pages.at(i), theme, size);
    }
    // The names were built in page order, while pngs() returns them sorted. Equal lists then mean
    // no file is missing and none is extra.
    expected.sort();
    QCOMPARE(pngs(out), expected);
    QCOMPARE(expected.size(), pages.size() * 4);

    // Each file has its size and theme, and each destination is its own picture.
    const QImage lightCompact(out + "/home_light_400x800.png");
    const QImage darkCompact(out + "/home_dark_400x800.png");
    const QImage lightWide(out + "/home_light_1280x800.png");
    QCOMPARE(lightCompact.size(), QSize(400, 800));
    QCOMPARE(lightWide.size(), QSize(1280, 800));
    // Samples the centre of the 400x800 picture. Lightness runs from 0 to 255, so 128 splits a
    // light background from a dark one.
    QVERIFY(QColor(lightCompact.pixel(200, 400)).lightness() > 128);
    QVERIFY(QColor(darkCompact.pixel(200, 400)).lightness() < 128);
    QVERIFY(QImage(out + "/catches_light_1280x800.png") != lightWide);
    QVERIFY(QImage(out + "/signin_light_1280x800.png") != QImage(out + "/wizard_light_1280x800.png"));
}

void TestTour::chosenPagesSizesAndThemes()
{
    const QString out = m_dir.filePath("tour-chosen");
    // One page, one size and one theme must give exactly one file and one output line.
    const TourRun run = runTour({"--library", m_dir.filePath("new-root"), "--out", out, "--pages", "signin",
                                 "--sizes", "640x480", "--themes", "dark"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(run.out, QStringLiteral("signin: signin_dark_640x480.png\n"));
    QCOMPARE(pngs(out), QStringList{"signin_dark_640x480.png"});
    QCOMPARE(QImage(out + "/signin_dark_640x480.png").size(), QSize(640, 480));
    QVERIFY(QFileInfo(m_dir.filePath("new-root")).isDir()); // a missing library root is made
}

// Each row holds arguments that are added after a valid --library and --out, so the row itself is
// the only reason to fail.
void TestTour::usageErrors_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("no out") << QStringList{"--out", ""};
    QTest::newRow("malformed size") << QStringList{"--sizes", "400by800"};
    QTest::newRow("zero size") << QStringList{"--sizes", "0x800"};
    // "light" is valid: one bad entry in a list must be enough to refuse the whole run.
    QTest::newRow("unknown theme") << QStringList{"--themes", "light,sepia"};
    QTest::newRow("unknown page") << QStringList{"--pages", "home,trip_detial"};
}

void TestTour::usageErrors()
{
    QFETCH(QStringList, extra);
    const QString out = m_dir.filePath("tour-usage");
    // In the "no out" row --out is therefore given twice, and the later value has to count.
    const TourRun run = runTour(QStringList{"--library", m_dir.filePath("root"), "--out", out} + extra);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains("lunkerlog-tour: "), qPrintable(run.err));
    // The rows share this directory and nothing empties it, so a picture written by one row would
    // fail the later ones too.
    QVERIFY(pngs(out).isEmpty());
}

QTEST_MAIN(TestTour)
#include "test_tour.moc"
