/*
 * Checks the charts drawn from a fishing journal: how catches are sorted into bars by month, hour,
 * air pressure, weather, species, moon phase and solunar period, and which texts go with them. at
 * and trip build the input, while counts and labels reduce a chart to plain lists for comparison.
 * The weather charts join catches to trips by local day, and the solunar chart uses the position
 * stored with the catch. Hours, month borders and moon days are expected in Dublin time, so the
 * environment must set that zone before the run.
 */
#include <QtTest>

#include "domain/catch_charts.h"

namespace {
// The counter runs on through the whole test program, so ids are unique but depend on the order of
// the tests; compare none of them with fixed values.
Catch at(const DateTime &date, std::optional<QString> species = QStringLiteral("Pike"))
{
    static int next = 0;
    Catch c;
    c.id = QString::number(++next);
    c.title = c.id;
    c.species = std::move(species);
    c.date = date;
    return c;
}

// The id comes from the date, so two trips on one day share it, as in the pressure test. With the
// defaults left in place the trip counts as one without weather.
FishingTrip trip(const DateTime &day, std::optional<double> pressure = {}, std::optional<int> code = {},
                 std::optional<QString> conditions = {})
{
    FishingTrip t;
    t.id = day.toIso8601();
    t.date = day;
    t.pressureHpa = pressure;
    t.weatherCode = code;
    t.conditions = std::move(conditions);
    return t;
}

QList<int> counts(const CatchChart &chart)
{
    QList<int> out;
    for (const ChartBar &bar : chart.bars)
        out << bar.count;
    return out;
}

QStringList labels(const CatchChart &chart)
{
    QStringList out;
    for (const ChartBar &bar : chart.bars)
        out << bar.label;
    return out;
}
} // namespace

class TestCatchCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this slot first and skips the other tests if it fails, so a wrong time zone
    // shows up here and not as shifted hours and days below.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Dublin")); }
    void monthsAcrossAYearBoundary();
    void monthsEmptyTexts();
    void monthsFollowTheJournalsOwnSpan();
    void hoursInLocalTime();
    void pressureBandsOnlyFromTripsWithPressure();
    void pressureEmptyTexts();
    void conditionsRankedWithOther();
    void speciesShareWithOther();
    void moonPhaseOfTheLocalDay();
    void solunarPeriodsAtTheCatchPosition();
};

void TestCatchCharts::monthsAcrossAYearBoundary()
{
    const DateTime now = DateTime::local(2025, 2, 10, 12);
    // now is 10 February, yet the catch of 28 February counts, because the window takes in the
    // whole current month. The catches at 23:30 and 00:10 around New Year must fall into different
    // months.
    const QList<Catch> catches{
        at(DateTime::local(2024, 12, 31, 23, 30)), at(DateTime::local(2025, 1, 1, 0, 10)),
        at(DateTime::local(2025, 1, 15, 8)),      at(DateTime::local(2025, 2, 28, 20)),
        at(DateTime::local(2023, 3, 1, 0, 5)),    // first month of the window
        at(DateTime::local(2023, 2, 28, 23)),     // one month too old
        at(DateTime::local(2025, 3, 1, 9)),       // after the current month
        at(DateTime::local(2024, 6, 1, 9), std::nullopt), // species does not matter
    };
    const CatchChart chart = catchesPerMonth(catches, now);
    QCOMPARE(chart.bars.size(), 24);
    QCOMPARE(chart.bars.first().label, QStringLiteral("Mar 2023"));
    QCOMPARE(chart.bars.last().label, QStringLiteral("Feb 2025"));
    // The index is the number of months since March 2023: June 2024 is 12 + 3 = 15, January 2025
    // is 12 + 10 = 22.
    QList<int> expected(24, 0);
    expected[0] = 1;  // Mar 2023
    expected[15] = 1; // Jun 2024
    expected[21] = 1; // Dec 2024
    expected[22] = 2; // Jan 2025
    expected[23] = 1; // Feb 2025
    QCOMPARE(counts(chart), expected);
    QCOMPARE(chart.total, 6);
    QCOMPARE(chart.maxCount, 2);
    QVERIFY(chart.emptyText.isEmpty());
    // The year shows under the first bar and under each January.
    QCOMPARE(chart.bars.at(0).axisNote, QStringLiteral("2023"));
    QCOMPARE(chart.bars.at(10).axisNote, QStringLiteral("2024"));
    QCOMPARE(chart.bars.at(22).axisNote, QStringLiteral("2025"));
    QCOMPARE(chart.bars.at(21).axisNote, QString());
    QCOMPARE(chart.bars.at(22).axisLabel, QStringLiteral("Jan"));
    QCOMPARE(chart.bars.at(22).detail, QStringLiteral("Jan 2025: 2 catches"));
    QCOMPARE(chart.bars.at(23).detail, QStringLiteral("Feb 2025: 1 catch"));
}

