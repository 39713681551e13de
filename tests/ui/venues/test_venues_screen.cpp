// The "Venues" destination end to end against an in-test catalogue: My Venues (filters and their
// dot, the count line, empty views, the updates and suggestions banners, the tabs), the catalogue
// browser's paging rules and tiles, the catalogue detail (nearby catches, "Venue already exists",
// pins added once) and the first-run catalogue prompt.
#include <QtTest>

#include <QNetworkAccessManager>
#include <QtQml/qqmlextensionplugin.h>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "dev_service.h"
#include "first_run_catalog_state.h"
#include "services/database_service.h"
#include "shared_venue_detail_state.h"
#include "shared_venues_state.h"
#include "utils/coro.h"
#include "venues/providers/first_run_catalog_prompt.h"
#include "venues/providers/venue_list_model.h"
#include "venues/services/venue_storage_service.h"
#include "venues_screen_state.h"

// Runs the whole app in a fixture and drives it by object name: each test seeds storage where it
// needs saved venues or catches, points the fake server at a Catalogue where replies matter, then
// calls openVenues and checks texts, visibility, recorded requests and the database. Seeding comes
// before openVenues so that the app finds the rows when it loads. The server handler captures the
// test's Catalogue by reference, so changing a field mid-test changes the next reply. Loading is
// asynchronous, so the first check after an action usually polls with QTRY. The import on this
// line links in the statically built QML module.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;
using testsupport::CannedReply;
using testsupport::RecordedRequest;
using json = nlohmann::ordered_json;

