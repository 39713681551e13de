/*
 * Drives the calendar state without any QML, setting its inputs as a caller would and reading back
 * the title, the cell model and the navigation signals. A fixed clock stands in for the current
 * time, so which day counts as today does not depend on when the tests run. Steps run inside a
 * recorder that turns the signals into a list of strings, so both their order and their values are
 * compared. Weeks start on Monday, and the expected row numbers and week starts all rest on that.
 */
#include <QtTest>

#include <QAbstractItemModelTester>

#include "fishing_calendar_state.h"

namespace {
DateTime day(int y, int m, int d)
{
    return DateTime::local(y, m, d);
}

// A controller as QML makes it: inputs set between classBegin and componentComplete.
std::unique_ptr<FishingCalendarState> make(int year, int month, bool showNavigation, const DateTime &now)
{
    auto state = std::make_unique<FishingCalendarState>();
    state->classBegin();
    state->setClock([now] { return now; });
    state->setYear(year);
    state->setMonth(month);
    state->setShowNavigation(showNavigation);
    state->componentComplete();
    return state;
}

// The navigation signals in the order they come.
QStringList record(FishingCalendarState &state, const std::function<void()> &step)
{
    // The context is declared after the log, so it is destroyed first and takes the connections
    // with it. Signals sent after this function returns cannot reach the dead list.
    QStringList log;
    QObject context;
    QObject::connect(&state, &FishingCalendarState::yearNavigated, &context, [&](int y) { log << QStringLiteral("year %1").arg(y); });
    QObject::connect(&state, &FishingCalendarState::monthNavigated, &context, [&](int m) { log << QStringLiteral("month %1").arg(m); });
    QObject::connect(&state, &FishingCalendarState::selectedDayNavigated, &context, [&](const QVariant &d) {
        // A cleared selection arrives as a variant without a valid date and is logged as "day
        // none".
        log << (d.toDateTime().isValid() ? d.toDateTime().toString(QStringLiteral("'day' yyyy-MM-dd")) : QStringLiteral("day none"));
    });
    step();
    return log;
}
} // namespace

class TestFishingCalendarState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellModelFollowsMonths();
    void ownMonthOnlyWithNavigation();
    void weekStepsAndToday();
    void callerAnswersAreLaidOutOnce();
};

