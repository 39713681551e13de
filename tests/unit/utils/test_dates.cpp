/*
 * Pins down the date and number text forms that the rest of the program reads and writes, and the
 * time zone setup beneath them. Most tests go through DateTime, which carries a local or UTC kind
 * beside its instant, and compare its ISO text or whole epoch seconds. The table-driven tests pair
 * each _data method with the method of the same name, which runs once per row. The zone test
 * differs in that it changes the process environment, so it saves TZ first and puts it back at the
 * end.
 */
#include <QtTest>

#include <QTimeZone>

#include <ctime>

#include "utils/dates.h"
#include "utils/numbers.h"

class TestDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void isoForm();
    void parse_data();
    void parse();
    void parseRejects_data();
    void parseRejects();
    void equalityAndEpoch();
    void normalizeAndToday();
    void shortestDecimalForms_data();
    void shortestDecimalForms();
    void pinnedZoneIsTheSystemZone();
};

void TestDates::isoForm()
{
    QCOMPARE(DateTime::local(2024, 5, 18, 6, 42, 10).toIso8601(), QStringLiteral("2024-05-18T06:42:10.000"));
    // Milliseconds and microseconds are separate arguments: 5 and 7 give .005007. With no
    // microseconds the fraction stays at three digits.
    QCOMPARE(DateTime::local(2024, 5, 18, 6, 42, 10, 5, 7).toIso8601(), QStringLiteral("2024-05-18T06:42:10.005007"));
    // Only the UTC kind gets the Z suffix; local values carry no zone mark at all.
    QCOMPARE(DateTime::utc(2024, 1, 2, 3, 4, 5, 600).toIso8601(), QStringLiteral("2024-01-02T03:04:05.600Z"));
}

void TestDates::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("date only") << "2024-05-18" << "2024-05-18T00:00:00.000";
    QTest::newRow("T separator") << "2024-05-18T06:42:10" << "2024-05-18T06:42:10.000";
    QTest::newRow("blank separator") << "2024-05-18 06:42:10" << "2024-05-18T06:42:10.000";
    QTest::newRow("millis") << "2024-05-18T06:42:10.250" << "2024-05-18T06:42:10.250";
    QTest::newRow("micros") << "2024-05-18T06:42:10.250001" << "2024-05-18T06:42:10.250001";
    // Digits past the sixth are cut, not rounded: .1234567 becomes .123456.
    QTest::newRow("long fraction truncated") << "2024-05-18T06:42:10.1234567" << "2024-05-18T06:42:10.123456";
    QTest::newRow("Z") << "2024-05-18T06:42:10Z" << "2024-05-18T06:42:10.000Z";
    // Text with an offset is converted to UTC and gets the UTC kind. 06:42:10 at +02:00 is
    // 04:42:10Z, and at -0130 it is 08:12:10Z.
    QTest::newRow("offset") << "2024-05-18T06:42:10+02:00" << "2024-05-18T04:42:10.000Z";
    QTest::newRow("negative offset compact") << "2024-05-18T06:42:10-0130" << "2024-05-18T08:12:10.000Z";
}

void TestDates::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const auto parsed = DateTime::parse(text);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->toIso8601(), iso);
}

void TestDates::parseRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "yesterday";
    QTest::newRow("month 13") << "2024-13-01";
    // 2024 is a leap year, but February still ends on the 29th. Impossible dates are refused
    // instead of rolling over into March.
    QTest::newRow("Feb 30") << "2024-02-30";
    QTest::newRow("trailing junk") << "2024-05-18T06:42:10 junk";
    // Signed 64-bit microseconds reach roughly 292,000 years either side of 1970, so this
    // well-formed text has to be refused before the count overflows.
    QTest::newRow("year beyond 64-bit microseconds") << "+999999-12-31T23:59:59Z";
    QTest::newRow("year before 64-bit microseconds") << "-999999-01-01T00:00:00";
}

void TestDates::parseRejects()
{
    QFETCH(QString, text);
    QVERIFY(!DateTime::parse(text).has_value());
}