void TestCatchCharts::monthsEmptyTexts()
{
    const DateTime now = DateTime::local(2025, 2, 10);
    // The text tells an empty journal from one whose catches lie outside the window. An empty
    // journal still gets its months, up to the current one.
    QCOMPARE(catchesPerMonth({}, now).emptyText, QStringLiteral("No catches recorded yet"));
    QCOMPARE(catchesPerMonth({}, now).bars.last().label, QStringLiteral("Feb 2025"));
    // Catches only after the month of now (a clock set back): nothing to draw in the window.
    const CatchChart ahead = catchesPerMonth({at(DateTime::local(2025, 6, 1))}, now);
    QVERIFY(ahead.isEmpty());
    QCOMPARE(ahead.emptyText, QStringLiteral("No catches in these months"));
}

// A journal whose catches are all older than the last 24 months still shows them: the chart ends
// with the newest catch's month. Spanning more than one chart, it offers the years, newest first;
// a year's chart ends with its newest catch (December at the latest).
void TestCatchCharts::monthsFollowTheJournalsOwnSpan()
{
    const DateTime now = DateTime::local(2025, 2, 10);
    const QList<Catch> old{at(DateTime::local(2019, 6, 3)), at(DateTime::local(2020, 1, 5)),
                           at(DateTime::local(2020, 1, 20), std::nullopt)};
    const CatchChart chart = catchesPerMonth(old, now);
    QCOMPARE(chart.bars.size(), 24);
    QCOMPARE(chart.bars.last().label, QStringLiteral("Jan 2020"));
    QCOMPARE(chart.bars.first().label, QStringLiteral("Feb 2018"));
    QCOMPARE(chart.total, 3);
    QCOMPARE(monthChartSpanText(chart), QString::fromUtf8("Feb 2018 \u2013 Jan 2020"));
    QVERIFY(monthChartYears(monthCountsOf(old)).isEmpty()); // 8 months: one chart

    const QList<Catch> long_{at(DateTime::local(2016, 3, 1)), at(DateTime::local(2019, 7, 1)),
                             at(DateTime::local(2024, 11, 2))};
    const MonthCounts counts = monthCountsOf(long_);
    // The list runs without gaps from the newest catch's year to the oldest's, so years without a
    // catch, such as 2017, are in it.
    QCOMPARE(monthChartYears(counts), (QList<int>{2024, 2023, 2022, 2021, 2020, 2019, 2018, 2017, 2016}));
    // Months are numbered year * 12 + month - 1, so adding 10 means November. The chart ends there
    // although a window up to February 2025 would still hold that catch.
    QCOMPARE(monthChartEnd(counts, now), 2024 * 12 + 10);
    const CatchChart y2019 = monthChartOf(counts, monthChartEnd(counts, now, 2019));
    QCOMPARE(y2019.bars.last().label, QStringLiteral("Dec 2019"));
    QCOMPARE(y2019.total, 1);
    // A year's chart still covers 24 months: this one runs from January 2016 to December 2017, and
    // its single catch is from March 2016.
    const CatchChart y2017 = monthChartOf(counts, monthChartEnd(counts, now, 2017));
    QCOMPARE(y2017.bars.first().label, QStringLiteral("Jan 2016"));
    QCOMPARE(y2017.total, 1);
    QCOMPARE(monthChartEnd(counts, now, 2024), 2024 * 12 + 10); // the newest catch's month

    // The charts of a journal carry the counts and the years.
    const CatchCharts all = computeCatchCharts(long_, {}, {}, now);
    QCOMPARE(all.perMonth.bars.last().label, QStringLiteral("Nov 2024"));
    QCOMPARE(all.monthYears.size(), 9);
    // Carrying the counts lets monthChartOf draw another year later without going through the
    // catches again.
    QCOMPARE(all.monthCounts, counts);
}

