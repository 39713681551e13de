/*
 * Checks the calendar's rules on fixed dates: the month grid and its cells, week arithmetic,
 * navigation steps, statistics, colours, moon phases, week rows and texts. The helpers in the
 * unnamed namespace build small trips and a map keyed by normalised date, which go into the
 * functions of the calendar namespace. QtTest calls a slot ending in _data first and then runs its
 * partner once per row, so the two must agree on column names and types. The dates around clock
 * changes are expected in Irish local time.
 */
#include <QtTest>

#include "domain/calendar_rules.h"

using namespace calendar;

namespace {
DateTime day(int y, int m, int d, int h = 0, int min = 0)
{
    return DateTime::local(y, m, d, h, min);
}

// A null species leaves the Catch's species as constructed, which the summary and statistics tests
// use as a catch without species.
Catch fish(const DateTime &date, const char *species = nullptr)
{
    Catch c;
    c.date = date;
    if (species)
        c.species = QString::fromUtf8(species);
    return c;
}

TripWithCatches trip(const DateTime &date, int catches, const char *venue = nullptr)
{
    TripWithCatches t;
    t.trip.date = date;
    if (venue)
        t.trip.venueName = QString::fromUtf8(venue);
    for (int i = 0; i < catches; ++i)
        t.catches.append(fish(date, "Perch"));
    return t;
}

// emplace keeps the entry already there, so of two trips on one day the first in the list would
// win. The lists below use distinct days.
CalendarTrips tripsOf(const QList<TripWithCatches> &list)
{
    CalendarTripMap map;
    for (const TripWithCatches &t : list)
        map.emplace(normalizeDate(t.trip.date), t);
    return CalendarTrips(std::move(map));
}

QList<int> daysOf(const QList<DayCell> &cells)
{
    QList<int> days;
    for (const DayCell &c : cells)
        days.append(c.day);
    return days;
}
} // namespace

// Makes the types storable in a QVariant, which addColumn and QFETCH need. The macro has to stand
// outside any namespace and before its first use.
Q_DECLARE_METATYPE(DateTime)
Q_DECLARE_METATYPE(calendar::Navigation)

class TestCalendarRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void grid_data();
    void grid();
    void gridCellsAndPlaceholders();
    void mondayOfWeek_data();
    void mondayOfWeek();
    void currentWeekStart();
    void tripsForWeek();
    void navigation_data();
    void navigation();
    void stats();
    void countColours_data();
    void countColours();
    void cellFlags();
    void moonPhaseOnPrincipalDays();
    void weekRowTexts();
    void speciesSummary_data();
    void speciesSummary();
    void titles();
    void pickerRules();
};

void TestCalendarRules::grid_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    // Weekdays run from 1 for Monday to 7 for Sunday. The rows follow from the blanks before the
    // 1st plus the days, divided by 7 and rounded up: March 2020 has 6 + 31 = 37 cells to fill, so
    // 6 rows.
    QTest::addColumn<int>("firstWeekday");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("rows");
    QTest::newRow("28 days from a Monday") << 2021 << 2 << 1 << 28 << 4;
    QTest::newRow("31 days from a Sunday") << 2020 << 3 << 7 << 31 << 6;
    QTest::newRow("leap February from a Thursday") << 2024 << 2 << 4 << 29 << 5;
    QTest::newRow("30 days from a Sunday") << 2025 << 6 << 7 << 30 << 6;
    QTest::newRow("31 days from a Saturday") << 2025 << 3 << 6 << 31 << 6;
    QTest::newRow("December into the next year") << 2025 << 12 << 1 << 31 << 5;
}

void TestCalendarRules::grid()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, firstWeekday);
    QFETCH(int, days);
    QFETCH(int, rows);
    const MonthGrid g = monthGrid(year, month);
    QCOMPARE(g.firstWeekday, firstWeekday);
    QCOMPARE(g.days, days);
    QCOMPARE(g.rows, rows);
    // The 1st sits in the first row under its weekday, the last day in the last row.
    QCOMPARE(g.dayAt(0, firstWeekday - 1), 1);
    // Taking one off covers months that start on a Monday as well: there dayAt(0, 0) is 1, so 0 is
    // tested, while in the others the corner already lies before the 1st.
    QVERIFY(g.isPlaceholder(g.dayAt(0, 0) - 1));
    bool lastInLastRow = false;
    for (int c = 0; c < 7; ++c)
        lastInLastRow = lastInLastRow || g.dayAt(rows - 1, c) == days;
    QVERIFY(lastInLastRow);
}

