// The "Catches" destination end to end on a small journal: the grid with its cards, search and
// filters, the calendar presentation's header and list, the filter sheet, and the screen's state
// kept while the user visits other destinations.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "domain/calendar_trips.h"
#include "fishing_trips_state.h"
#include "services/database_service.h"
#include "utils/coro.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
struct Day {
    DateTime date;
    std::optional<QString> venue;
    QList<std::optional<QString>> species; // one catch each
    std::optional<int> weatherCode;
    std::optional<QString> conditions;
    std::optional<double> low, high;
};

// Stores the days (a trip when it has a venue or weather, and its catches) in the library.
void store(AppFixture &app, const QList<Day> &days)
{
    DatabaseService db;
    blockingWait(db.configure(app.rootPath()));
    int n = 0;
    for (const Day &d : days) {
        if (d.venue || d.weatherCode || d.low) {
            FishingTrip t;
            t.date = d.date;
            t.latitude = 53.0;
            t.longitude = -8.0;
            t.venueName = d.venue;
            t.weatherCode = d.weatherCode;
            t.conditions = d.conditions;
            t.temperatureLowCelsius = d.low;
            t.temperatureHighCelsius = d.high;
            blockingWait(db.saveTrip(t));
        }
        for (const std::optional<QString> &species : d.species) {
            Catch c;
            c.title = QStringLiteral("Catch");
            c.species = species;
            c.latitude = 53.0;
            c.longitude = -8.0;
            c.date = d.date.addSeconds(3600 * 8 + 60 * n);
            c.imagePaths = {QStringLiteral("photos/missing_%1.jpg").arg(n++)};
            blockingWait(db.saveCatch(c));
        }
    }
}

int gridCount(AppFixture &app)
{
    QQuickItem *grid = app.findItem(QStringLiteral("trips_grid"));
    return grid && grid->isVisible() ? grid->property("count").toInt() : 0;
}

int listCount(AppFixture &app)
{
    QQuickItem *list = app.findItem(QStringLiteral("trips_calendar_list"));
    return list ? list->property("count").toInt() : -1;
}

FishingTripsState *tripsState(AppFixture &app)
{
    return app.controller<FishingTripsState>(QStringLiteral("fishingTripsScreen"));
}

// Starts the application on the stored journal and shows the Catches destination.
bool openCatches(AppFixture &app, int expectedTrips)
{
    if (!app.start())
        return false;
    if (!QTest::qWaitFor([&app] { return app.gatePage() == QStringLiteral("shell"); }, 5000))
        return false;
    app.resize(1280, 800);
    app.services().navigation().setIndex(1);
    if (!QTest::qWaitFor([&] { return tripsState(app) && gridCount(app) == expectedTrips; }, 5000))
        return false;
    app.settle(300); // the shell's entrance transition
    return true;
}

void typeSearch(AppFixture &app, const QString &text)
{
    QQuickItem *input = app.findItem(QStringLiteral("trips_search_input"));
    QVERIFY(input);
    input->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(app.window(), c.toLatin1());
    app.settle(50);
}

const QList<Day> kJournal = {
    {DateTime::local(2025, 6, 14), QStringLiteral("Lough Ree"), {QStringLiteral("Pike"), QStringLiteral("Perch")},
     2, QStringLiteral("Partly cloudy"), 12, 18},
    {DateTime::local(2025, 6, 2), QStringLiteral("Lough Derg"), {QStringLiteral("Bream")}, {}, {}, {}, {}},
    {DateTime::local(2025, 5, 10), {}, {std::nullopt}, 61, QStringLiteral("Slight rain"), {}, {}},
    {DateTime::local(2024, 9, 1), QStringLiteral("Lough Ree"), {QStringLiteral("Pike")}, {}, {}, {}, {}},
};
} // namespace

class TestTripsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyJournal();
    void gridCardsAndActions();
    void searchWithoutResults();
    void filterSheetRowsAndVenueFilter();
    void oneYearHasNoYearRow();
    void calendarHeaderAndList();
    void stateKeptAcrossDestinations();
};

