#include "tour_pages.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

#include "catch_gallery_state.h"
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

// The species statistics page, scrolled so that its item `objectName` is at the top; it stays
// there when the window is resized (the tour shows one page at several sizes).
QString showStatsScrolled(TourApp &app, const QString &objectName)
{
    QQuickItem *page = app.openPage(QStringLiteral("screens/SpeciesStatsScreen.qml"));
    if (!page)
        return QStringLiteral("not opened");
    auto *flick = page->findChild<QQuickItem *>(QStringLiteral("page_content"));
    if (!flick)
        return QStringLiteral("no scrolling content");
    // A library without species shows the empty state alone: nothing to scroll to.
    QQuickItem *header = app.findItem(objectName);
    if (!header || !header->isVisible())
        return {};
    const auto scroll = [flick, header] {
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        if (!content)
            return;
        const qreal top = header->mapToItem(content, QPointF(0, 0)).y() - 16;
        const qreal bottom = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp<qreal>(top, 0, bottom));
    };
    const auto later = [page, scroll] { QTimer::singleShot(50, page, scroll); };
    QObject::connect(flick, &QQuickItem::widthChanged, page, later);
    QObject::connect(flick, &QQuickItem::heightChanged, page, later);
    QObject::connect(header, &QQuickItem::yChanged, page, later);
    later();
    app.settle(200);
    return {};
}

std::function<QString(TourApp &)> statsScrolledTo(const QString &objectName)
{
    return [objectName](TourApp &app) { return showStatsScrolled(app, objectName); };
}

// The gallery over every catch, newest first, opened at the newest catch with several photos (the
// newest catch when none has). With `expandMap`, the map panel is opened too.
std::function<QString(TourApp &)> gallery(bool expandMap)
{
    return [expandMap](TourApp &app) {
        QList<Catch> catches = app.services().catches().catches();
        std::stable_sort(catches.begin(), catches.end(),
                         [](const Catch &a, const Catch &b) { return a.date > b.date; });
        QStringList ids;
        int start = -1;
        for (const Catch &c : catches) {
            if (start < 0 && c.photoCount() > 1)
                start = int(ids.size());
            ids.append(c.id);
        }
        const QVariantMap properties{{QStringLiteral("catchIds"), ids},
                                     {QStringLiteral("initialIndex"), std::max(0, start)}};
        QQuickItem *page = app.openPage(QStringLiteral("screens/CatchGalleryScreen.qml"), properties);
        if (!page)
            return QStringLiteral("not opened");
        // The push transition ends and the photo shown is decoded before the first screenshot.
        app.settle(600);
        auto *state = page->findChild<CatchGalleryState *>();
        if (!state)
            return QStringLiteral("no gallery controller");
        if (!ids.isEmpty()) {
            QElapsedTimer waited;
            waited.start();
            auto photoShown = [page] {
                auto *photo = page->property("currentPhoto").value<QQuickItem *>();
                return photo && photo->property("status").toInt() != 2; // not Image.Loading
            };
            while (!photoShown() && waited.elapsed() < 10000)
                app.settle(20);
            app.settle(200); // the photo's fade-in
        }
        // A library without catches shows the empty gallery, without a map.
        if (expandMap && !ids.isEmpty()) {
            state->setMapExpanded(true);
            if (!app.waitForItem(QStringLiteral("gallery_map_header")))
                return QStringLiteral("the map panel is not shown");
        }
        return QString();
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
        {QStringLiteral("species_stats"), Start::shell,
         [](TourApp &app) {
             return app.openPage(QStringLiteral("screens/SpeciesStatsScreen.qml")) ? QString()
                                                                                 : QStringLiteral("not opened");
         }},
        {QStringLiteral("species_stats_patterns"), Start::shell, statsScrolledTo(QStringLiteral("species_stats_patterns"))},
        {QStringLiteral("species_stats_weather"), Start::shell, statsScrolledTo(QStringLiteral("stats_chart_pressure"))},
        {QStringLiteral("species_stats_moon"), Start::shell, statsScrolledTo(QStringLiteral("stats_chart_moon"))},
        {QStringLiteral("sun_moon_card"), Start::shell,
         [](TourApp &app) {
             return app.openPage(QStringLiteral("dev/SunMoonDemoPage.qml")) ? QString() : QStringLiteral("not opened");
         }},
        {QStringLiteral("gallery"), Start::shell, gallery(false)},
        {QStringLiteral("gallery_map"), Start::shell, gallery(true)},
    };
    return pages;
}

} // namespace tour