void TestCalendarRules::gridCellsAndPlaceholders()
{
    // February 2024: 29 day cells, placeholders before the Thursday 1st and after the 29th.
    const QList<DayCell> cells = monthCells(2024, 2, {}, std::nullopt, day(2025, 1, 1));
    // 3 blanks, 29 days and 3 blanks fill 5 rows of 7. Day d therefore sits at index d + 2, which
    // puts the 1st at 3 and the 29th at 31.
    QCOMPARE(cells.size(), 35);
    const QList<int> days = daysOf(cells);
    QCOMPARE(days.mid(0, 4), (QList<int>{0, 0, 0, 1}));
    QCOMPARE(days.mid(31), (QList<int>{29, 0, 0, 0}));
    QCOMPARE(days.count(0), 6);
    QVERIFY(!days.contains(30));
    QCOMPARE(cells[3].date, day(2024, 2, 1));
    QCOMPARE(cells[31].date, day(2024, 2, 29));
}

void TestCalendarRules::mondayOfWeek_data()
{
    QTest::addColumn<DateTime>("date");
    QTest::addColumn<DateTime>("monday");
    QTest::newRow("Monday itself") << day(2025, 6, 30) << day(2025, 6, 30);
    QTest::newRow("Sunday, late evening") << day(2025, 7, 6, 23, 59) << day(2025, 6, 30);
    QTest::newRow("back into the previous year") << day(2025, 1, 1, 12) << day(2024, 12, 30);
    // At 03:00 on this Sunday one hour has been skipped. Counting back 6 days and 3 hours as
    // elapsed time would give 23:00 on 23 March, so the step must go by calendar days.
    QTest::newRow("week of the spring change") << day(2025, 3, 30, 3) << day(2025, 3, 24);
    QTest::newRow("week after the spring change") << day(2025, 4, 2) << day(2025, 3, 31);
}

void TestCalendarRules::mondayOfWeek()
{
    QFETCH(DateTime, date);
    QFETCH(DateTime, monday);
    QCOMPARE(_mondayOfWeek(date), monday);
}

void TestCalendarRules::currentWeekStart()
{
    // Without a selected day the week is the one holding the 1st of the shown month. 1 June 2025
    // is a Sunday, so that week starts in May.
    QCOMPARE(_currentWeekStart(std::nullopt, 2025, 6), day(2025, 5, 26));
    QCOMPARE(_currentWeekStart(day(2025, 7, 3, 14), 2025, 6), day(2025, 6, 30));
    QCOMPARE(_currentWeekStart(std::nullopt, 2021, 2), day(2021, 2, 1));
}

void TestCalendarRules::tripsForWeek()
{
    // June is the shown month; the week of Monday 30 June reaches into July.
    const CalendarTrips june = tripsOf({trip(day(2025, 6, 15), 1), trip(day(2025, 6, 30, 9), 2, "Lough Ree")});
    // 30 June appears in both maps with different venues, so the result shows which one was taken.
    // 7 July is the Monday after the week and must stay out.
    const CalendarTrips around = tripsOf({trip(day(2025, 6, 30), 5, "Elsewhere"), trip(day(2025, 7, 2), 3),
                                          trip(day(2025, 7, 6), 1), trip(day(2025, 7, 7), 4)});

    // Without the second map the days in July stay empty, because june holds no trips for them.
    // The key is midnight although the trip began at 09:00.
    const CalendarTripMap onlyMonth = _tripsForWeek(day(2025, 6, 30), june);
    QCOMPARE(onlyMonth.size(), size_t(1));
    QCOMPARE(onlyMonth.begin()->first, day(2025, 6, 30));

    const CalendarTripMap week = _tripsForWeek(day(2025, 6, 30), june, around);
    QList<DateTime> keys;
    for (const auto &[d, t] : week)
        keys.append(d);
    QCOMPARE(keys, (QList<DateTime>{day(2025, 6, 30), day(2025, 7, 2), day(2025, 7, 6)}));
    // The shown month's own trip wins over the caller's other map.
    QCOMPARE(week.at(day(2025, 6, 30)).trip.venueName, std::optional<QString>(QStringLiteral("Lough Ree")));
}

