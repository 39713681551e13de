#include "tour_pages.h"

#include <QMetaObject>

#include "fishing_trips_state.h"
#include "utils/dates.h"

namespace tour {

namespace {

// A page that shows by itself once the application has started: its item `objectName`.
std::function<QString(TourApp &)> shown(const QString &objectName)
{
    return [objectName](TourApp &app) {
        return app.waitForItem(objectName) ? QString() : QStringLiteral("\"%1\" is not shown").arg(objectName);
    };
}

// A destination of the shell, chosen through the navigation index.
std::function<QString(TourApp &)> destination(int index, const QString &objectName)
{
    return [index, objectName](TourApp &app) {
        app.services().navigation().setIndex(index);
        return app.waitForItem(objectName) ? QString() : QStringLiteral("\"%1\" is not shown").arg(objectName);
    };
}

// The Catches destination in a given state: presentation, search text, the month of the newest
// trip, and whether the filter sheet is open. The screen's state persists between pages, so every
// page sets all of it.
struct CatchesView {
    bool calendar = false;
    QString search;
    bool weekMode = false;
    bool filterSheet = false;
};

std::function<QString(TourApp &)> catches(CatchesView view)
{
    return [view](TourApp &app) {
        app.services().navigation().setIndex(1);
        if (!app.waitForItem(QStringLiteral("fishingTripsScreen")))
            return QStringLiteral("the trips screen is not shown");
        QQuickItem *screen = app.findItem(QStringLiteral("fishingTripsScreen"));
        auto *state = screen->findChild<FishingTripsState *>();
        if (!state)
            return QStringLiteral("the trips screen has no state");
        if (QQuickItem *sheet = app.findItem(QStringLiteral("trips_filter_sheet")))
            QMetaObject::invokeMethod(sheet, "close");
        app.services().tripFilters().clearAll();
        state->setSearchText(view.search);
        state->setCalendarShown(view.calendar);
        const QList<TripWithCatches> &trips = app.services().tripFilters().tripList();
        if (!trips.isEmpty()) {
            const DateTime newest = trips.first().trip.date;
            state->calendarYearChanged(newest.year());
            state->calendarMonthChanged(newest.month());
            if (view.weekMode)
                state->calendarDaySelected(normalizeDate(newest).toQDateTime());
        }
        if (view.calendar) {
            if (!app.waitForItem(QStringLiteral("trips_calendar_header")))
                return QStringLiteral("the calendar presentation is not shown");
        } else if (!app.waitForItem(trips.isEmpty() ? QStringLiteral("trips_empty_journal")
                                                    : QStringLiteral("trips_search_field"))) {
            return QStringLiteral("the grid presentation is not shown");
        }
        if (view.calendar) {
            // The calendar is made again when its month was set from here; then pick its mode.
            app.settle(100);
            if (QQuickItem *calendar = app.findItem(QStringLiteral("fishing_calendar")))
                QMetaObject::invokeMethod(calendar, "setViewMode",
                                          Q_ARG(QVariant, view.weekMode ? QStringLiteral("week") : QStringLiteral("month")));
        }
        if (view.filterSheet) {
            QMetaObject::invokeMethod(app.findItem(QStringLiteral("trips_filter_toggle")), "clicked");
            if (!app.waitForItem(QStringLiteral("trips_filter_sheet_clear_all")))
                return QStringLiteral("the filter sheet is not shown");
        }
        // Photos are decoded off the UI thread; give the grid's first ones time to arrive.
        app.settle(view.calendar ? 300 : 1500);
        return QString();
    };
}

} // namespace

// A page opened over the shell is one more row, for example:
//   {"trip_detail", Start::shell, [](TourApp &app) {
//        const QVariantMap day{{"day", <the newest trip's day from app.services().trips()>}};
//        return app.openPage(QStringLiteral("screens/TripDetailPage.qml"), day) ? QString()
//                                                                               : QStringLiteral("not opened");
//    }},
const QList<TourPage> &tourPages()
{
    static const QList<TourPage> pages = {
        {QStringLiteral("wizard"), Start::wizard, shown(QStringLiteral("setupScreen"))},
        {QStringLiteral("signin"), Start::signIn, shown(QStringLiteral("authScreen"))},
        {QStringLiteral("home"), Start::shell, destination(0, QStringLiteral("destination_Home"))},
        {QStringLiteral("catches"), Start::shell, catches({})},
        {QStringLiteral("catches_search_empty"), Start::shell, catches({.search = QStringLiteral("xyz")})},
        {QStringLiteral("catches_calendar"), Start::shell, catches({.calendar = true})},
        {QStringLiteral("catches_week"), Start::shell, catches({.calendar = true, .weekMode = true})},
        {QStringLiteral("catches_filters"), Start::shell, catches({.filterSheet = true})},
        {QStringLiteral("map"), Start::shell, destination(2, QStringLiteral("destination_Map"))},
        {QStringLiteral("venues"), Start::shell, destination(3, QStringLiteral("destination_Venues"))},
    };
    return pages;
}

} // namespace tour