void TestCatchCharts::hoursInLocalTime()
{
    // The same UTC time falls into bar 6 in July and bar 5 in January, since Irish clocks are an
    // hour ahead in summer.
    const CatchChart chart = catchesByHour({
        at(DateTime::local(2025, 7, 1, 6, 30)),
        at(DateTime::utc(2025, 7, 1, 5, 30)),  // 06:30 in Dublin (summer time)
        at(DateTime::utc(2025, 1, 10, 5, 30)), // 05:30 in Dublin (winter)
        at(DateTime::local(2025, 7, 1, 23, 59, 59)),
        at(DateTime::local(2025, 7, 2, 0, 0)),
    });
    QCOMPARE(chart.bars.size(), 24);
    QList<int> expected(24, 0);
    expected[0] = 1;
    expected[5] = 1;
    expected[6] = 2;
    expected[23] = 1;
    QCOMPARE(counts(chart), expected);
    QCOMPARE(chart.bars.at(6).axisLabel, QStringLiteral("6"));
    QCOMPARE(chart.bars.at(6).detail, QStringLiteral("06:00–06:59: 2 catches"));
    QCOMPARE(catchesByHour({}).emptyText, QStringLiteral("No catches recorded yet"));
}

void TestCatchCharts::pressureBandsOnlyFromTripsWithPressure()
{
    const DateTime d = DateTime::local(2025, 5, 1);
    const QList<FishingTrip> trips{
        trip(d, 999.4),
        trip(d.addDays(1), 999.6), // shown as 1000 hPa: in 1000–1009
        trip(d.addDays(2), 1019.5), // 1020
        trip(d.addDays(3), 1030),
        trip(d.addDays(4)),          // no weather
        trip(d.addDays(5), 1012),    // an earlier trip of the same day ...
        trip(d.addDays(5), 1025.2),  // ... the later one counts
        trip(d.addDays(7), {}, 61), // weather without pressure
    };
    const QList<Catch> catches{
        at(d.addSeconds(3600)), at(d.addDays(1).addSeconds(7200)), at(d.addDays(2)), at(d.addDays(2)),
        at(d.addDays(3)), at(d.addDays(4)), at(d.addDays(5)), at(d.addDays(6)), at(d.addDays(7)),
    };
    const CatchChart chart = catchesByPressure(catches, trips);
    QCOMPARE(labels(chart), QStringList({"Below 1000 hPa", "1000–1009 hPa", "1010–1019 hPa", "1020–1029 hPa",
                                         "1030 hPa and above"}));
    // Bands go by the rounded value: 999.4 stays below 1000, 999.6 moves up to it, and 1019.5
    // becomes 1020. That puts its two catches into the fourth bar, together with the one on the
    // day of 1025.2 hPa. Had the earlier trip of that day counted, its 1012 would show in the
    // third.
    QCOMPARE(counts(chart), QList<int>({1, 1, 0, 3, 1}));
    QCOMPARE(chart.total, 6);
    // The three left out are the day without weather, the day without a trip and the day whose
    // weather has no pressure.
    QCOMPARE(chart.note, QStringLiteral("Based on 6 of 9 catches"));
    QVERIFY(chart.emptyText.isEmpty());
}

