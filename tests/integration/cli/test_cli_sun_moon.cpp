// lunkerlog-cli sun-moon: the values of one day, in a given zone or in local time (the tests run
// in Europe/Dublin); negative coordinates as plain arguments; refusals of bad arguments.
#include <QtTest>

#include "test_support.h"

using Run = testsupport::CliRun;
using testsupport::runCli;

class TestCliSunMoon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsTheDay();
    void statesAbsentEvents();
    void refusals();
};

void TestCliSunMoon::printsTheDay()
{
    // Galway on the full moon of 18 September 2024 (times in Irish Summer Time).
    const Run run = runCli({"sun-moon", "53.2707", "-9.0568", "2024-09-18"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out,
             QStringLiteral("date: 2024-09-18\n"
                            "position: 53.2707, -9.0568\n"
                            "zone: local\n"
                            "sunrise: 07:15\n"
                            "sunset: 19:43\n"
                            "moonrise: 19:54\n"
                            "moonset: 07:31\n"
                            "moon overhead: 01:27\n"
                            "moon underfoot: 13:53\n"
                            "phase: Full Moon\n"
                            "phase time: 03:35\n" // USNO: 02:34:24 UTC; within a minute
                            "illumination: 100%\n"
                            "major: 00:27 – 02:27 (Moon overhead)\n"
                            "minor: 07:01 – 08:01 (Moonset)\n"
                            "major: 12:53 – 14:53 (Moon underfoot)\n"
                            "minor: 19:24 – 20:24 (Moonrise)\n"
                            "rating: 4 (Excellent)\n"));
    // The same day in another zone is another span of time.
    const Run sydney = runCli({"sun-moon", "--tz", "Australia/Sydney", "-33.8688", "151.2093", "2024-12-21"});
    QCOMPARE(sydney.exitCode, 0);
    QVERIFY2(sydney.out.contains("zone: Australia/Sydney\nsunrise: 05:40\nsunset: 20:05\n"), qPrintable(sydney.out));
    // Moonrise is after midnight, on the 22nd.
    QVERIFY2(sydney.out.contains("moonrise: Not this day\n"), qPrintable(sydney.out));
}

void TestCliSunMoon::statesAbsentEvents()
{
    const Run run = runCli({"sun-moon", "69.6492", "18.9553", "2024-12-21", "--tz", "Europe/Oslo"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("sunrise: Down all day\nsunset: Down all day\n"), qPrintable(run.out));
}

void TestCliSunMoon::refusals()
{
    struct Case {
        QStringList args;
        int exitCode;
        const char *message;
    };
    const Case cases[] = {
        {{"sun-moon", "91", "0", "2024-01-01"}, 1, "LAT must be a number from -90 to 90: 91"},
        {{"sun-moon", "53", "east", "2024-01-01"}, 1, "LNG must be a number from -180 to 180: east"},
        {{"sun-moon", "53", "-9", "2024-02-30"}, 1, "date must be YYYY-MM-DD: 2024-02-30"},
        {{"sun-moon", "53", "-9", "2024-01-01", "--tz", "Mars/Olympus"}, 1, "unknown time zone: Mars/Olympus"},
        {{"sun-moon", "53", "-9"}, 2, "usage: lunkerlog-cli sun-moon LAT LNG YYYY-MM-DD [--tz ZONE]"},
        {{"dump", "/tmp", "--tz", "UTC"}, 2, "dump takes no --tz"},
    };
    for (const Case &c : cases) {
        const Run run = runCli(c.args);
        QCOMPARE(run.exitCode, c.exitCode);
        QVERIFY2(run.err.contains(QString::fromUtf8(c.message)), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestCliSunMoon)
#include "test_cli_sun_moon.moc"