void TestFishingCalendarState::cellModelFollowsMonths()
{
    auto state = make(2024, 2, false, day(2024, 2, 10));
    QAbstractItemModelTester tester(state->cells(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(state->rows(), 5);
    // Monday to Wednesday give three placeholder cells before the 1st, so the 10th sits at row 3 +
    // 9 = 12.
    const QModelIndex tenth = state->cells()->index(3 + 9, 0); // Thursday 1st: day d is row d + 2
    QCOMPARE(tenth.data(CalendarCellModel::DayRole).toInt(), 10);
    QVERIFY(tenth.data(CalendarCellModel::TodayRole).toBool());
    QCOMPARE(tenth.data(CalendarCellModel::DateRole).toDateTime(), day(2024, 2, 10).toQDateTime());
    QVERIFY(state->cells()->index(0, 0).data(CalendarCellModel::PlaceholderRole).toBool());

    // Leading blanks plus days, rounded up to whole weeks: February 2021 starts on a Monday, 0 +
    // 28 gives 4 rows; March 2020 starts on a Sunday, 6 + 31 = 37 gives 6; June 2025 gives 6 + 30
    // = 36, also 6.
    for (const auto &[year, month, rows] : {std::tuple{2021, 2, 4}, std::tuple{2020, 3, 6}, std::tuple{2025, 6, 6},
                                            std::tuple{2024, 2, 5}}) {
        // Year and month change one after the other, so the model also passes through a month in
        // between, and the model tester watches that change too.
        state->setYear(year);
        state->setMonth(month);
        QCOMPARE(state->rows(), rows);
        QCOMPARE(state->cells()->rowCount(), rows * 7);
        QCOMPARE(state->title(), calendar::monthTitle(year, month));
    }
}

void TestFishingCalendarState::ownMonthOnlyWithNavigation()
{
    auto bare = make(2025, 6, false, day(2025, 6, 1));
    bare->_nextMonth(); // moves the own month, which a bare calendar does not show
    QCOMPARE(bare->activeMonth(), 6);
    bare->setMonth(8);
    QCOMPARE(bare->activeMonth(), 8);

    auto full = make(2025, 6, true, day(2025, 6, 1));
    full->setMonth(8);
    full->setYear(2019);
    QCOMPARE(full->activeYear(), 2025);
    QCOMPARE(full->activeMonth(), 6);
    // Picking a month also drops the selected day, and that signal comes last.
    QCOMPARE(record(*full, [&] { full->pickMonth(2019, 11); }), (QStringList{"year 2019", "month 11", "day none"}));
    QCOMPARE(full->title(), QStringLiteral("November 2019"));
}

void TestFishingCalendarState::weekStepsAndToday()
{
    auto state = make(2025, 6, true, day(2025, 8, 14));
    state->setViewMode(FishingCalendarState::Week);
    // Without a selection the week is that of the 1st of the month.
    QCOMPARE(state->currentWeekStart(), day(2025, 5, 26));
    // 1 June 2025 is a Sunday, so its week begins on 26 May and the title spans two months.
    QCOMPARE(state->title(), QStringLiteral("26 May - 1 Jun 2025"));
    QCOMPARE(record(*state, [&] { state->_previousWeek(); }), (QStringList{"year 2025", "month 5", "day 2025-05-19"}));

    state->setSelectedDay(QVariant(day(2025, 10, 22).toQDateTime()));
    // 22 October is a Wednesday in the week of the 20th; the next week is reported by its Monday,
    // the 27th. The test then sets that day itself, as a caller would.
    QCOMPARE(record(*state, [&] { state->next(); }), (QStringList{"year 2025", "month 10", "day 2025-10-27"}));
    state->setSelectedDay(QVariant(day(2025, 10, 27).toQDateTime()));
    QCOMPARE(state->title(), QStringLiteral("27 Oct - 2 Nov 2025"));

    QCOMPARE(record(*state, [&] { state->_goToToday(); }), (QStringList{"year 2025", "month 8", "day none"}));
    // A null pointer in the variant clears the selection, so the week falls back to the 1st of the
    // active month, now August.
    state->setSelectedDay(QVariant::fromValue(nullptr));
    QCOMPARE(state->currentWeekStart(), day(2025, 7, 28)); // the week of 1 August
}

void TestFishingCalendarState::callerAnswersAreLaidOutOnce()
{
    // A caller that answers "month changed" with the new month's trips: the grid shows them after
    // the step, and its cells change in one update.
    CalendarTripMap july;
    TripWithCatches trip;
    trip.trip.date = day(2025, 7, 4);
    trip.catches.append(Catch{});
    july.emplace(day(2025, 7, 4), trip);
    auto state = make(2025, 6, true, day(2025, 6, 1));
    // The connection is direct, so the trips are set while the step is still running. Two updates
    // of the cells here would fail the count below.
    QObject::connect(state.get(), &FishingCalendarState::monthNavigated, state.get(),
                     [&](int) { state->setTripsByDay(QVariant::fromValue(CalendarTrips(july))); });
    QSignalSpy changes(state->cells(), &QAbstractItemModel::dataChanged);
    state->_nextMonth();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(state->sessions(), 1);
    const QModelIndex fourth = state->cells()->index(1 + 3, 0); // Tuesday 1st: day d is row d + 0
    QCOMPARE(fourth.data(CalendarCellModel::DayRole).toInt(), 4);
    QVERIFY(fourth.data(CalendarCellModel::HasTripRole).toBool());
}

QTEST_MAIN(TestFishingCalendarState)
#include "test_fishing_calendar_state.moc"
