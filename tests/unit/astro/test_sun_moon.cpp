#include <QtTest>

#include "astro/astro_texts.h"
#include "astro/solunar.h"
#include "astro/sun_moon.h"

// Reference times. Rise, set and meridian passages: computed with PyEphem 4.1.4 (XEphem's
// libastro, full VSOP87/ELP theories) in the convention of the US Naval Observatory's "Sun and
// Moon Data for One Day": upper limb, 34' refraction, no pressure correction, sea level.
// Moon phases: the instants of the USNO "Phases of the Moon" table for 2024–2025 (UTC).
// Tolerance: 2 minutes.

using namespace astro;

namespace {

constexpr qint64 kTolerance = 120; // seconds

const GeoPosition kGalway{53.2707, -9.0568};
const GeoPosition kSydney{-33.8688, 151.2093};
const GeoPosition kTromso{69.6492, 18.9553};

// "2024-06-21T04:08:30Z", or how the event is absent: "up", "down", "next" (not this day).
void checkEvent(const char *what, const DayEvent &event, const QString &expected)
{
    if (expected == QLatin1String("up") || expected == QLatin1String("down") || expected == QLatin1String("next")) {
        const NoEvent reason = expected == QLatin1String("up")     ? NoEvent::upAllDay
                               : expected == QLatin1String("down") ? NoEvent::downAllDay
                                                                   : NoEvent::notThisDay;
        QVERIFY2(!event.time, qPrintable(QStringLiteral("%1 should be absent, is %2").arg(what, event.time->toIso8601())));
        QVERIFY2(event.reason == reason, what);
        return;
    }
    QVERIFY2(event.time, qPrintable(QStringLiteral("%1 missing, expected %2").arg(what, expected)));
    const qint64 want = QDateTime::fromString(expected, Qt::ISODate).toSecsSinceEpoch();
    const qint64 got = event.time->toEpochSeconds();
    QVERIFY2(std::llabs(got - want) <= kTolerance,
             qPrintable(QStringLiteral("%1: %2, expected %3").arg(what, event.time->toIso8601(), expected)));
    QCOMPARE(event.reason, NoEvent::none);
}

DateTime utc(int y, int mo, int d, int h, int mi) { return DateTime::utc(y, mo, d, h, mi); }

} // namespace

class TestSunMoon : public QObject {
    Q_OBJECT
private slots:
    void riseSetAndPassages_data();
    void riseSetAndPassages();
    void phasesOnKnownDates_data();
    void phasesOnKnownDates();
    void dayFollowsTheZone();
    void illuminationFollowsThePhase();
    void solunarPeriodsAndRating();
    void catchesInsidePeriods();
    void lookupAgreesWithTheDaysPeriods();
    void texts();
};

void TestSunMoon::riseSetAndPassages_data()
{
    QTest::addColumn<GeoPosition>("position");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("expected"); // sunrise, sunset, moonrise, moonset, overhead, underfoot

    QTest::newRow("Galway, June solstice") << kGalway << "Europe/Dublin" << QDate(2024, 6, 21)
        << QStringList{"2024-06-21T04:08:30Z", "2024-06-21T21:07:46Z", "2024-06-21T21:36:24Z",
                       "2024-06-21T02:47:15Z", "2024-06-20T23:38:33Z", "2024-06-21T12:07:32Z"};
    QTest::newRow("Galway, December solstice") << kGalway << "Europe/Dublin" << QDate(2024, 12, 21)
        << QStringList{"2024-12-21T08:49:08Z", "2024-12-21T16:19:55Z", "2024-12-21T23:32:48Z",
                       "2024-12-21T12:19:27Z", "2024-12-21T05:28:27Z", "2024-12-21T17:48:45Z"};
    // Moonrise falls after midnight, on the 22nd: this day has none.
    QTest::newRow("Sydney, summer, no moonrise") << kSydney << "Australia/Sydney" << QDate(2024, 12, 21)
        << QStringList{"2024-12-20T18:40:50Z", "2024-12-21T09:05:39Z", "next",
                       "2024-12-21T00:10:05Z", "2024-12-20T18:28:48Z", "2024-12-21T06:49:39Z"};
    QTest::newRow("Sydney, winter") << kSydney << "Australia/Sydney" << QDate(2025, 6, 21)
        << QStringList{"2025-06-20T21:00:01Z", "2025-06-21T06:53:49Z", "2025-06-20T15:56:41Z",
                       "2025-06-21T03:05:30Z", "2025-06-20T21:35:17Z", "2025-06-21T10:01:33Z"};
    // Midnight sun; the Moon stays below the horizon and has no upper passage that day.
    QTest::newRow("Tromsø, polar day") << kTromso << "Europe/Oslo" << QDate(2024, 6, 21)
        << QStringList{"up", "up", "down", "down", "next", "2024-06-21T10:10:56Z"};
    QTest::newRow("Tromsø, polar night") << kTromso << "Europe/Oslo" << QDate(2024, 12, 21)
        << QStringList{"down", "down", "2024-12-21T21:04:11Z", "2024-12-21T11:10:18Z",
                       "2024-12-21T03:33:12Z", "2024-12-21T15:53:35Z"};
    // Polar night with a circumpolar Moon.
    QTest::newRow("Tromsø, Moon up all day") << kTromso << "Europe/Oslo" << QDate(2025, 1, 10)
        << QStringList{"down", "down", "up", "up", "2025-01-10T19:56:52Z", "2025-01-10T07:27:00Z"};
}