namespace {
// A version marks the venue as downloaded from the catalogue: isDownloaded is true exactly when
// version is given. Without one the venue stands for a purely local entry, as in kLibrary. The
// country is fixed to "IE".
Venue venue(QString id, QString name, VenueType type, QString region, double lat, double lng,
            std::optional<qint64> version = std::nullopt)
{
    Venue v;
    v.id = std::move(id);
    v.name = std::move(name);
    v.type = type;
    v.region = std::move(region);
    v.country = "IE";
    v.latitude = lat;
    v.longitude = lng;
    v.publishedVersion = version;
    v.isDownloaded = version.has_value();
    return v;
}

// Writes through a separate service instance into the fixture's root folder, blocking until each
// save is finished. It is called before openVenues, so nothing relies on the running app noticing
// an outside write.
void storeVenues(AppFixture &app, const QList<Venue> &venues)
{
    QNetworkAccessManager network;
    ServiceClient client(&network, app.server.baseUrl());
    VenueStorageService store(client);
    blockingWait(store.configure(app.rootPath()));
    for (const Venue &v : venues)
        blockingWait(store.save(v));
}

// The image path takes its name from the latitude, so catches stored at different latitudes get
// different paths, such as photos/missing_52.9.jpg and photos/missing_52.901.jpg. No image is
// written for it here.
void storeCatch(AppFixture &app, double lat, double lng)
{
    DatabaseService db;
    blockingWait(db.configure(app.rootPath()));
    Catch c;
    c.title = "Catch";
    c.species = QString("Pike");
    c.latitude = lat;
    c.longitude = lng;
    c.date = DateTime::fromQDateTime(QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    c.imagePaths = {QString("photos/missing_%1.jpg").arg(lat)};
    blockingWait(db.saveCatch(c));
}

// Builds one catalogue entry, used both for search and nearby lists and for packages by id. Its
// version is fixed at 2, so a venue stored with version 1 is older than its package, and a stored
// version of 2 afterwards proves that the package was applied.
json packageJson(const QString &id, const QString &name, double lat = 52.9, double lng = -8.3,
                 QStringList species = {}, json pois = json::array())
{
    json species_ = json::array();
    for (const QString &s : species)
        species_.push_back(s.toStdString());
    return json{{"id", id.toStdString()}, {"name", name.toStdString()}, {"type", "lake"}, {"region", "Clare"},
                {"countryCode", "IE"}, {"latitude", lat}, {"longitude", lng}, {"fishSpecies", species_},
                {"version", 2}, {"pois", pois}};
}

CannedReply ok(const json &body)
{
    return CannedReply{200, QByteArray::fromStdString(body.dump())};
}

// A catalogue: search pages, packages by id (missing ids answer 404), update ids, nearby answers
// and the popular list.
struct Catalogue {
    // These totals are sent as they stand and are not derived from content, so a test can claim
    // five pages or one element whatever the list holds.
    qint64 totalPages = 1;
    qint64 totalElements = 0;
    json content = json::array();
    // Answers to /api/venues/<id>. Leaving an id out is how a test makes that one venue fail.
    QHash<QString, json> packages;
    QStringList updateIds;
    json nearby = json::array();
    json popular = json::array();

    // Queries are ignored, so each search page and filter gets the same content; tests that care
    // about page, type or q look at the recorded request instead. The fixed paths are compared
    // first, because check-updates, nearby and popular would otherwise be read as venue ids.
    CannedReply answer(const RecordedRequest &r) const
    {
        if (r.path == "/api/venues")
            return ok(json{{"content", content}, {"totalPages", totalPages}, {"totalElements", totalElements}});
        if (r.path == "/api/venues/check-updates") {
            json ids = json::array();
            for (const QString &id : updateIds)
                ids.push_back(id.toStdString());
            return ok(ids);
        }
        if (r.path == "/api/venues/nearby")
            return ok(nearby);
        if (r.path == "/api/venues/popular")
            return ok(popular);
        // For "/api/venues/s1" the sections are "", "api", "venues" and "s1", so index 3 is the
        // id. A shorter path gives an empty id, and the prefix test below keeps other paths out.
        const QString id = r.path.section('/', 3);
        if (r.path.startsWith("/api/venues/") && packages.contains(id))
            return ok(packages.value(id));
        return CannedReply{404, "{}"};
    }
};

VenuesScreenState *venuesState(AppFixture &app)
{
    return app.controller<VenuesScreenState>("venuesScreen");
}

// Returns false instead of asserting, so that the caller's QVERIFY stops the test itself. The
// order matters: the shell page must be up before the navigation index can select Venues (index
// 3), and venuesState gives null until that screen has its controller. The width picks the layout:
// 400 gives the compact one with tabs, 1280 shows both panes.
bool openVenues(AppFixture &app, int width = 1280)
{
    if (!app.start())
        return false;
    if (!QTest::qWaitFor([&app] { return app.gatePage() == QStringLiteral("shell"); }, 5000))
        return false;
    app.resize(width, 800);
    app.services().navigation().setIndex(3);
    if (!QTest::qWaitFor([&] { return venuesState(app) != nullptr; }, 5000))
        return false;
    app.settle(300);
    return true;
}

// Counts requests by path alone, whatever their query, since the server began recording.
int requestsTo(AppFixture &app, const QString &path)
{
    int n = 0;
    for (const RecordedRequest &r : app.server.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

QString lastQuery(AppFixture &app, const QString &key)
{
    for (qsizetype i = app.server.requests().size() - 1; i >= 0; --i) {
        const RecordedRequest &r = app.server.requests().at(i);
        if (r.path == "/api/venues")
            return r.query.queryItemValue(key);
    }
    return "<none>";
}

// Key clicks go to the window and reach whatever item has focus, so focus is forced first. Each
// character goes through toLatin1, so the text must stay within Latin-1.
void typeInto(AppFixture &app, const QString &input, const QString &text)
{
    QQuickItem *item = app.findItem(input);
    QVERIFY(item);
    item->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(app.window(), c.toLatin1());
    app.settle(50);
}

// One venue for each of three types, so choosing a single type has to bring the count from 3 down
// to 1. None has a version, so they count as local entries.
const QList<Venue> kLibrary = {
    venue("v1", "Lough Derg", VenueType::lake, "Clare", 52.9, -8.3),
    venue("v2", "River Suck", VenueType::river, "Galway", 53.3, -8.2),
    venue("v3", "Inniscarra", VenueType::reservoir, "Cork", 51.9, -8.7),
};
} // namespace

// QtTest runs each private slot as a separate test. Each one builds its own AppFixture, so
// requests, preferences and stored rows do not carry over from one test to the next.
class TestVenuesScreen : public QObject {
    Q_OBJECT
private slots:
    void filtersCountAndEmptyViews();
    void noVenuesAtAll();
    void actionsFollowTheTabInCompactWindows();
    void updatesBannerCountsAndNames();
    void updateAllWithOneFailingVenue();
    void suggestionAndDetectCards();
    void cataloguePagingRulesAndTiles();
    void detailNearbyCatchesAndExistingVenue();
    void nearbyTileOpensItsCatch();
    void firstRunPromptDownloadsOnce();
    void firstRunAgainstTheStandIn();
};

void TestVenuesScreen::filtersCountAndEmptyViews()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    storeVenues(app, kLibrary);
    QVERIFY(openVenues(app));
    VenuesScreenState *st = venuesState(app);
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("3 venues"));
    QVERIFY(!shown(app, "venues_filter_dot"));
    QVERIFY(shown(app, "venue_card_Lough Derg"));

    QVERIFY(app.click("venues_filter_toggle"));
    QTRY_VERIFY(shown(app, "venue_filter_reservoir"));
    app.settle(800); // the panel has its final place
    QVERIFY(app.click("venue_filter_reservoir"));
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("1 venue"));
    QVERIFY(shown(app, "venues_filter_dot"));
    QVERIFY(shown(app, "venue_clear_filters"));
    QVERIFY(app.click("venue_filter_reservoir")); // the same type again clears it
    // -1 is the state's value for "no type chosen", which the "All" chip shows as checked.
    QTRY_COMPARE(st->typeFilter(), -1);
    QVERIFY(app.findItem("venue_filter_all")->property("checked").toBool());
    QVERIFY(!shown(app, "venues_filter_dot"));

