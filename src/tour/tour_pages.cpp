#include "tour_pages.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

#include "catch_gallery_state.h"
#include "location_picker_state.h"
#include "fishing_trips_state.h"
#include "map/map_view.h"
#include "map_screen_state.h"
#include "trip_detail_state.h"
#include "settings_state.h"
#include "shared_venues_state.h"
#include "venues_screen_state.h"
#include "venue_profile_state.h"
#include "domain/venue_profile.h"
#include "utils/coro.h"
#include "utils/dates.h"
#include "providers/pending_photo_notifier.h"
#include "services/database_service.h"

namespace tour {

namespace {

// A page that shows by itself once the application has started: its item `objectName`.
std::function<QString(TourApp &)> shown(const QString &objectName)
{
    return [objectName](TourApp &app) {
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

// The newest day's trip page; with `sheet`, its weather edit sheet or venue picker is opened too.
enum class TripSheet { none, weather, venuePicker };
std::function<QString(TourApp &)> tripDetail(TripSheet sheet)
{
    return [sheet](TourApp &app) {
        const QList<TripWithCatches> &days = app.services().tripFilters().tripList();
        if (days.isEmpty())
            return QStringLiteral("the journal has no trips");
        const QVariantMap properties{{QStringLiteral("day"), normalizeDate(days.first().trip.date).toQDateTime()}};
        QQuickItem *page = app.openPage(QStringLiteral("screens/TripDetailPage.qml"), properties);
        if (!page)
            return QStringLiteral("not opened");
        app.settle(600);
        if (sheet == TripSheet::weather) {
            auto *state = page->findChild<TripDetailState *>();
            QObject *editor = page->findChild<QObject *>(QStringLiteral("weather_edit_sheet"));
            if (!state || !editor)
                return QStringLiteral("no weather sheet");
            QMetaObject::invokeMethod(editor, "openFor", Q_ARG(QVariant, QVariant(state->weatherForm())));
        } else if (sheet == TripSheet::venuePicker) {
            QObject *picker = page->findChild<QObject *>(QStringLiteral("venue_picker_sheet"));
            if (!picker)
                return QStringLiteral("no venue picker");
            QMetaObject::invokeMethod(picker, "openPicker");
        }
        app.settle(400);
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

// The Map destination with the camera fitted to the library's catches (refitted when the window
// is resized; the screen itself starts on the home country), and optionally one preview card open
// or the first type of the legend switched off. The screen's state persists between pages, so
// every page sets all of it.
struct MapTourView {
    bool catchCard = false;
    bool venueCard = false;
    bool hideFirstType = false;
};

std::function<QString(TourApp &)> mapPage(MapTourView view)
{
    return [view](TourApp &app) {
        app.services().navigation().setIndex(2);
        if (!app.waitForItem(QStringLiteral("mapScreen")))
            return QStringLiteral("the map screen is not shown");
        QQuickItem *screen = app.findItem(QStringLiteral("mapScreen"));
        auto *state = screen->findChild<MapScreenState *>();
        auto *map = qobject_cast<MapView *>(app.findItem(QStringLiteral("map_view")));
        if (!state || !map)
            return QStringLiteral("the map screen has no state or map");
        state->clearSelection();
        state->setCatchesShown(true);
        for (const QVariant &row : state->legendRows()) {
            const QVariantMap r = row.toMap();
            if (r.value(QStringLiteral("hidden")).toBool())
                state->toggleType(r.value(QStringLiteral("type")).toString());
        }

        QVariantList points;
        for (const Catch &c : app.services().catches().catches())
            points.append(QVariantMap{{QStringLiteral("latitude"), c.latitude}, {QStringLiteral("longitude"), c.longitude}});
        if (!points.isEmpty()) {
            // One refit connection at a time, whatever page set it before.
            delete map->findChild<QObject *>(QStringLiteral("tour_map_fit"), Qt::FindDirectChildrenOnly);
            auto *guard = new QObject(map);
            guard->setObjectName(QStringLiteral("tour_map_fit"));
            const auto fit = [map, points] { map->fitPoints(points, 72); };
            const auto later = [guard, fit] { QTimer::singleShot(0, guard, fit); };
            QObject::connect(map, &QQuickItem::widthChanged, guard, later);
            QObject::connect(map, &QQuickItem::heightChanged, guard, later);
            fit();
        }
        // The debounced viewport refresh, the store's answer and the first tiles.
        app.settle(MapScreenState::kRefreshDelayMs + 1200);

        if (view.hideFirstType && !state->legendRows().isEmpty())
            state->toggleType(state->legendRows().first().toMap().value(QStringLiteral("type")).toString());
        if (view.catchCard && !app.services().catches().catches().isEmpty()) {
            // The newest catch with a photo, else the first.
            const QList<Catch> &catches = app.services().catches().catches();
            int pick = 0;
            for (int i = 0; i < catches.size(); ++i)
                if (catches[i].photoCount() > 0 && catches[i].date > catches[pick].date)
                    pick = i;
            state->selectCatch(pick);
            if (!app.waitForItem(QStringLiteral("catch_preview_card")))
                return QStringLiteral("the catch card is not shown");
        }
        if (view.venueCard && state->venuesDrawnCount() > 0) {
            // The drawn venue with the most catches nearby, else the first.
            int pick = 0, best = -1;
            for (int i = 0; i < state->venuesDrawnCount(); ++i) {
                const int n = int(app.services().venueDerived().venueCatchesOf(state->venuesDrawn().at(i)).size());
                if (n > best) {
                    best = n;
                    pick = i;
                }
            }
            state->selectVenue(pick);
            if (!app.waitForItem(QStringLiteral("venue_preview_card")))
                return QStringLiteral("the venue card is not shown");
        }
        app.settle(400); // the thumbnail of a catch card
        return QString();
    };
}

// The venues destination from a known state: My Venues without filters (or with `search` typed
// and the type filter `type`), the filter panel as `filters` says, on tab `tab`.
struct VenuesView {
    int tab = 0;
    bool filters = false;
    int type = -1;
    QString search;
};

std::function<QString(TourApp &)> venues(VenuesView view)
{
    return [view](TourApp &app) {
        app.services().navigation().setIndex(3);
        if (!app.waitForItem(QStringLiteral("venuesScreen")))
            return QStringLiteral("the venues screen is not shown");
        QQuickItem *screen = app.findItem(QStringLiteral("venuesScreen"));
        auto *st = screen->findChild<VenuesScreenState *>();
        if (!st)
            return QStringLiteral("no venues state");
        st->clearAllFilters();
        st->setTab(view.tab);
        st->setFiltersShown(view.filters);
        if (view.type >= 0)
            st->toggleType(view.type);
        if (!view.search.isEmpty())
            st->setSearchText(view.search);
        // The catalogue's first page and the cards' tiles.
        app.waitForItem(view.tab == 1 || app.window()->width() > 840 ? QStringLiteral("shared_venues_list")
                                                                       : QStringLiteral("venues_count"),
                        5000);
        app.settle(1500);
        return QString();
    };
}

// The catalogue detail of the first venue of the catalogue's first page.
QString catalogueDetail(TourApp &app)
{
    app.services().navigation().setIndex(3);
    if (!app.waitForItem(QStringLiteral("sharedVenuesBody")))
        return QStringLiteral("the catalogue is not shown");
    auto *st = app.findItem(QStringLiteral("sharedVenuesBody"))->findChild<SharedVenuesState *>();
    if (!st)
        return QStringLiteral("no catalogue state");
    QElapsedTimer timer;
    timer.start();
    while (st->view() == QLatin1String("loading") && timer.elapsed() < 5000)
        app.settle(50);
    if (st->view() != QLatin1String("results"))
        return QStringLiteral("the catalogue shows \"%1\"").arg(st->view());
    if (!app.openPage(QStringLiteral("screens/SharedVenueDetailScreen.qml"),
                      {{QStringLiteral("venuePackage"), st->packageAt(0)}}))
        return QStringLiteral("not opened");
    app.settle(1500);
    return QString();
}

// The first-run catalogue prompt as the shell shows it for a library without venues.
QString firstRunPrompt(TourApp &app)
{
    app.services().navigation().setIndex(3);
    app.services().prompts().showDialog(QStringLiteral("parts/venues/FirstRunCatalogModal.qml"),
                                        {{QStringLiteral("country"), app.services().settings().homeCountry()}});
    if (!app.waitForItem(QStringLiteral("first_run_skip")))
        return QStringLiteral("the prompt is not shown");
    app.settle(800);
    return QString();
}

// Makes the sheet `path` of the module over the window with `properties` and opens it.
QString openSheet(TourApp &app, const QString &path, const QVariantMap &properties)
{
    QQmlEngine *engine = qmlEngine(app.window());
    if (!engine)
        return QStringLiteral("no engine");
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/") + path));
    QObject *sheet = component.beginCreate(engine->rootContext());
    if (!sheet)
        return component.errorString();
    sheet->setParent(app.window()->contentItem());
    component.setInitialProperties(sheet, properties);
    component.completeCreate();
    // Owned by the engine, so the sheet may destroy itself when the tour closes it.
    QQmlEngine::setObjectOwnership(sheet, QQmlEngine::JavaScriptOwnership);
    sheet->setProperty("destroyOnClose", true);
    QMetaObject::invokeMethod(sheet, "open");
    app.settle(600);
    return QString();
}

// The newest catch, for the sheets.
std::optional<Catch> newestCatch(TourApp &app)
{
    const QList<TripWithCatches> &days = app.services().tripFilters().tripList();
    for (const TripWithCatches &day : days)
        if (!day.catches.isEmpty())
            return day.catches.first();
    return std::nullopt;
}

// The add-catch sheet for the newest catch's photo and position (as if it were placed by hand).
QString addCatchSheet(TourApp &app)
{
    const std::optional<Catch> c = newestCatch(app);
    QVariantMap properties{{QStringLiteral("latitude"), c ? c->latitude : 53.2707},
                           {QStringLiteral("longitude"), c ? c->longitude : -9.0568},
                           {QStringLiteral("photoPath"), c ? c->imagePath() : QString()}};
    if (c)
        properties.insert(QStringLiteral("dateTime"), c->date.toQDateTime());
    return openSheet(app, QStringLiteral("parts/catch/AddCatchSheet.qml"), properties);
}

QString editCatchSheet(TourApp &app)
{
    const std::optional<Catch> c = newestCatch(app);
    if (!c)
        return QStringLiteral("the journal has no catches");
    return openSheet(app, QStringLiteral("parts/catch/EditCatchSheet.qml"), {{QStringLiteral("catchId"), c->id}});
}

// The picker with a pin at the newest catch (or the home country's centre) and the manual entry open.
QString locationPicker(TourApp &app)
{
    QQuickItem *page = app.openPage(QStringLiteral("screens/LocationPickerPage.qml"));
    if (!page)
        return QStringLiteral("not opened");
    auto *st = page->findChild<LocationPickerState *>();
    if (!st)
        return QStringLiteral("no picker state");
    app.settle(400);
    const QVariantMap home = st->homeView();
    const std::optional<Catch> c = newestCatch(app);
    st->pickAt(c ? c->latitude : home.value(QStringLiteral("latitude")).toDouble(),
               c ? c->longitude : home.value(QStringLiteral("longitude")).toDouble());
    if (!st->manualOpen())
        st->toggleManual();
    app.settle(400);
    return QString();
}

// The pending photos screen on the library's pending photos, or on a holder that has none.
std::function<QString(TourApp &)> pendingPhotos(bool empty)
{
    return [empty](TourApp &app) {
        QVariantMap properties;
        if (empty) {
            // Never loaded, so it holds no photos whatever the library has; it goes with the window.
            auto *noDatabase = new DatabaseService;
            auto *none = new PendingPhotoNotifier(*noDatabase, app.window());
            QObject::connect(none, &QObject::destroyed, [noDatabase] { delete noDatabase; });
            properties.insert(QStringLiteral("photoSource"), QVariant::fromValue(static_cast<QObject *>(none)));
        }
        if (!app.openPage(QStringLiteral("screens/PendingPhotosScreen.qml"), properties))
            return QStringLiteral("not opened");
        app.settle(800);
        return QString();
    };
}

// The library venue the venue profile pages show: the one with the most catches nearby, an
// outline counting as one more; with `withPins`, only venues that have pins; with `updatable`,
// only downloaded venues that carry a catalogue version.
std::optional<Venue> profileVenue(TourApp &app, bool withPins, bool updatable)
{
    std::optional<Venue> best;
    qsizetype bestScore = -1;
    for (const Venue &v : app.services().venueList().venues()) {
        if (updatable && (!v.isDownloaded || !v.publishedVersion))
            continue;
        if (withPins) {
            PoiNotifier *pins = app.services().pois().venuePoiProvider(v.name);
            app.settle(50); // a new holder reads its pins
            if (pins->pois().isEmpty())
                continue;
        }
        const qsizetype score = app.services().venueDerived().venueCatchesOf(v).size() * 2 + (venueHasOutline(v) ? 1 : 0);
        if (score > bestScore) {
            best = v;
            bestScore = score;
        }
    }
    return best;
}

enum class ProfileView { plain, pinSheet, placePin, updateStrip };

std::function<QString(TourApp &)> venueProfile(ProfileView view)
{
    return [view](TourApp &app) {
        const std::optional<Venue> venue =
            profileVenue(app, view == ProfileView::pinSheet, view == ProfileView::updateStrip);
        if (!venue && view == ProfileView::pinSheet)
            return kSkipped + QStringLiteral("no library venue has pins");
        if (!venue) {
            return view == ProfileView::pinSheet      ? QStringLiteral("no library venue has pins")
                   : view == ProfileView::updateStrip ? QStringLiteral("no downloaded venue with a catalogue version")
                                                      : QStringLiteral("the library has no venues");
        }
        // A library downloaded at the catalogue's current version has nothing to update: the
        // tour's own stand-in publishes a newer version of the venue shown.
        if (view == ProfileView::updateStrip && app.settings().publishNewerVersion)
            app.settings().publishNewerVersion(venue->id);
        QQuickItem *page = app.openPage(QStringLiteral("screens/VenueProfileScreen.qml"),
                                        {{QStringLiteral("venue"), QVariant::fromValue(*venue)}});
        if (!page)
            return QStringLiteral("not opened");
        app.settle(600);
        if (view == ProfileView::pinSheet) {
            const QList<Poi> pins = app.services().pois().venuePoiProvider(venue->name)->pois();
            QMetaObject::invokeMethod(page, "openPinSheet", Q_ARG(QVariant, QVariant(pins.first().id)));
        } else if (view == ProfileView::placePin) {
            // The sheet that follows the tap on the map (the tap has ended placing).
            QMetaObject::invokeMethod(page, "openPinTagSheet", Q_ARG(QVariant, QVariant(venue->latitude)),
                                      Q_ARG(QVariant, QVariant(venue->longitude)));
        } else if (view == ProfileView::updateStrip) {
            if (!app.waitForItem(QStringLiteral("venue_update_strip"), 5000))
                return QStringLiteral("the catalogue has no newer version of \"%1\"").arg(venue->name);
        }
        app.settle(1200); // tiles, and a sheet's entrance
        return QString();
    };
}

// The home dashboard of the library.
QString home(TourApp &app)
{
    app.services().navigation().setIndex(0);
    if (!app.waitForItem(QStringLiteral("homeScreen")))
        return QStringLiteral("the dashboard is not shown");
    app.settle(800); // photos of the cards
    return {};
}

// The home dashboard of an empty library: the settings move to a new, empty library folder of the
// tour's own (the library ROOT is left alone). Last of the shell's pages, as it changes the root.
QString homeEmpty(TourApp &app)
{
    static QTemporaryDir emptyRoot;
    if (!emptyRoot.isValid())
        return QStringLiteral("no temporary folder");
    try {
        blockingWait(app.services().settings().setLibraryRootPath(emptyRoot.path()));
    } catch (const std::exception &e) {
        return QStringLiteral("the empty library did not open: ") + QString::fromUtf8(e.what());
    }
    app.services().navigation().setIndex(0);
    if (!app.waitForItem(QStringLiteral("home_no_trips")))
        return QStringLiteral("the empty dashboard is not shown");
    app.settle(300);
    return {};
}

// The settings, optionally with one of its dialogs open.
std::function<QString(TourApp &)> settingsPage(const QString &dialog)
{
    return [dialog](TourApp &app) {
        QQuickItem *page = app.openPage(QStringLiteral("screens/SettingsScreen.qml"));
        if (!page)
            return QStringLiteral("not opened");
        app.settle(500); // the page's entrance
        if (dialog.isEmpty())
            return QString();
        auto *st = page->findChild<SettingsScreenState *>();
        if (!st)
            return QStringLiteral("no settings state");
        app.settle(300);
        app.services().prompts().showDialog(dialog, {{QStringLiteral("screenState"), QVariant::fromValue<QObject *>(st)}});
        app.settle(500);
        return QString();
    };
}

// The FAQ with its first and fourth entries open.
QString faq(TourApp &app)
{
    QQuickItem *page = app.openPage(QStringLiteral("screens/FaqScreen.qml"));
    if (!page)
        return QStringLiteral("not opened");
    page->setProperty("expanded", QVariantMap{{QStringLiteral("0"), true}, {QStringLiteral("3"), true}});
    app.settle(200);
    return QString();
}

} // namespace

// A page opened over the shell is one more row (see tripDetail above).
const QList<TourPage> &tourPages()
{
    static const QList<TourPage> pages = {
        {QStringLiteral("wizard"), Start::wizard, shown(QStringLiteral("setupScreen"))},
        {QStringLiteral("signin"), Start::signIn, shown(QStringLiteral("authScreen"))},
        {QStringLiteral("home"), Start::shell, home},
        {QStringLiteral("catches"), Start::shell, catches({})},
        {QStringLiteral("catches_search_empty"), Start::shell, catches({.search = QStringLiteral("xyz")})},
        {QStringLiteral("catches_calendar"), Start::shell, catches({.calendar = true})},
        {QStringLiteral("catches_week"), Start::shell, catches({.calendar = true, .weekMode = true})},
        {QStringLiteral("catches_filters"), Start::shell, catches({.filterSheet = true})},
        {QStringLiteral("map"), Start::shell, mapPage({})},
        {QStringLiteral("map_catch_card"), Start::shell, mapPage({.catchCard = true})},
        {QStringLiteral("map_venue_card"), Start::shell, mapPage({.venueCard = true})},
        {QStringLiteral("map_legend_hidden"), Start::shell, mapPage({.hideFirstType = true})},
        {QStringLiteral("venues"), Start::shell, venues({})},
        {QStringLiteral("venues_filters"), Start::shell, venues({.filters = true, .type = 0})},
        {QStringLiteral("venues_empty"), Start::shell, venues({.filters = true, .search = QStringLiteral("xyzzy")})},
        {QStringLiteral("catalog"), Start::shell, venues({.tab = 1})},
        {QStringLiteral("catalog_detail"), Start::shell, catalogueDetail},
        {QStringLiteral("first_run_prompt"), Start::shell, firstRunPrompt},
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
        {QStringLiteral("trip_detail"), Start::shell, tripDetail(TripSheet::none)},
        {QStringLiteral("trip_detail_weather_edit"), Start::shell, tripDetail(TripSheet::weather)},
        {QStringLiteral("trip_detail_venue_picker"), Start::shell, tripDetail(TripSheet::venuePicker)},
        {QStringLiteral("add_catch_sheet"), Start::shell, addCatchSheet},
        {QStringLiteral("edit_catch_sheet"), Start::shell, editCatchSheet},
        {QStringLiteral("location_picker"), Start::shell, locationPicker},
        {QStringLiteral("pending_photos"), Start::shell, pendingPhotos(false)},
        {QStringLiteral("pending_photos_empty"), Start::shell, pendingPhotos(true)},
        {QStringLiteral("venue_profile"), Start::shell, venueProfile(ProfileView::plain)},
        {QStringLiteral("venue_profile_pin_sheet"), Start::shell, venueProfile(ProfileView::pinSheet)},
        {QStringLiteral("venue_profile_place_pin"), Start::shell, venueProfile(ProfileView::placePin)},
        {QStringLiteral("venue_profile_update_strip"), Start::shell, venueProfile(ProfileView::updateStrip)},
        {QStringLiteral("settings"), Start::shell, settingsPage({})},
        {QStringLiteral("settings_country_picker"), Start::shell,
         settingsPage(QStringLiteral("parts/settings/CountryPickerDialog.qml"))},
        {QStringLiteral("settings_export"), Start::shell, settingsPage(QStringLiteral("parts/settings/ExportDialog.qml"))},
        {QStringLiteral("about"), Start::shell,
         [](TourApp &app) {
             return app.openPage(QStringLiteral("screens/AboutScreen.qml")) ? QString() : QStringLiteral("not opened");
         }},
        {QStringLiteral("faq"), Start::shell, faq},
        // Changes the library root: keep it last.
        {QStringLiteral("home_empty"), Start::shell, homeEmpty},
    };
    return pages;
}

} // namespace tour