void TestSunMoon::riseSetAndPassages()
{
    QFETCH(GeoPosition, position);
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(QStringList, expected);
    const SunMoonDay day = sunMoonDay(date, position, QTimeZone(zone.toUtf8()));
    checkEvent("sunrise", day.sunrise, expected.at(0));
    checkEvent("sunset", day.sunset, expected.at(1));
    checkEvent("moonrise", day.moonrise, expected.at(2));
    checkEvent("moonset", day.moonset, expected.at(3));
    checkEvent("moon overhead", day.moonOverhead, expected.at(4));
    checkEvent("moon underfoot", day.moonUnderfoot, expected.at(5));
    for (const DayEvent *e : {&day.sunrise, &day.sunset, &day.moonrise, &day.moonset, &day.moonOverhead, &day.moonUnderfoot}) {
        if (e->time)
            QVERIFY(!e->time->isBefore(day.start) && e->time->isBefore(day.end));
    }
}

void TestSunMoon::phasesOnKnownDates_data()
{
    QTest::addColumn<QDate>("date"); // a UTC day
    QTest::addColumn<QString>("name");
    QTest::addColumn<DateTime>("instant"); // the epoch when the day has no principal phase

    QTest::newRow("new moon, eclipse of 2024-04-08") << QDate(2024, 4, 8) << "New Moon" << utc(2024, 4, 8, 18, 21);
    QTest::newRow("full moon 2024-09-18") << QDate(2024, 9, 18) << "Full Moon" << utc(2024, 9, 18, 2, 34);
    QTest::newRow("full moon 2024-12-15") << QDate(2024, 12, 15) << "Full Moon" << utc(2024, 12, 15, 9, 2);
    QTest::newRow("new moon 2025-01-29") << QDate(2025, 1, 29) << "New Moon" << utc(2025, 1, 29, 12, 36);
    QTest::newRow("full moon, eclipse of 2025-03-14") << QDate(2025, 3, 14) << "Full Moon" << utc(2025, 3, 14, 6, 55);
    QTest::newRow("new moon 2025-03-29") << QDate(2025, 3, 29) << "New Moon" << utc(2025, 3, 29, 10, 58);
    QTest::newRow("full moon, eclipse of 2025-09-07") << QDate(2025, 9, 7) << "Full Moon" << utc(2025, 9, 7, 18, 9);
    QTest::newRow("first quarter 2025-01-06") << QDate(2025, 1, 6) << "First Quarter" << utc(2025, 1, 6, 23, 56);
    QTest::newRow("last quarter 2025-01-21") << QDate(2025, 1, 21) << "Last Quarter" << utc(2025, 1, 21, 20, 31);
    // The days around a principal phase take the names of the quarters of the lunation.
    QTest::newRow("day before new") << QDate(2024, 4, 7) << "Waning Crescent" << DateTime();
    QTest::newRow("day after new") << QDate(2024, 4, 9) << "Waxing Crescent" << DateTime();
    QTest::newRow("day before full") << QDate(2025, 3, 13) << "Waxing Gibbous" << DateTime();
    QTest::newRow("day after full") << QDate(2025, 3, 15) << "Waning Gibbous" << DateTime();
}

void TestSunMoon::phasesOnKnownDates()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QFETCH(DateTime, instant);
    const QTimeZone utcZone = QTimeZone::utc();
    QCOMPARE(moonPhaseName(moonPhaseOn(date, utcZone)), name);
    const SunMoonDay day = sunMoonDay(date, kGalway, utcZone);
    QCOMPARE(moonPhaseName(day.phase), name);
    QCOMPARE(isPrincipalPhase(day.phase), instant != DateTime());
    QCOMPARE(day.phaseInstant.has_value(), instant != DateTime());
    if (day.phaseInstant)
        QVERIFY2(std::llabs(day.phaseInstant->toEpochSeconds() - instant.toEpochSeconds()) <= kTolerance,
                 qPrintable(day.phaseInstant->toIso8601()));
}