    // Search text counts as a filter too: with no type chosen, it alone has to bring back the dot
    // and the filtered empty view.
    typeInto(app, "venues_search_input", "zzz");
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("0 venues"));
    QVERIFY(shown(app, "venues_filter_dot"));
    QCOMPARE(textOf(app, "venues_empty_title"), QStringLiteral("No venues match your filters."));
    QVERIFY(app.click("venues_empty_clear"));
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("3 venues"));
    // Clearing from the empty view must also empty the input itself; otherwise the field would
    // show "zzz" above an unfiltered list.
    QCOMPARE(app.findItem("venues_search_input")->property("text").toString(), QString());
    QVERIFY(!shown(app, "venues_filter_dot"));
}

void TestVenuesScreen::noVenuesAtAll()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY(openVenues(app));
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("0 venues"));
    QVERIFY(shown(app, "venues_empty"));
    // An empty library gets a different title from a filter without matches, and no clear button,
    // since there is no filter to remove.
    QCOMPARE(textOf(app, "venues_empty_title"), QStringLiteral("No venues downloaded"));
    QVERIFY(!shown(app, "venues_empty_clear"));
}

void TestVenuesScreen::actionsFollowTheTabInCompactWindows()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY(openVenues(app, 400));
    QVERIFY(shown(app, "venues_create"));
    QVERIFY(app.click("venues_tab_catalog"));
    // In the compact layout the create and filter actions belong to My Venues, so they go away
    // while the catalogue tab is showing.
    QTRY_VERIFY(!shown(app, "venues_create"));
    QVERIFY(!shown(app, "venues_filter_toggle"));
    QVERIFY(shown(app, "shared_venues_search"));
    app.resize(1280, 800);
    // The catalogue tab was the last one chosen, yet the actions return: at 1280 both panes are
    // visible, so the tab choice no longer decides and the tabs themselves are hidden.
    QTRY_VERIFY(shown(app, "venues_create"));
    QVERIFY(shown(app, "venues_filter_toggle"));
    QVERIFY(!shown(app, "venues_tabs"));

    QVERIFY(app.click("venues_create"));
    // The fixture's platform records opened addresses, so the test can check that creating a venue
    // leads to a page ending in /venues/new.
    QCOMPARE(app.platform.openedUrls.size(), 1);
    QVERIFY(app.platform.openedUrls.first().toString().endsWith("/venues/new"));
}