void TestDates::equalityAndEpoch()
{
    const DateTime utc = DateTime::utc(2024, 5, 18, 12);
    QVERIFY(utc != utc.toLocal()); // same instant, different kind
    QVERIFY(utc.toLocal().toUtc() == utc);
    // Epoch seconds drop the fraction: 30.750 s and 30 s give the same number. The trip back
    // therefore yields a local time without the 750 ms.
    QCOMPARE(DateTime::local(2024, 5, 18, 10, 20, 30, 750).toEpochSeconds(),
             DateTime::local(2024, 5, 18, 10, 20, 30).toEpochSeconds());
    QCOMPARE(DateTime::fromEpochSeconds(DateTime::local(2024, 5, 18, 10, 20, 30, 750).toEpochSeconds()),
             DateTime::local(2024, 5, 18, 10, 20, 30));
}

void TestDates::normalizeAndToday()
{
    QCOMPARE(normalizeDate(DateTime::local(2024, 5, 18, 23, 59, 59, 999, 999)), DateTime::local(2024, 5, 18));
    // Across the spring-forward night the day still starts at local midnight.
    QCOMPARE(normalizeDate(DateTime::local(2024, 3, 31, 15)).toIso8601(), QStringLiteral("2024-03-31T00:00:00.000"));
    // One second after midnight separates the calendar day from a 24-hour window. 23:59 later that
    // day counts as today, while 23:59 on the 17th, only 61 seconds earlier, does not.
    const DateTime now = DateTime::local(2024, 5, 18, 0, 0, 1);
    QVERIFY(isToday(DateTime::local(2024, 5, 18, 23, 59), now));
    QVERIFY(!isToday(DateTime::local(2024, 5, 17, 23, 59), now));
    // Adding a day keeps the clock time. Where clocks go forward that night only 23 hours pass, so
    // adding 86,400 seconds would land on 13:00.
    QCOMPARE(DateTime::local(2024, 3, 30, 12).addDays(1), DateTime::local(2024, 3, 31, 12));
}

void TestDates::shortestDecimalForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 95.5 << "95.5";
    QTest::newRow("whole") << 100.0 << "100.0";
    QTest::newRow("negative") << -0.125 << "-0.125";
    QTest::newRow("latitude") << 90.5 << "90.5";
    QTest::newRow("big whole") << 600000.0 << "600000.0";
    QTest::newRow("binary fraction") << 0.1 << "0.1";
    // The shortest text that reads back as the same double: 0.1 stays short, but the sum is a
    // different double and needs all 17 digits.
    QTest::newRow("sum") << 0.1 + 0.2 << "0.30000000000000004";
    // Very small and very large values switch to an exponent, with no ".0" added and a plus sign
    // for positive powers.
    QTest::newRow("tiny") << 1e-7 << "1e-7";
    QTest::newRow("huge") << 1e21 << "1e+21";
}

void TestDates::shortestDecimalForms()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(shortestDecimal(value), text);
}

void TestDates::pinnedZoneIsTheSystemZone()
{
#if defined(Q_OS_LINUX)
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        QSKIP("no /etc/localtime");
    // A null array means TZ was not set, which the restore step below needs in order to choose
    // between unsetting and writing back.
    const QByteArray saved = qgetenv("TZ");
    qunsetenv("TZ");
    // The C library keeps its own copy of the zone, so tzset is needed for a changed TZ to take
    // effect there.
    tzset();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // One instant in each half of the year, so that a zone with the right standard offset but
    // missing daylight saving rules would be noticed.
    const QDateTime summer = QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC).toLocalTime();
    const QDateTime winter = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC).toLocalTime();

    pinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    // Pinning may change how the zone is named in the environment, but neither the zone id nor the
    // conversions recorded above.
    QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    QCOMPARE(QDateTime(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC).toLocalTime().time(), summer.time());
    QCOMPARE(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC).toLocalTime().time(), winter.time());

    // A zone the user set is left alone.
    qputenv("TZ", "Australia/Sydney");
    pinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), QByteArray("Australia/Sydney"));
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
#else
    QSKIP("Linux only");
#endif
}

QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