void TestTripsScreen::emptyJournal()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(openCatches(app, 0), qPrintable(app.errors()));
    QTRY_VERIFY(shown(app, "trips_empty_journal"));
    QCOMPARE(textOf(app, "trips_empty_journal_text"), QStringLiteral("No trips yet"));
    for (const char *action : {"trips_calendar_toggle", "trips_species_stats", "trips_no_venue", "trips_filter_toggle"})
        QVERIFY2(!shown(app, action), action);
}

void TestTripsScreen::gridCardsAndActions()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    store(app, kJournal);
    QVERIFY2(openCatches(app, 4), qPrintable(app.errors()));

    // Newest first, keyed by day; texts of a full card.
    QVERIFY(shown(app, "trip_card_2025-6-14"));
    QQuickItem *full = app.findItem("trip_card_2025-6-14");
    QCOMPARE(full->property("dateText").toString(), QStringLiteral("Jun 14"));
    QCOMPARE(full->property("subtitle").toString(), QStringLiteral("Lough Ree"));
    QCOMPARE(full->property("weatherLine").toString(), QString::fromUtf8("\u26C5 Partly cloudy 12°C / 18°C"));
    QCOMPARE(full->property("catchCount").toInt(), 2);
    // The photo is missing from the library: the broken-image placeholder.
    QTRY_VERIFY(full->findChild<QQuickItem *>("trip_card_broken_image"));

    // Without venue and species: the date and the weather without a temperature range.
    QQuickItem *bare = app.findItem("trip_card_2025-5-10");
    QVERIFY(bare);
    QCOMPARE(bare->property("subtitle").toString(), QString());
    QCOMPARE(bare->property("weatherLine").toString(), QString::fromUtf8("\U0001F327\uFE0F Slight rain"));
    QVERIFY(!bare->findChild<QQuickItem *>("trip_card_subtitle")->isVisible());

    // The one trip without venue: its button, tooltip and badge; tapping asks for that trip.
    QVERIFY(shown(app, "trips_no_venue"));
    QCOMPARE(app.findItem("trips_no_venue")->property("toolTip").toString(), QStringLiteral("1 trips without venue"));
    QCOMPARE(app.findItem("trips_no_venue_badge")->childItems().first()->property("text").toString(), QStringLiteral("1"));
    QSignalSpy opened(tripsState(app), &FishingTripsState::tripOpenRequested);
    QVERIFY(app.click("trips_no_venue"));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toDateTime(), DateTime::local(2025, 5, 10).toQDateTime());
    QCOMPARE(opened.at(0).at(1).value<QList<QDateTime>>().size(), 1);
    // The trip page opens over the grid; Escape closes it.
    QTRY_VERIFY(app.findItem("tripDetailPage"));
    app.settle(600);
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!app.findItem("tripDetailPage"));
    app.settle(600);
    QVERIFY(app.click("trip_card_2025-6-2"));
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(1).at(0).toDateTime(), DateTime::local(2025, 6, 2).toQDateTime());
    QVERIFY(opened.at(1).at(1).value<QList<QDateTime>>().isEmpty());
    QTRY_VERIFY(app.findItem("tripDetailPage"));
    app.settle(600);
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!app.findItem("tripDetailPage"));
    app.settle(600);

    // Columns follow the window's width class: 2, 3, 5.
    QQuickItem *grid = app.findItem("trips_grid");
    for (const auto &[width, columns] : QList<QPair<int, int>>{{400, 2}, {700, 3}, {1280, 5}}) {
        app.resize(width, 800);
        QTRY_COMPARE(qRound(grid->width() / grid->property("cellWidth").toReal()), columns);
        QCOMPARE(qRound(grid->property("cellWidth").toReal() / grid->property("cellHeight").toReal() * 10), 11);
    }
}