void TestVenuesScreen::updatesBannerCountsAndNames()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Catalogue cat;
    QList<Venue> library;
    for (const char *name : {"A", "B", "C", "D", "E"}) {
        // Version 1 makes each venue a downloaded one, and its id also goes into updateIds, so the
        // check reports all five.
        library.append(venue(QString("id-") + name, name, VenueType::lake, "Clare", 52.9, -8.3, 1));
        cat.updateIds.append(QString("id-") + name);
    }
    storeVenues(app, library);
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    QTRY_VERIFY(shown(app, "venues_updates_banner"));
    QCOMPARE(textOf(app, "venues_updates_title"), QStringLiteral("5 venue updates available"));
    // Three names are spelled out and the rest are counted: 5 - 3 = 2, hence "+2 more".
    QCOMPARE(textOf(app, "venues_updates_names"), QStringLiteral("A, B, C +2 more"));
    QVERIFY(app.click("venues_updates_dismiss"));
    QTRY_VERIFY(!shown(app, "venues_updates_banner"));
}

void TestVenuesScreen::updateAllWithOneFailingVenue()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Catalogue cat;
    const json parking = json::array({json{{"type", "parking"}, {"label", "Car park"}, {"tags", json::array()}, {"latitude", 52.91},
                                           {"longitude", -8.31}}});
    storeVenues(app, {venue("a", "Alpha", VenueType::lake, "Clare", 52.9, -8.3, 1),
                      venue("b", "Bravo", VenueType::lake, "Clare", 52.8, -8.3, 1),
                      venue("c", "Charlie", VenueType::lake, "Clare", 52.7, -8.3, 1)});
    // All three are reported as outdated, but packages gets only "a" and "c". The request for "b"
    // answers 404, which makes it the one failure.
    cat.updateIds = {"a", "b", "c"};
    cat.packages.insert("a", packageJson("a", "Alpha", 52.9, -8.3, {}, parking));
    cat.packages.insert("c", packageJson("c", "Charlie", 52.7, -8.3));
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    // Alpha's pins are held (an open profile would show them): the update goes through the holder.
    PoiNotifier *alphaPins = app.services().pois().venuePoiProvider("Alpha");
    QTRY_VERIFY(shown(app, "venues_update_all"));
    QCOMPARE(textOf(app, "venues_updates_title"), QStringLiteral("3 venue updates available"));
    // Taken before the click, so that the later comparison proves a new check was sent and the
    // banner was not merely adjusted locally.
    const int checksBefore = requestsTo(app, "/api/venues/check-updates");

    // A spy records only what is emitted after it is created, so it must exist before the click.
    // Argument 1 of messagePosted is the message text.
    QSignalSpy messages(&app.services().prompts(), &Prompts::messagePosted);
    // Must be set before the click, because the check that follows the updates reads it through
    // the handler's reference.
    cat.updateIds = {"b"}; // what the fresh check answers afterwards
    QVERIFY(app.click("venues_update_all"));
    QTRY_COMPARE(messages.size(), 1);
    // One failing venue does not stop the others: 3 outdated minus 1 failed gives 2 updated, and
    // the banner stays for the venue still waiting.
    QCOMPARE(messages.first().at(1).toString(), QStringLiteral("Updated 2 venues, 1 failed"));
    QTRY_COMPARE(textOf(app, "venues_updates_title"), QStringLiteral("1 venue update available"));
    QVERIFY(requestsTo(app, "/api/venues/check-updates") > checksBefore);
    QVERIFY(!venuesState(app)->updating());

    DatabaseService db;
    blockingWait(db.configure(app.rootPath()));
    QCOMPARE(blockingWait(db.getPoisForVenue("Alpha")).size(), 1);
    // The list held since before the update must show the new pin as well as the database, so an
    // open view would not be left with old data.
    QTRY_COMPARE(alphaPins->pois().size(), 1);
    cat.updateIds = {"a"};
    app.services().venueUpdateCheck().refresh();
    QTRY_COMPARE(textOf(app, "venues_updates_title"), QStringLiteral("1 venue update available"));
    QTRY_VERIFY(shown(app, "venues_update_all"));
    QVERIFY(app.click("venues_update_all"));
    QTRY_COMPARE(messages.size(), 2);
    QCOMPARE(messages.last().at(1).toString(), QStringLiteral("Updated 1 venue"));
    // The second round delivers the same package with the same "Car park" pin. The count stays at
    // 1 in both the database and the held list, so repeating an update does not pile up
    // duplicates.
    QCOMPARE(blockingWait(db.getPoisForVenue("Alpha")).size(), 1); // not added again
    QCOMPARE(alphaPins->pois().size(), 1);
}