void TestCatchCharts::pressureEmptyTexts()
{
    const DateTime d = DateTime::local(2025, 5, 1);
    const QList<Catch> catches{at(d.addSeconds(100))};
    QCOMPARE(catchesByPressure(catches, {trip(d)}).emptyText, QStringLiteral("No weather recorded yet"));
    QCOMPARE(catchesByPressure(catches, {}).emptyText, QStringLiteral("No weather recorded yet"));
    // Weather is recorded here, just not the value this chart needs, and the text says so. The
    // condition chart does the same in reverse for a trip with pressure alone.
    QCOMPARE(catchesByPressure(catches, {trip(d, {}, 3)}).emptyText, QStringLiteral("No air pressure recorded yet"));
    QCOMPARE(catchesByCondition(catches, {trip(d)}).emptyText, QStringLiteral("No weather recorded yet"));
    QCOMPARE(catchesByCondition(catches, {trip(d, 1013)}).emptyText,
             QStringLiteral("No weather conditions recorded yet"));
    QVERIFY(catchesByCondition(catches, {trip(d, 1013)}).isEmpty());
}

void TestCatchCharts::conditionsRankedWithOther()
{
    const DateTime d = DateTime::local(2025, 5, 1);
    // Condition text first, else the text of the weather code; a trip without either is left out.
    QList<FishingTrip> trips{trip(d, {}, 61), trip(d.addDays(1), {}, {}, QStringLiteral("Fog")),
                             trip(d.addDays(2), {}, 0), trip(d.addDays(3), 1000)};
    QList<Catch> catches{at(d), at(d.addDays(1)), at(d.addDays(1)), at(d.addDays(2)), at(d.addDays(3)),
                         at(d.addDays(30))};
    CatchChart chart = catchesByCondition(catches, trips);
    // Fog leads with two catches. The other two tie and keep the order in which they came; by
    // alphabet Clear sky would be ahead.
    QCOMPARE(labels(chart), QStringList({"Fog", "Slight rain", "Clear sky"}));
    QCOMPARE(counts(chart), QList<int>({2, 1, 1}));
    QCOMPARE(chart.note, QStringLiteral("Based on 4 of 6 catches"));

    // Eight conditions: the five most frequent and "Other".
    trips.clear();
    catches.clear();
    // The inner loop includes its upper bound, so Ci gets i % 3 + 1 catches and C7 gets 10. After
    // the five highest, C0, C3 and C6 with one catch each make the 3 of Other.
    for (int i = 0; i < 8; ++i) {
        trips << trip(d.addDays(i), {}, {}, QStringLiteral("C%1").arg(i));
        for (int n = 0; n <= (i == 7 ? 9 : i % 3); ++n)
            catches << at(d.addDays(i));
    }
    chart = catchesByCondition(catches, trips);
    QCOMPARE(labels(chart), QStringList({"C7", "C2", "C5", "C1", "C4", "Other"}));
    QCOMPARE(counts(chart), QList<int>({10, 3, 3, 2, 2, 3}));
    QCOMPARE(chart.total, int(catches.size()));
    QVERIFY(chart.note.isEmpty());
}