void TestTripsScreen::searchWithoutResults()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    store(app, kJournal);
    QVERIFY2(openCatches(app, 4), qPrintable(app.errors()));

    typeSearch(app, QStringLiteral("jun"));
    QTRY_COMPARE(gridCount(app), 2);
    QVERIFY(shown(app, "trips_search_clear"));
    QVERIFY(app.click("trips_search_clear"));
    QTRY_COMPARE(gridCount(app), 4);
    QCOMPARE(textOf(app, "trips_search_input"), QString());

    typeSearch(app, QStringLiteral("xyz"));
    QTRY_VERIFY(shown(app, "trips_grid_empty"));
    QCOMPARE(textOf(app, "trips_grid_empty_text"), QStringLiteral("No results for \"xyz\""));
    QVERIFY(app.click("trips_clear_search"));
    QTRY_COMPARE(gridCount(app), 4);
    QCOMPARE(textOf(app, "trips_search_input"), QString());

    // Escape in the field clears it too.
    typeSearch(app, QStringLiteral("ree"));
    QTRY_COMPARE(gridCount(app), 2);
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_COMPARE(gridCount(app), 4);

    // With a filter and no search, the empty grid offers to clear the filters.
    app.services().tripFilters().setVenueFilter(QStringLiteral("Lough Ree"));
    app.services().tripFilters().setYearFilter(2025);
    app.services().tripFilters().setSpeciesFilter(QStringLiteral("Bream"));
    QTRY_VERIFY(shown(app, "trips_grid_empty"));
    QCOMPARE(textOf(app, "trips_grid_empty_text"), QStringLiteral("No trips match your filters"));
    QVERIFY(app.click("trips_clear_filters"));
    QTRY_COMPARE(gridCount(app), 4);
    QVERIFY(!app.services().tripFilters().isActive());
}

void TestTripsScreen::filterSheetRowsAndVenueFilter()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    store(app, kJournal);
    QVERIFY2(openCatches(app, 4), qPrintable(app.errors()));
    QVERIFY(!shown(app, "trips_filter_dot"));

    QVERIFY(app.click("trips_filter_toggle"));
    QTRY_VERIFY(shown(app, "trips_filter_row_year"));
    app.settle(400);
    // Two years, the older first.
    QQuickItem *y2024 = app.findItem("trips_filter_year_2024");
    QQuickItem *y2025 = app.findItem("trips_filter_year_2025");
    QVERIFY(y2024 && y2025);
    QVERIFY(y2024->mapToScene({0, 0}).x() < y2025->mapToScene({0, 0}).x());
    QVERIFY(!shown(app, "trips_filter_clear_all"));

    // A venue chip narrows the grid, shows its chip and the dot; the panel stays open.
    QVERIFY(app.click("trips_filter_venue_Lough Ree"));
    QTRY_VERIFY(app.findItem("trips_filter_venue_Lough Ree")->property("checked").toBool());
    QCOMPARE(app.services().tripFilters().filters().venue, std::optional<QString>(QStringLiteral("Lough Ree")));
    QVERIFY(shown(app, "trips_filter_clear_all"));
    // Another venue replaces it; selecting it again clears the filter.
    QVERIFY(app.click("trips_filter_venue_Lough Derg"));
    QTRY_COMPARE(app.services().tripFilters().filters().venue, std::optional<QString>(QStringLiteral("Lough Derg")));
    QVERIFY(!app.findItem("trips_filter_venue_Lough Ree")->property("checked").toBool());
    QVERIFY(app.click("trips_filter_venue_Lough Derg"));
    QTRY_VERIFY(!app.services().tripFilters().isActive());
    QVERIFY(app.click("trips_filter_venue_Lough Ree"));
    QTRY_VERIFY(app.services().tripFilters().isActive());
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(app, "trips_filter_row_year"));

    QTRY_COMPARE(gridCount(app), 2);
    QVERIFY(shown(app, "trip_card_2025-6-14") && shown(app, "trip_card_2024-9-1"));
    QVERIFY(shown(app, "trips_filter_dot"));
    QVERIFY(shown(app, "trips_filter_chip_venue"));
    QCOMPARE(textOf(app, "trips_filter_chip_venue"), QStringLiteral("Lough Ree"));
    QVERIFY(!shown(app, "trips_filter_chip_year"));
    // The count of trips without venue ignores the filter.
    QVERIFY(shown(app, "trips_no_venue"));

    // The calendar of June 2025 marks only the filtered day, with the "Filtered" chip.
    FishingTripsState *st = tripsState(app);
    QVERIFY(app.click("trips_calendar_toggle"));
    st->calendarYearChanged(2025);
    st->calendarMonthChanged(6);
    QTRY_COMPARE(st->calendarTripCount(), 1);
    QCOMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("1 session this month"));
    QTRY_VERIFY(shown(app, "trips_calendar_filtered"));

    // The sheet's "Clear all" clears every filter and closes the sheet.
    QVERIFY(app.click("trips_filter_toggle"));
    QTRY_VERIFY(shown(app, "trips_filter_sheet_clear_all"));
    app.settle(400);
    QVERIFY(app.click("trips_filter_sheet_clear_all"));
    QTRY_VERIFY(!shown(app, "trips_filter_row_year"));
    QVERIFY(!app.services().tripFilters().isActive());
    QTRY_COMPARE(st->calendarTripCount(), 2);
    QVERIFY(!shown(app, "trips_calendar_filtered"));
}