void TestVenuesScreen::suggestionAndDetectCards()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Catalogue cat;
    // A catch with no saved venue around it gives the screen a place to work from; the catalogue
    // venue below lies within a few metres of it.
    storeCatch(app, 53.12345, -8.45678);
    cat.nearby = json::array({packageJson("n1", "Lough Near", 53.1235, -8.4568)});
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    QTRY_VERIFY(shown(app, "venues_suggestions_banner"));
    QTRY_VERIFY(shown(app, "suggestion_card_Lough Near"));
    QVERIFY(shown(app, "detect_card_0"));
    // The label rounds to three decimals: 53.12345 becomes 53.123 and -8.45678 becomes -8.457.
    QCOMPARE(venuesState(app)->detectLocations().first().toMap().value("text").toString(),
             QStringLiteral("53.123, -8.457"));
    QVERIFY(app.click("detect_card_0"));
    QCOMPARE(app.platform.openedUrls.size(), 1);
    // Checks only the start of the latitude, so the address may carry more decimals than the
    // label.
    QVERIFY(app.platform.openedUrls.first().toString().contains("lat=53.123"));

    QVERIFY(app.click("suggestion_card_Lough Near"));
    QTRY_VERIFY(app.findItem("sharedVenueDetailScreen"));
    // The name occurs only in the nearby answer, and packages holds no "n1", so the detail has to
    // show it from the suggestion without a package by id.
    QTRY_COMPARE(textOf(app, "shared_venue_name"), QStringLiteral("Lough Near"));
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(app, "sharedVenueDetailScreen"));

    QVERIFY(app.click("suggestions_dismiss"));
    QTRY_VERIFY(!shown(app, "venues_suggestions_banner"));
}

void TestVenuesScreen::cataloguePagingRulesAndTiles()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Catalogue cat;
    cat.totalPages = 5;
    // Set to 1 although two entries follow: the heading must use the server's total, not the
    // number of tiles, and 1 also tests the singular wording.
    cat.totalElements = 1;
    cat.content = json::array({packageJson("s1", "Lough Ree", 53.5, -8.0, {"A", "B", "C"}),
                               packageJson("s2", "Lough Owel", 53.6, -7.4, {})});
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    QTRY_VERIFY(shown(app, "shared_venues_list"));
    QCOMPARE(textOf(app, "shared_venues_count"), QStringLiteral("1 shared venue"));
    QVERIFY(!app.findItem("shared_venues_previous")->isEnabled());
    QTRY_VERIFY(shown(app, "shared_venue_tile_Lough Ree"));
    QQuickItem *tile = app.findItem("shared_venue_tile_Lough Ree");
    // A tile shows the first species and counts the rest: A, B, C becomes "A" and "+2". With no
    // species there are no chips.
    QCOMPARE(tile->property("speciesChips").toStringList(), QStringList({"A", "+2"}));
    QCOMPARE(app.findItem("shared_venue_tile_Lough Owel")->property("speciesChips").toStringList(), QStringList());

    for (int i = 0; i < 2; ++i) {
        QVERIFY(app.click("shared_venues_next"));
        // Waits for the pager to be visible again after each step, so the second click has a
        // button to hit.
        QTRY_VERIFY(shown(app, "shared_venues_next"));
    }
    QTRY_COMPARE(textOf(app, "shared_venues_page_text"), QStringLiteral("Page 3 of 5"));
    // The server counts pages from 0 and the text from 1: two steps from page 0 send page=2 and
    // read "Page 3 of 5".
    QCOMPARE(lastQuery(app, "page"), QStringLiteral("2"));
    QVERIFY(app.click("shared_filter_river"));
    QTRY_COMPARE(lastQuery(app, "type"), QStringLiteral("river"));
    QCOMPARE(lastQuery(app, "page"), QStringLiteral("2")); // the type keeps the page
    typeInto(app, "shared_venues_search_input", "ree");
    QCOMPARE(lastQuery(app, "q"), QString()); // nothing asked before Enter
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_COMPARE(lastQuery(app, "q"), QStringLiteral("ree"));
    // A new search term starts again at the first page, unlike a change of type.
    QCOMPARE(lastQuery(app, "page"), QStringLiteral("0"));

    cat.totalPages = 5;
    SharedVenuesState *st = app.findItem("sharedVenuesBody")->findChild<SharedVenuesState *>();
    // The search left the page at 0, so four steps reach index 4, the last of five. They are
    // called back to back without waiting for replies, so each has to count, and "Next" must then
    // be disabled.
    for (int i = 0; i < 4; ++i)
        st->nextPage();
    QTRY_COMPARE(textOf(app, "shared_venues_page_text"), QStringLiteral("Page 5 of 5"));
    QVERIFY(!app.findItem("shared_venues_next")->isEnabled());

    cat.totalPages = 1;
    st->retry();
    QTRY_VERIFY(shown(app, "shared_venues_list"));
    // With a single page there is nothing to step through, so the pager is hidden while the list
    // stays.
    QVERIFY(!shown(app, "shared_venues_pages"));

    app.server.reply(CannedReply{500, "{}"});
    st->retry();
    QTRY_VERIFY(shown(app, "shared_venues_retry"));
}