void TestCalendarRules::navigation_data()
{
    QTest::addColumn<Navigation>("step");
    // Navigation's values are year, month, notifyYear and selectedDay, in that order. The month
    // steps expect notifyYear to be true when the year changes and false otherwise; the week
    // steps, today and the picked month expect true even within a year.
    QTest::addColumn<Navigation>("expected");
    QTest::newRow("next month, December") << nextMonth(2025, 12) << Navigation{2026, 1, true, std::nullopt};
    QTest::newRow("next month, within a year") << nextMonth(2025, 6) << Navigation{2025, 7, false, std::nullopt};
    QTest::newRow("previous month, January") << previousMonth(2026, 1) << Navigation{2025, 12, true, std::nullopt};
    QTest::newRow("previous month, within a year") << previousMonth(2025, 7) << Navigation{2025, 6, false, std::nullopt};
    // The month follows the new Monday, not the week left behind: 30 June plus seven days gives 7
    // July, hence month 7.
    QTest::newRow("next week into July") << nextWeek(day(2025, 6, 30)) << Navigation{2025, 7, true, day(2025, 7, 7)};
    QTest::newRow("next week into the next year")
        << nextWeek(day(2025, 12, 29)) << Navigation{2026, 1, true, day(2026, 1, 5)};
    QTest::newRow("previous week into the previous month")
        << previousWeek(day(2025, 6, 2)) << Navigation{2025, 5, true, day(2025, 5, 26)};
    QTest::newRow("next week across the spring change")
        << nextWeek(day(2025, 3, 24)) << Navigation{2025, 3, true, day(2025, 3, 31)};
    // This week lasts 169 hours. Adding 168 to midnight on 20 October would end at 23:00 on Sunday
    // 26 October, the wrong day as well as the wrong hour.
    QTest::newRow("next week across the autumn change")
        << nextWeek(day(2025, 10, 20)) << Navigation{2025, 10, true, day(2025, 10, 27)};
    QTest::newRow("previous week across the autumn change")
        << previousWeek(day(2025, 10, 27)) << Navigation{2025, 10, true, day(2025, 10, 20)};
    QTest::newRow("today") << goToToday(day(2025, 8, 14, 15, 30)) << Navigation{2025, 8, true, std::nullopt};
    QTest::newRow("picked") << pickMonth(2019, 3) << Navigation{2019, 3, true, std::nullopt};
}

void TestCalendarRules::navigation()
{
    QFETCH(Navigation, step);
    QFETCH(Navigation, expected);
    QCOMPARE(step.year, expected.year);
    QCOMPARE(step.month, expected.month);
    QCOMPARE(step.notifyYear, expected.notifyYear);
    // QCOMPARE returns from the slot on failure, so once this has passed, a value in step
    // guarantees one in expected and both can be dereferenced.
    QCOMPARE(step.selectedDay.has_value(), expected.selectedDay.has_value());
    if (step.selectedDay) {
        QCOMPARE(*step.selectedDay, *expected.selectedDay);
        QCOMPARE(step.selectedDay->hour(), 0);
        QCOMPARE(step.selectedDay->weekday(), 1);
    }
}

void TestCalendarRules::stats()
{
    // The qualification is needed because the slot of the same name hides the namespace function
    // inside this class.
    QCOMPARE(calendar::stats({}), (Stats{0, 0, 0}));
    TripWithCatches a = trip(day(2025, 6, 1), 0);
    a.catches = {fish(day(2025, 6, 1), "Perch"), fish(day(2025, 6, 1), "Pike"), fish(day(2025, 6, 1))};
    TripWithCatches b = trip(day(2025, 6, 8), 0);
    b.catches = {fish(day(2025, 6, 8), "Perch"), fish(day(2025, 6, 8))};
    // 3 + 2 catches make 5. Perch occurs in both trips but counts once, and the catches without
    // species add no species, which leaves Perch and Pike.
    QCOMPARE(calendar::stats(tripsOf({a, b})), (Stats{2, 5, 2}));
}

void TestCalendarRules::countColours_data()
{
    QTest::addColumn<int>("catches");
    QTest::addColumn<QString>("colour");
    QTest::newRow("0") << 0 << "#81c784";
    QTest::newRow("2") << 2 << "#81c784";
    QTest::newRow("3") << 3 << "#4caf50";
    QTest::newRow("4") << 4 << "#4caf50";
    QTest::newRow("5") << 5 << "#388e3c";
    QTest::newRow("40") << 40 << "#388e3c";
}