void TestTripsScreen::oneYearHasNoYearRow()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    store(app, kJournal.mid(0, 3));
    QVERIFY2(openCatches(app, 3), qPrintable(app.errors()));
    QVERIFY(app.click("trips_filter_toggle"));
    QTRY_VERIFY(shown(app, "trips_filter_row_venue"));
    QVERIFY(!shown(app, "trips_filter_row_year"));
    QVERIFY(shown(app, "trips_filter_row_species"));
}

void TestTripsScreen::calendarHeaderAndList()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    store(app, kJournal);
    QVERIFY2(openCatches(app, 4), qPrintable(app.errors()));
    FishingTripsState *st = tripsState(app);
    QVERIFY(app.click("trips_calendar_toggle"));
    QTRY_VERIFY(shown(app, "trips_calendar_header"));
    QCOMPARE(app.findItem("trips_calendar_toggle")->property("toolTip").toString(), QStringLiteral("Grid view"));
    QVERIFY(!shown(app, "trips_search_field"));

    // A month with one trip, one with none.
    st->calendarYearChanged(2025);
    st->calendarMonthChanged(5);
    QTRY_COMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("1 session this month"));
    QTRY_COMPARE(listCount(app), 1);
    // The calendar gets May's trip to show and June's for the days of a visible week in June.
    QCOMPARE(st->calendarTrips().size(), 1u);
    const CalendarTrips neighbours = st->neighbouringTripsValue().value<CalendarTrips>();
    QCOMPARE(neighbours.count(), 2);
    QVERIFY(neighbours.find(DateTime::local(2025, 6, 2)));
    QTRY_COMPARE(app.findItem("fishing_calendar")->property("activeMonth").toInt(), 5);
    // A day of June in May's last week (week mode) shows its trip, looked up in June.
    st->calendarDaySelected(DateTime::local(2025, 6, 2).toQDateTime());
    QTRY_COMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("Mon, Jun 2, 2025"));
    QTRY_COMPARE(listCount(app), 1);
    QVERIFY(!shown(app, "trips_calendar_empty"));
    // The calendar's own navigation: next month is June, and the selection it clears stays clear.
    st->calendarDaySelected(DateTime::local(2025, 5, 10).toQDateTime());
    QVERIFY(app.click("calendar_next"));
    QTRY_COMPARE(st->displayedMonth(), 6);
    QVERIFY(!st->hasSelectedDay());
    QCOMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("2 sessions this month"));
    app.settle(100);
    QCOMPARE(app.findItem("fishing_calendar")->property("activeMonth").toInt(), 6);
    st->calendarMonthChanged(5);
    QTRY_COMPARE(app.findItem("fishing_calendar")->property("activeMonth").toInt(), 5);
    st->calendarMonthChanged(7);
    QTRY_COMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("0 sessions this month"));
    QTRY_VERIFY(shown(app, "trips_calendar_empty")); // the view counts its rows at its next layout
    QCOMPARE(textOf(app, "trips_calendar_empty"), QStringLiteral("No sessions this month"));

    // June: both trips newest first; a day with a trip; an empty day; "Show all".
    st->calendarMonthChanged(6);
    QTRY_COMPARE(listCount(app), 2);
    QTRY_VERIFY(shown(app, "trip_calendar_card_2025-6-14")); // delegates come with the next frame
    QQuickItem *newest = app.findItem("trip_calendar_card_2025-6-14");
    QVERIFY(newest->mapToScene({0, 0}).y() < app.findItem("trip_calendar_card_2025-6-2")->mapToScene({0, 0}).y());
    QCOMPARE(newest->property("dayText").toString(), QStringLiteral("Sat, Jun 14"));
    QCOMPARE(newest->property("catchCountText").toString(), QStringLiteral("2 catches"));
    QCOMPARE(newest->property("speciesTags").toStringList(), (QStringList{"Pike", "Perch"}));

    st->calendarDaySelected(DateTime::local(2025, 6, 14).toQDateTime());
    QTRY_COMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("Sat, Jun 14, 2025"));
    QTRY_COMPARE(listCount(app), 1);
    QVERIFY(shown(app, "trips_show_all"));

    st->calendarDaySelected(DateTime::local(2025, 6, 15).toQDateTime());
    QTRY_COMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("Sun, Jun 15, 2025"));
    QTRY_COMPARE(listCount(app), 0);
    QCOMPARE(textOf(app, "trips_calendar_empty"), QStringLiteral("No session on this day"));
    QVERIFY(app.click("trips_show_all"));
    QTRY_COMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("2 sessions this month"));
    QVERIFY(!shown(app, "trips_show_all"));

    // Another month or year clears the selected day.
    st->calendarDaySelected(DateTime::local(2025, 6, 2).toQDateTime());
    QVERIFY(st->hasSelectedDay());
    st->calendarMonthChanged(7);
    QVERIFY(!st->hasSelectedDay());
    st->calendarDaySelected(DateTime::local(2025, 7, 2).toQDateTime());
    st->calendarYearChanged(2024);
    QVERIFY(!st->hasSelectedDay());
    QCOMPARE(st->displayedYear(), 2024);
    QCOMPARE(st->displayedMonth(), 7);
    // The calendar's own selection callback: a day, then none.
    st->calendarSelectedDayChanged(DateTime::local(2024, 7, 8).toQDateTime());
    QVERIFY(st->hasSelectedDay());
    st->calendarSelectedDayChanged(QVariant());
    QVERIFY(!st->hasSelectedDay());
}