void TestVenuesScreen::detailNearbyCatchesAndExistingVenue()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Catalogue cat;
    // 0.0126° of latitude ≈ 1.4 km; 0.0144° ≈ 1.6 km.
    storeCatch(app, 52.9126, -8.3);
    storeCatch(app, 52.8856, -8.3);
    // Same id as the catalogue entry s1 but version 1 against its 2, and no pins stored: this is
    // what leads to the question about an existing venue and makes the update visible afterwards.
    storeVenues(app, {venue("s1", "Lough Derg", VenueType::lake, "Clare", 52.9, -8.3, 1)});
    const json pois = json::array({json{{"type", "parking"}, {"label", "Car park"}, {"tags", json::array()}, {"latitude", 52.91},
                                        {"longitude", -8.31}}});
    // Packages stays empty in this test, so a request by id would answer 404. The version and the
    // pin saved later therefore come from this search entry.
    cat.content = json::array({packageJson("s1", "Lough Derg", 52.9, -8.3, {"Pike"}, pois),
                               packageJson("s2", "Lough Ree", 53.5, -8.0)});
    cat.totalElements = 2;
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    QTRY_VERIFY(shown(app, "shared_venue_tile_Lough Derg"));
    QVERIFY(app.click("shared_venue_tile_Lough Derg"));
    QTRY_VERIFY(app.findItem("sharedVenueDetailScreen"));
    auto *detail = app.findItem("sharedVenueDetailScreen")->findChild<SharedVenueDetailState *>();
    QVERIFY(detail);
    // Only the catch 1.4 km away counts; the one 1.6 km away is left out, so the limit lies
    // between the two.
    QTRY_COMPARE(detail->nearbyCatchIds().size(), 1);
    QCOMPARE(textOf(app, "shared_venue_nearby_heading"), QStringLiteral("Your Catches Nearby (1)"));
    QCOMPARE(textOf(app, "shared_venue_pois_heading"), QStringLiteral("Points of Interest (1)"));
    QCOMPARE(detail->zoom(), 13.0);

    // Already in the library: "Cancel" changes nothing and clears the busy state.
    app.resize(1280, 1600); // the button below the catch tile on screen
    app.settle(400);
    QVERIFY(app.click("shared_venue_download"));
    QTRY_VERIFY(shown(app, "venue_exists_cancel"));
    QCOMPARE(app.services().prompts().questionTitle(), QStringLiteral("Venue already exists"));
    // The download stays busy while the question is open, so cancelling has to reset it or the
    // button would remain blocked.
    QVERIFY(detail->downloading());
    QVERIFY(app.click("venue_exists_cancel"));
    QTRY_VERIFY(!detail->downloading());
    QCOMPARE(app.services().venueList().venues().first().publishedVersion, std::optional<qint64>(1));
    DatabaseService db;
    blockingWait(db.configure(app.rootPath()));
    QCOMPARE(blockingWait(db.getPoisForVenue("Lough Derg")).size(), 0);
    // Obtained before the update on purpose: the list must pick up the new pin while it is held,
    // not just when first loaded.
    PoiNotifier *dergPins = app.services().pois().venuePoiProvider("Lough Derg"); // as a profile holds them

    // "Update": saved, pins added, message, the screen closes.
    QSignalSpy messages(&app.services().prompts(), &Prompts::messagePosted);
    app.settle(300);
    QVERIFY(app.click("shared_venue_download"));
    QTRY_VERIFY(shown(app, "venue_exists_update"));
    app.settle(300);
    QVERIFY(app.click("venue_exists_update"));
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(1).toString(), QStringLiteral("Downloaded \"Lough Derg\""));
    // Version 1 was replaced by the package's 2, and the venue's single pin appears in both the
    // database and the held list.
    QCOMPARE(app.services().venueList().venues().first().publishedVersion, std::optional<qint64>(2));
    QCOMPARE(blockingWait(db.getPoisForVenue("Lough Derg")).size(), 1);
    QCOMPARE(dergPins->pois().size(), 1);
    QTRY_VERIFY(!shown(app, "sharedVenueDetailScreen"));
}