void TestCatchCharts::speciesShareWithOther()
{
    QList<SpeciesStats> stats;
    for (const auto &[name, count] : QList<QPair<QString, int>>{{"Perch", 10}, {"Roach", 5}, {"", 2}, {"Pike", 1},
                                                                 {"Tench", 1}, {"Bream", 1}}) {
        SpeciesStats s;
        s.species = name;
        s.count = count;
        stats << s;
    }
    // Six species still have a bar each, the last of them not folded into Other. An empty name is
    // shown as (no name), and 10 of 20 gives 50%.
    CatchChart chart = speciesShare(stats);
    QCOMPARE(labels(chart), QStringList({"Perch", "Roach", "(no name)", "Pike", "Tench", "Bream"}));
    QCOMPARE(chart.bars.at(0).valueText, QStringLiteral("50%"));
    QCOMPARE(chart.bars.at(0).detail, QStringLiteral("Perch: 10 catches (50%)"));

    SpeciesStats seventh;
    seventh.species = "Carp";
    seventh.count = 1;
    // With seven entries the sixth and seventh share one bar: Bream and Carp make 2 of 21, or
    // 9.5%, shown as 10%.
    stats << seventh;
    chart = speciesShare(stats);
    QCOMPARE(labels(chart), QStringList({"Perch", "Roach", "(no name)", "Pike", "Tench", "Other"}));
    QCOMPARE(chart.bars.last().count, 2);
    QCOMPARE(chart.bars.last().valueText, QStringLiteral("10%"));
    QCOMPARE(chart.total, 21);

    QCOMPARE(speciesShare({}).emptyText, QStringLiteral("No species recorded yet"));
}

void TestCatchCharts::moonPhaseOfTheLocalDay()
{
    // Full moon 2025-03-14 06:55 UTC, new moon 2025-03-29 10:58 UTC (the tests run in Dublin).
    const CatchChart chart = catchesByMoonPhase({at(DateTime::local(2025, 3, 14, 23, 30)), at(DateTime::local(2025, 3, 29, 1)),
                                                 at(DateTime::local(2025, 3, 29, 22)), at(DateTime::local(2025, 3, 15, 0, 5)),
                                                 at(DateTime::local(2025, 3, 31, 12))});
    QCOMPARE(labels(chart).first(), QStringLiteral("New Moon"));
    QCOMPARE(labels(chart).last(), QStringLiteral("Waning Crescent"));
    // The day decides, not the hour of the phase: 01:00 on the 29th precedes the new moon but
    // counts with it, and five minutes after midnight on the 15th is no longer full moon. The 31st
    // falls into the second bar.
    QCOMPARE(counts(chart), (QList<int>{2, 1, 0, 0, 1, 1, 0, 0}));
    QCOMPARE(catchesByMoonPhase({}).emptyText, QStringLiteral("No catches recorded yet"));
}

void TestCatchCharts::solunarPeriodsAtTheCatchPosition()
{
    // Galway, 21 June 2024 (local): moon overhead 00:38, moonset 03:47, underfoot 13:07,
    // moonrise 22:36 (reference times of the sun and moon tests).
    auto galway = [](const DateTime &when) {
        Catch c = at(when);
        c.latitude = 53.2707;
        c.longitude = -9.0568;
        return c;
    };
    Catch elsewhere = at(DateTime::local(2024, 6, 21, 0, 40)); // the same time on the other side of the world
    elsewhere.latitude = -33.87;
    elsewhere.longitude = 151.21;
    const CatchChart chart = catchesBySolunarPeriod({galway(DateTime::local(2024, 6, 21, 0, 40)),
                                                     galway(DateTime::local(2024, 6, 21, 13, 50)),
                                                     galway(DateTime::local(2024, 6, 21, 3, 55)),
                                                     galway(DateTime::local(2024, 6, 21, 22, 50)),
                                                     galway(DateTime::local(2024, 6, 21, 8, 0)), elsewhere});
    QCOMPARE(labels(chart), (QStringList{"Major period", "Minor period", "Outside the periods"}));
    // The two major catches lie near moon overhead and underfoot, the latter 43 minutes off; the
    // minor ones follow moonset and moonrise by 8 and 14 minutes. The catch at 08:00 and the one
    // from elsewhere fall outside. If its position were ignored, the latter would count as major.
    QCOMPARE(counts(chart), (QList<int>{2, 2, 2}));
    QCOMPARE(chart.bars.at(0).valueText, QStringLiteral("33%"));
}

QTEST_GUILESS_MAIN(TestCatchCharts)
#include "test_catch_charts.moc"