void TestCalendarRules::countColours()
{
    QFETCH(int, catches);
    QFETCH(QString, colour);
    QCOMPARE(countColor(catches).name(), colour);
    QCOMPARE(tripBackground(catches, false).alpha(), 100);
    QCOMPARE(tripBackground(catches, true).alpha(), 180);
    QCOMPARE(tripBackground(catches, true).name(), colour);
}

void TestCalendarRules::cellFlags()
{
    TripWithCatches fished = trip(day(2025, 6, 15, 7), 3, "lough Ree");
    fished.trip.weatherCode = 2;
    TripWithCatches noVenue = trip(day(2025, 6, 16), 1);
    // An empty name, unlike the unset one that trip leaves by default; the initial must come out
    // empty instead of reading a first character.
    noVenue.trip.venueName = QString();
    noVenue.trip.weatherCode = 100;
    const QList<DayCell> cells =
        monthCells(2025, 6, tripsOf({fished, noVenue}), day(2025, 6, 15, 14, 30), day(2025, 6, 16, 10));
    // June 2025 starts on a Sunday: day d is cell d + 5.
    const DayCell &sel = cells[15 + 5];
    QCOMPARE(sel.day, 15);
    QVERIFY(sel.selected && !sel.today && sel.hasTrip);
    QCOMPARE(sel.catchCount, 3);
    QCOMPARE(sel.venueInitial, QStringLiteral("L"));
    QCOMPARE(sel.weatherIcon, QString(QChar(0x26C5)));
    QCOMPARE(sel.background, tripBackground(3, true));

    const DayCell &today = cells[16 + 5];
    QVERIFY(today.today && !today.selected && today.hasTrip);
    QCOMPARE(today.venueInitial, QString());
    QCOMPARE(today.weatherIcon, QString());
    QCOMPARE(today.background.alpha(), 100);

    const DayCell &plain = cells[17 + 5];
    QVERIFY(!plain.hasTrip && !plain.selected && !plain.today);
    QVERIFY(!plain.background.isValid());
    int selectedCount = 0;
    for (const DayCell &c : cells)
        selectedCount += c.selected ? 1 : 0;
    QCOMPARE(selectedCount, 1);
}

void TestCalendarRules::moonPhaseOnPrincipalDays()
{
    // March 2025 (UTC, Dublin on GMT): first quarter 6th 16:32, full 14th 06:55, last quarter
    // 22nd 11:29, new 29th 10:58. Placeholders and the other days carry none.
    const QList<DayCell> cells = monthCells(2025, 3, {}, std::nullopt, day(2025, 3, 1));
    QMap<int, int> phases;
    for (const DayCell &c : cells) {
        // A negative phase means none. A placeholder with a phase would land under key 0 and break
        // the comparison.
        if (c.moonPhase >= 0)
            phases.insert(c.day, c.moonPhase);
    }
    QCOMPARE(phases, (QMap<int, int>{{6, 2}, {14, 4}, {22, 6}, {29, 0}}));
}

void TestCalendarRules::weekRowTexts()
{
    TripWithCatches full = trip(day(2025, 6, 30), 0, "Lough Ree");
    full.catches = {fish(day(2025, 6, 30), "Pike"), fish(day(2025, 6, 30), "Perch"), fish(day(2025, 6, 30), "Perch"),
                    fish(day(2025, 6, 30)), fish(day(2025, 6, 30), "Perch")};
    full.trip.weatherCode = 0;
    full.trip.temperatureLowCelsius = 11.6;
    full.trip.temperatureHighCelsius = 18.4;
    TripWithCatches bare = trip(day(2025, 7, 2), 1);
    bare.catches = {fish(day(2025, 7, 2))};
    bare.trip.temperatureHighCelsius = 20;
    // Selection and current time carry hours, so rows must match them by day: row 2 is the
    // selected one, row 6 today. Days without a trip still get a row.
    const QList<WeekRow> rows =
        weekRows(day(2025, 6, 30), tripsOf({full, bare}), day(2025, 7, 2, 18), day(2025, 7, 6, 8));

    QCOMPARE(rows.size(), 7);
    QStringList labels;
    for (const WeekRow &r : rows)
        labels.append(r.weekdayLabel + QString::number(r.dayOfMonth));
    QCOMPARE(labels, (QStringList{"Mon30", "Tue1", "Wed2", "Thu3", "Fri4", "Sat5", "Sun6"}));

    QCOMPARE(rows[0].venueText, QStringLiteral("Lough Ree"));
    QCOMPARE(rows[0].weatherIcon, QStringLiteral("\u2600\uFE0F"));
    QCOMPARE(rows[0].temperatureText, QStringLiteral("12°-18°"));
    QCOMPARE(rows[0].speciesText, QStringLiteral("Perch(3), Pike(1)"));
    QCOMPARE(rows[0].catchCountText, QStringLiteral("5 catches"));

    QVERIFY(rows[2].hasTrip && rows[2].selected);
    QCOMPARE(rows[2].venueText, QStringLiteral("Unknown venue"));
    QCOMPARE(rows[2].temperatureText, QString()); // only one temperature
    QCOMPARE(rows[2].speciesText, QString());
    QCOMPARE(rows[2].catchCountText, QStringLiteral("1 catch"));

    QVERIFY(!rows[1].hasTrip && !rows[1].selected);
    QVERIFY(rows[6].today);
    QCOMPARE(rows[6].date, day(2025, 7, 6));
}