// Each "Your Catches Nearby" tile opens the gallery at its own catch.
void TestVenuesScreen::nearbyTileOpensItsCatch()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Catalogue cat;
    storeCatch(app, 52.9, -8.3);
    // 0.001° of latitude is about 110 m, so both catches are well within reach of the venue and
    // two tiles appear.
    storeCatch(app, 52.901, -8.3);
    cat.content = json::array({packageJson("s1", "Lough Derg", 52.9, -8.3)});
    cat.totalElements = 1;
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    QTRY_VERIFY(shown(app, "shared_venue_tile_Lough Derg"));
    QVERIFY(app.click("shared_venue_tile_Lough Derg"));
    QTRY_VERIFY(app.findItem("sharedVenueDetailScreen"));
    auto *detail = app.findItem("sharedVenueDetailScreen")->findChild<SharedVenueDetailState *>();
    QVERIFY(detail);
    QTRY_COMPARE(detail->nearbyCatchIds().size(), 2);
    app.resize(1280, 1600);
    app.settle(400);
    // The second tile is used because index 0 could also come from a default. The id is read from
    // the state, so the test does not depend on which catch is listed first.
    const QString second = detail->nearbyCatchIds().at(1);
    QTRY_VERIFY(shown(app, "catch_tile_" + second));
    QVERIFY(app.click("catch_tile_" + second));
    QTRY_VERIFY(app.findItem("catch_gallery_screen"));
    QCOMPARE(app.findItem("catch_gallery_screen")->property("initialIndex").toInt(), 1);
    // The gallery must get the same ids in the same order, or initialIndex 1 would point to
    // another catch.
    QCOMPARE(app.findItem("catch_gallery_screen")->property("catchIds").toStringList(), detail->nearbyCatchIds());
}