void TestTripsScreen::stateKeptAcrossDestinations()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    store(app, kJournal);
    QVERIFY2(openCatches(app, 4), qPrintable(app.errors()));
    FishingTripsState *st = tripsState(app);
    typeSearch(app, QStringLiteral("ree"));
    QTRY_COMPARE(gridCount(app), 2);
    QVERIFY(app.click("trips_calendar_toggle"));
    st->calendarYearChanged(2024);
    st->calendarMonthChanged(9);
    st->calendarDaySelected(DateTime::local(2024, 9, 1).toQDateTime());
    app.services().tripFilters().setSpeciesFilter(QStringLiteral("Pike"));

    app.services().navigation().setIndex(2);
    QTRY_VERIFY(!shown(app, "fishingTripsScreen"));
    app.services().navigation().setIndex(1);
    QTRY_VERIFY(shown(app, "fishingTripsScreen"));
    QCOMPARE(tripsState(app), st);
    QVERIFY(st->calendarShown());
    QCOMPARE(textOf(app, "trips_calendar_header"), QStringLiteral("Sun, Sep 1, 2024"));
    QVERIFY(app.services().tripFilters().isActive());
    // Back to the grid: the search text is still there and still applies.
    QVERIFY(app.click("trips_calendar_toggle"));
    QTRY_VERIFY(shown(app, "trips_search_field"));
    QCOMPARE(textOf(app, "trips_search_input"), QStringLiteral("ree"));
    QTRY_COMPARE(gridCount(app), 2);
    QCOMPARE(st->displayedMonth(), 9);
    QVERIFY(st->hasSelectedDay());
}

QTEST_MAIN(TestTripsScreen)
#include "test_trips_screen.moc"