void TestCalendarRules::speciesSummary_data()
{
    QTest::addColumn<QStringList>("species"); // "" = a catch without species
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QStringList{"", ""} << "";
    QTest::newRow("counted, most first") << QStringList{"Pike", "Perch", "Perch", "Perch"} << "Perch(3), Pike(1)";
    QTest::newRow("ties keep first occurrence")
        << QStringList{"Roach", "Bream", "Bream", "Roach", "Tench"} << "Roach(2), Bream(2), Tench(1)";
    // Eel and Rudd have one catch each for the third place; Eel occurs earlier in the list and
    // gets it.
    QTest::newRow("three at most")
        << QStringList{"Eel", "Carp", "Carp", "Rudd", "Trout", "Trout", "Trout"} << "Trout(3), Carp(2), Eel(1)";
    QTest::newRow("without species skipped") << QStringList{"", "Pike", ""} << "Pike(1)";
    // Case and outer spaces are ignored when grouping, so four entries merge. "Pike" is the
    // spelling used twice, against once each for the others.
    QTest::newRow("one species letter case aside, spelled as most")
        << QStringList{"pike", "Pike", "PIKE ", "Pike", "Perch"} << "Pike(4), Perch(1)";
}

void TestCalendarRules::speciesSummary()
{
    QFETCH(QStringList, species);
    QFETCH(QString, text);
    QList<Catch> catches;
    // The temporary byte array lives until the end of the append statement, and fish has made its
    // own QString by then.
    for (const QString &s : species)
        catches.append(fish(day(2025, 6, 1), s.isEmpty() ? nullptr : s.toUtf8().constData()));
    QCOMPARE(calendar::speciesSummary(catches), text);
}

void TestCalendarRules::titles()
{
    QCOMPARE(monthTitle(2025, 6), QStringLiteral("June 2025"));
    QCOMPARE(monthTitle(2026, 1), QStringLiteral("January 2026"));
    QCOMPARE(weekTitle(day(2025, 6, 30)), QStringLiteral("30 Jun - 6 Jul 2025"));
    QCOMPARE(weekTitle(day(2025, 12, 29)), QStringLiteral("29 Dec - 4 Jan 2026"));
    QCOMPARE(monthShortName(9), QStringLiteral("Sep"));
    QCOMPARE(weekdayLabels().join(QLatin1Char(' ')), QStringLiteral("Mon Tue Wed Thu Fri Sat Sun"));
    QCOMPARE(toString(CalendarViewMode::week), QStringLiteral("CalendarViewMode.week"));
    QCOMPARE(toString(CalendarColorMode::catchCount), QStringLiteral("CalendarColorMode.catchCount"));
}

void TestCalendarRules::pickerRules()
{
    QVERIFY(!pickerCanGoBack(2000));
    QVERIFY(pickerCanGoBack(2001));
    // One year past the current one can be reached, here 2026, and no further; downwards 2000 is
    // the end.
    QVERIFY(pickerCanGoForward(2025, 2025));
    QVERIFY(!pickerCanGoForward(2026, 2025));
    // A month is highlighted when the two years agree; 0 stands for none.
    QCOMPARE(pickerHighlightedMonth(2025, 2025, 6), 6);
    QCOMPARE(pickerHighlightedMonth(2024, 2025, 6), 0);
}

QTEST_GUILESS_MAIN(TestCalendarRules)
#include "test_calendar_rules.moc"