void TestVenuesScreen::firstRunPromptDownloadsOnce()
{
    AppFixture app({.savedRoot = true, .signedIn = true, .firstRunCatalogPrompt = true});
    Catalogue cat;
    // Eight entries exceed the five lines of the preview, so p5 has to appear and p6 must not.
    for (int i = 1; i <= 8; ++i)
        cat.content.push_back(packageJson(QString("p%1").arg(i), QString("Lake %1").arg(i)));
    cat.totalElements = 8;
    // Only p1 is popular, so a download that takes the popular list leaves one venue, not the
    // eight from the preview.
    cat.popular = json::array({json{{"id", "p1"}, {"name", "Lake 1"}, {"type", "lake"}, {"region", "Clare"},
                                    {"latitude", 52.9}, {"longitude", -8.3}, {"version", 1}, {"ranking", 5}}});
    app.server.setHandler([&cat](const RecordedRequest &r) { return cat.answer(r); });
    QVERIFY(openVenues(app));
    QTRY_VERIFY(app.findItem("first_run_download"));
    QTRY_COMPARE(textOf(app, "dialog_title"), QStringLiteral("Download venues for IE?"));
    QTRY_VERIFY(app.findItem("first_run_preview_p5"));
    QVERIFY(!app.findItem("first_run_preview_p6"));
    QCOMPARE(textOf(app, "first_run_preview_p1"), QStringLiteral("• Lake 1"));
    QCOMPARE(textOf(app, "first_run_preview_text"), QStringLiteral("A few of the most popular venues:"));
    int previews = 0;
    // The preview search is told apart from the browser's own searches by size=10, and it must be
    // sent just once.
    for (const RecordedRequest &r : app.server.requests())
        previews += r.path == "/api/venues" && r.query.queryItemValue("size") == "10" ? 1 : 0;
    QCOMPARE(previews, 1);

    app.settle(300);
    // The state can be destroyed along with the dialog; QPointer then turns null instead of
    // dangling.
    QPointer<FirstRunCatalogState> st = app.window()->findChild<FirstRunCatalogState *>();
    QVERIFY(st);
    // Called directly, with no event loop in between, so busy must already be set when the first
    // call returns. That is what turns the second call into a no-op and keeps the popular list at
    // one request.
    st->download();
    st->download(); // a second tap while busy
    QCOMPARE(st->actionsStarted(), 1);
    QVERIFY(st->busy());
    QTRY_VERIFY(!app.findItem("first_run_download"));
    QCOMPARE(requestsTo(app, "/api/venues/popular"), 1);
    // The answered prompt is recorded in the preferences under this key, next to the venue that
    // was saved.
    QVERIFY(app.preferences.getBool(kFirstRunPromptKey).value_or(false));
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("1 venue"));
    QTRY_VERIFY(shown(app, "venue_card_Lake 1"));
}

// The first run against the local stand-in service: the prompt shows its popular venues and
// "Download" fills the venue grid from its catalogue.
void TestVenuesScreen::firstRunAgainstTheStandIn()
{
    QTemporaryDir serviceData;
    DevServiceConfig config;
    // Port 0 lets the system choose a free one, so the address is known only after start. That is
    // why the fixture, which takes baseUrl, is built after it. Being declared later, the fixture
    // is also destroyed before the service and its data folder.
    config.port = 0;
    config.dataDir = serviceData.path();
    DevService service(config);
    QVERIFY(serviceData.isValid() && service.start() != 0);

    AppFixture app({.savedRoot = true, .signedIn = true, .serviceBaseUrl = service.baseUrl(),
                    .firstRunCatalogPrompt = true});
    QVERIFY(openVenues(app, 400));
    // Real requests to the local service are involved, so these waits get 10 seconds instead of
    // the 5 that QTRY allows by default.
    QTRY_VERIFY_WITH_TIMEOUT(app.findItem("first_run_download"), 10000);
    QCOMPARE(textOf(app, "dialog_title"), QStringLiteral("Download venues for IE?"));
    QTRY_VERIFY(app.findItem("first_run_preview_text"));
    app.settle(300);
    app.screenshot(QStringLiteral("venues_first_run_stand_in_light_400x800"));
    QVERIFY(app.click("first_run_download"));
    QTRY_VERIFY_WITH_TIMEOUT(!app.findItem("first_run_download"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!app.services().venueList().venues().isEmpty(), 10000);
    // The number of venues depends on the service's data, so it is read from the list and compared
    // with the heading instead of being fixed here.
    const qsizetype count = app.services().venueList().venues().size();
    QTRY_COMPARE(textOf(app, "venues_count"), QStringLiteral("%1 venues").arg(count));
    // One visible card is enough: the window may be too small to show them all, and which comes
    // first is not fixed.
    const auto cardShown = [&app] {
        for (const Venue &v : app.services().venueList().venues())
            if (shown(app, "venue_card_" + v.name))
                return true;
        return false;
    };
    QTRY_VERIFY(cardShown());
    app.resize(1280, 800);
    app.settle(300);
    app.screenshot(QStringLiteral("venues_first_run_stand_in_filled_light_1280x800"));
    // The tabs hide in two panes and leave no empty band under the title.
    QQuickItem *tabs = app.findItem("venues_tabs");
    QVERIFY(tabs && !tabs->isVisible());
    QCOMPARE(tabs->parentItem()->height(), 0.0);
}

// Supplies main and the application object. The moc output must be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVenuesScreen)
#include "test_venues_screen.moc"