void TestSunMoon::dayFollowsTheZone()
{
    // Full moon at 02:34 UTC on 18 September 2024: 22:34 on the 17th in New York.
    const QTimeZone newYork("America/New_York");
    QCOMPARE(moonPhaseOn(QDate(2024, 9, 17), newYork), MoonPhase::fullMoon);
    QCOMPARE(moonPhaseOn(QDate(2024, 9, 18), newYork), MoonPhase::waningGibbous);
    QCOMPARE(moonPhaseOn(QDate(2024, 9, 18), QTimeZone::utc()), MoonPhase::fullMoon);

    // The journal's local days (the tests run in Europe/Dublin) are the zone's days, 23 hours
    // long on the spring clock change.
    const QTimeZone dublin("Europe/Dublin");
    const SunMoonDay local = sunMoonDay(QDate(2025, 3, 30), kGalway);
    const SunMoonDay zoned = sunMoonDay(QDate(2025, 3, 30), kGalway, dublin);
    QCOMPARE(local.start, zoned.start);
    QCOMPARE(local.start.microsecondsTo(local.end), qint64(23) * 3600 * 1000000);
    QCOMPARE(local.sunrise, zoned.sunrise);
    QCOMPARE(local.moonset, zoned.moonset);
    QCOMPARE(moonPhaseOn(QDate(2025, 3, 30)), moonPhaseOn(QDate(2025, 3, 30), dublin));
}

void TestSunMoon::illuminationFollowsThePhase()
{
    QVERIFY(moonIllumination(utc(2025, 3, 14, 6, 55)) > 0.995);
    QVERIFY(moonIllumination(utc(2025, 3, 29, 10, 58)) < 0.005);
    QVERIFY(std::abs(moonIllumination(utc(2025, 1, 6, 23, 56)) - 0.5) < 0.02);
    // Waxing: more lit from day to day between new and full.
    QVERIFY(moonIllumination(utc(2025, 3, 2, 12, 0)) < moonIllumination(utc(2025, 3, 3, 12, 0)));
}

void TestSunMoon::solunarPeriodsAndRating()
{
    const qint64 hour = 3600LL * 1000000;
    SunMoonDay day;
    day.start = utc(2024, 6, 1, 0, 0);
    day.end = utc(2024, 6, 2, 0, 0);
    day.sunrise = {utc(2024, 6, 1, 5, 0), NoEvent::none};
    day.sunset = {utc(2024, 6, 1, 21, 0), NoEvent::none};
    day.moonOverhead = {utc(2024, 6, 1, 13, 0), NoEvent::none};
    day.moonUnderfoot = {std::nullopt, NoEvent::notThisDay};
    day.moonrise = {utc(2024, 6, 1, 7, 0), NoEvent::none};
    day.moonset = {utc(2024, 6, 1, 19, 30), NoEvent::none};
    day.phase = MoonPhase::waxingCrescent;
    day.illumination = 0.2;

    SolunarDay s = solunarDay(day);
    QCOMPARE(s.periods.size(), 3); // no underfoot passage, so no second major period
    QCOMPARE(s.periods.at(0).event, SolunarEvent::moonrise);
    QCOMPARE(s.periods.at(0).start, utc(2024, 6, 1, 6, 30));
    QCOMPARE(s.periods.at(0).end, utc(2024, 6, 1, 7, 30));
    QCOMPARE(s.periods.at(1).kind, SolunarKind::major);
    QCOMPARE(s.periods.at(1).start.microsecondsTo(s.periods.at(1).end), 2 * hour);
    QCOMPARE(s.periods.at(1).centre, utc(2024, 6, 1, 13, 0));
    QCOMPARE(s.periods.at(2).event, SolunarEvent::moonset);
    QCOMPARE(s.rating, 1); // minor periods 2 h and 1.5 h from the sun's events
    QVERIFY(!s.minorNearSunEvent);

    // Rating table: the phase sets the base; a minor period within an hour of sunset adds one.
    struct Case {
        MoonPhase phase;
        double illumination;
        DateTime moonset;
        int rating;
    };
    const Case cases[] = {
        {MoonPhase::fullMoon, 1.0, utc(2024, 6, 1, 19, 30), 3},
        {MoonPhase::fullMoon, 1.0, utc(2024, 6, 1, 21, 59), 4},
        {MoonPhase::newMoon, 0.0, utc(2024, 6, 1, 20, 0), 4},
        {MoonPhase::waxingGibbous, 0.96, utc(2024, 6, 1, 19, 30), 2}, // the day before full
        {MoonPhase::waningCrescent, 0.04, utc(2024, 6, 1, 22, 0), 3},
        {MoonPhase::firstQuarter, 0.5, utc(2024, 6, 1, 22, 1), 1},
        {MoonPhase::firstQuarter, 0.5, utc(2024, 6, 1, 20, 0), 2},
    };
    for (const Case &c : cases) {
        day.phase = c.phase;
        day.illumination = c.illumination;
        day.moonset = {c.moonset, NoEvent::none};
        QCOMPARE(solunarDay(day).rating, c.rating);
    }

    // Polar day and night: no sunrise or sunset, so nothing raises the rating.
    day.sunrise = day.sunset = {std::nullopt, NoEvent::upAllDay};
    QCOMPARE(solunarDay(day).rating, 1);
}

void TestSunMoon::catchesInsidePeriods()
{
    SunMoonDay day;
    day.moonOverhead = {utc(2024, 6, 1, 13, 0), NoEvent::none};
    day.moonrise = {utc(2024, 6, 1, 13, 45), NoEvent::none}; // its minor period overlaps the major one
    const SolunarDay s = solunarDay(day);
    auto catchAt = [](const DateTime &when) {
        Catch c;
        c.date = when;
        return c;
    };
    const QList<CatchInPeriod> found = catchesInPeriods(
        s, {catchAt(utc(2024, 6, 1, 12, 0)), catchAt(utc(2024, 6, 1, 13, 50)), catchAt(utc(2024, 6, 1, 14, 0)),
            catchAt(utc(2024, 6, 1, 14, 15)), catchAt(utc(2024, 6, 1, 11, 59))});
    QCOMPARE(found.size(), 5);
    QCOMPARE(found.at(0).period->event, SolunarEvent::moonOverhead); // start is inside
    QCOMPARE(found.at(1).period->kind, SolunarKind::major);          // both: the major one
    QCOMPARE(found.at(2).period->event, SolunarEvent::moonrise);     // the major period's end is outside
    QVERIFY(!found.at(3).period);                                    // so is the minor one's
    QVERIFY(!found.at(4).period);
}

void TestSunMoon::lookupAgreesWithTheDaysPeriods()
{
    // Every 7 minutes of several local days at several places (one lookup for all, as the
    // statistics use it); instants within two seconds of a period's end may go either way.
    SolunarLookup lookup;
    int inside = 0, checked = 0;
    for (const GeoPosition &at : {kGalway, kSydney, kTromso, GeoPosition{40.71, -74.01}}) {
        for (const QDate &date : {QDate(2024, 6, 21), QDate(2024, 9, 18), QDate(2025, 3, 30), QDate(2025, 12, 2)}) {
            const SunMoonDay day = sunMoonDay(date, at);
            const SolunarDay periods = solunarDay(day);
            for (DateTime t = day.start; t.isBefore(day.end); t = t.addSeconds(7 * 60)) {
                const std::optional<SolunarPeriod> expected = periodAt(periods, t);
                bool nearEnd = false;
                for (const SolunarPeriod &p : periods.periods)
                    nearEnd = nearEnd || std::llabs(p.start.toEpochSeconds() - t.toEpochSeconds()) <= 2
                              || std::llabs(p.end.toEpochSeconds() - t.toEpochSeconds()) <= 2;
                if (nearEnd)
                    continue;
                const std::optional<SolunarKind> got = lookup.kindAt(date, at, t);
                QVERIFY2(got.has_value() == expected.has_value() && (!got || *got == expected->kind),
                         qPrintable(QStringLiteral("%1 at %2, %3").arg(date.toString(Qt::ISODate), t.toIso8601()).arg(at.latitude)));
                inside += got ? 1 : 0;
                ++checked;
            }
        }
    }
    QVERIFY(inside > checked / 8); // the periods were there to be found
}

void TestSunMoon::texts()
{
    const QStringList names{"New Moon",  "Waxing Crescent", "First Quarter", "Waxing Gibbous",
                            "Full Moon", "Waning Gibbous",  "Last Quarter",  "Waning Crescent"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(moonPhaseName(MoonPhase(i)), names.at(i));
    const QTimeZone dublin("Europe/Dublin");
    const DateTime when = utc(2024, 6, 21, 4, 8);
    QCOMPARE(clockText(when, ClockStyle::twentyFourHour, dublin), QStringLiteral("05:08"));
    QCOMPARE(clockText(when, ClockStyle::usEnglish, dublin), QStringLiteral("5:08 AM"));
    QCOMPARE(eventText({std::nullopt, NoEvent::downAllDay}, ClockStyle::usEnglish), QStringLiteral("Down all day"));
    QCOMPARE(illuminationText(0.996), QStringLiteral("100%"));
    QCOMPARE(dayRatingName(4), QStringLiteral("Excellent"));
}

QTEST_GUILESS_MAIN(TestSunMoon)
#include "test_sun_moon.moc"
