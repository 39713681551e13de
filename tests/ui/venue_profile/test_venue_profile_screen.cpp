// The venue profile end to end: opened from a venue card, its details, filters and catches; the
// update check and "Update"; hiding (the profile is replaced) and back; deleting a catch with
// Undo; the map's outline, circle and boundary toggle; placing, showing and deleting pins.
#include <QtTest>

#include <QQmlComponent>

#include <algorithm>
#include <cmath>
#include <QtQml/qqmlextensionplugin.h>

#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "domain/venue_profile.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venue_profile_state.h"

// A statically linked QML module has to be referenced from the executable to be registered. The
// helper that Profile::start() compiles imports Lunkerlog and depends on this.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using nlohmann::json;
using testsupport::AppFixture;
using testsupport::CannedReply;
using testsupport::RecordedRequest;

namespace {
// Serves as the lookup key both for the page's item in settled() and for its controller in
// state().
const QString kScreen = QStringLiteral("venueProfileScreen");

// Builds an unshared venue in memory and stores nothing. The id comes from the name, lower-cased
// and with hyphens for spaces, so "Lough Derg" becomes "lough-derg"; the canned server paths and
// the expected request body spell that id out.
Venue lake(const QString &name, double lat, double lng, bool withOutline = true)
{
    Venue v;
    v.id = name.toLower().replace(' ', '-');
    v.name = name;
    v.type = VenueType::lake;
    v.region = QStringLiteral("Clare");
    v.country = QStringLiteral("IE");
    v.latitude = lat;
    v.longitude = lng;
    v.description = QStringLiteral("A big lake on the Shannon.");
    v.fishSpecies = {QStringLiteral("Pike"), QStringLiteral("Perch")};
    // The outline is a triangle around the centre: for 52.9, -8.3 its corners are (52.89, -8.325),
    // (52.91, -8.3) and (52.9, -8.275). Without it the boundary keeps its default, so a test can
    // set its own.
    if (withOutline)
        v.boundaryPoints = BoundaryPoints{{lat - 0.01, lng - 0.025}, {lat + 0.01, lng}, {lat, lng + 0.025}};
    return v;
}

// Each catch falls on the 12th at 9:00 local time, so year and month alone decide the order. It
// gets no venue and no method: its coordinates are what tie it to a venue, and the hidden method
// dropdown relies on the missing method.
Catch fish(const QString &title, const char *species, int year, int month, double lat, double lng)
{
    Catch c;
    c.title = title;
    c.species = QString::fromUtf8(species);
    c.latitude = lat;
    c.longitude = lng;
    c.date = DateTime::local(year, month, 12, 9);
    c.imagePaths = {QStringLiteral("photos/missing_%1.jpg").arg(title)};
    return c;
}

// Counts exact path matches over everything the server has recorded so far. To measure one step,
// take the count before it and subtract.
int requestsTo(AppFixture &app, const QString &path)
{
    int n = 0;
    for (const RecordedRequest &r : app.server.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

// Drives the profile page for one test: stores the data, opens the page, waits for its transition
// and reads back its state. It refers to the fixture and owns an object made by the fixture's
// engine, so declare it after the AppFixture; it is then destroyed first.
class Profile {
public:
    explicit Profile(AppFixture &app) : m_app(app) {}

    // Starts the app on the home destination with `venues` in the library and `catches` stored.
    bool start(int width, const QList<Venue> &venues, const QList<Catch> &catches = {})
    {
        // Each step before the data is stored can fail the start, so the venues and catches are
        // written through the app's services only when the shell page is up.
        if (!m_app.start())
            return false;
        if (!QTest::qWaitFor([this] { return m_app.gatePage() == QStringLiteral("shell"); }, 5000))
            return false;
        for (const Venue &v : venues)
            blockingWait(m_app.services().venueList().upsertVenue(v));
        // Ids are appended in the order of the argument, so catchIds().at(i) is the stored id of
        // catches[i]. Tests use this to name the tiles of a particular catch.
        for (const Catch &c : catches)
            m_ids.append(blockingWait(m_app.services().catches().addCatch(c))->id);
        m_app.resize(width, 800);
        // Page navigation is reached here through the QML name Pages. This small inline object
        // wraps the two calls the tests need, so that C++ can invoke them by name.
        QQmlComponent helper(&m_app.engine());
        helper.setData("import QtQuick\nimport Lunkerlog\nQtObject {\n"
                       "  function open(page, properties) { return Pages.open(page, properties) }\n"
                       "  function depth() { return Pages.depth }\n"
                       "}\n",
                       QUrl("qrc:/venue_profile_test/helper.qml"));
        // The created object outlives the local component and is owned by m_pages. If the QML does
        // not compile, create() returns null and start() reports false.
        m_pages.reset(helper.create());
        m_app.settle(200);
        return m_pages != nullptr;
    }

    // Opens the profile directly, without going through a venue card, and hands over the given
    // venue as the page's property. The page item returned by QML is ignored; success is judged by
    // settled().
    bool open(const Venue &venue)
    {
        QVariant item;
        // Untyped QML functions take and return QVariant, so each argument and the result must be
        // declared as QVariant for the call to match.
        QMetaObject::invokeMethod(m_pages.get(), "open", Q_RETURN_ARG(QVariant, item),
                                  Q_ARG(QVariant, QStringLiteral("screens/VenueProfileScreen.qml")),
                                  Q_ARG(QVariant, QVariant(QVariantMap{{"venue", QVariant::fromValue(venue)}})));
        return settled();
    }

    // Reads 0 once the profile has closed and 1 while it is the sole opened page. A call that
    // fails leaves the variant empty and also reads as 0, so check for 1 where the page must have
    // stayed.
    int depth() const
    {
        QVariant value;
        QMetaObject::invokeMethod(m_pages.get(), "depth", Q_RETURN_ARG(QVariant, value));
        return value.toInt();
    }

    // The profile is shown and its push transition has ended.
    bool settled()
    {
        // Finding the page is not enough, because it exists while it is still sliding in. The
        // lambda climbs from the page to the enclosing stack view, matched by class name, and
        // waits until that is no longer busy and the controller can be found. A missing page or
        // stack just means another try, up to five seconds.
        const bool ok = QTest::qWaitFor(
            [this] {
                QQuickItem *page = m_app.findItem(kScreen);
                QQuickItem *stack = page ? page->parentItem() : nullptr;
                while (stack && !stack->inherits("QQuickStackView"))
                    stack = stack->parentItem();
                return stack && !stack->property("busy").toBool() && state();
            },
            5000);
        m_app.settle(200);
        return ok;
    }

    // Looks the controller up afresh on every call. Tests treat null as "the profile is closed",
    // and after a page is replaced this gives the new page's controller, so a pointer kept from
    // before must not be used.
    VenueProfileState *state() const { return m_app.controller<VenueProfileState>(kScreen); }
    const QStringList &catchIds() const { return m_ids; }

    // Clicks a point of the profile's map, given as fractions of its size.
    void tapMap(double fx, double fy)
    {
        // Needs an open profile, since the map item is used without a check. On a map 400 wide and
        // 300 high, (0.25, 0.5) is the map's own point (100, 150), which is then moved into window
        // coordinates and rounded to whole pixels.
        QQuickItem *map = m_app.findItem("venue_profile_map");
        const QPointF at = map->mapToScene(QPointF(map->width() * fx, map->height() * fy));
        QTest::mouseClick(m_app.window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        m_app.settle(400);
    }

    // Pins are looked up by venue name, not by id, which is why a rename in the catalogue matters
    // to the update test.
    QList<Poi> pins(const QString &venueName) const
    {
        return m_app.services().pois().venuePoiProvider(venueName)->pois();
    }

private:
    AppFixture &m_app;
    std::unique_ptr<QObject> m_pages;
    QStringList m_ids;
};

// The catalogue's full answer for one venue. Version 3 is above the version 2 that the tests give
// the stored venue, so it counts as an update; the position is that of Lough Derg in these tests.
json packageJson(const QString &id, const QString &name, json pois)
{
    return json{{"id", id.toStdString()}, {"name", name.toStdString()}, {"type", "lake"}, {"region", "Clare"},
                {"countryCode", "IE"}, {"latitude", 52.9}, {"longitude", -8.3}, {"fishSpecies", json::array()},
                {"version", 3}, {"pois", pois}};
}
} // namespace

class TestVenueProfileScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openedFromACardWithFiltersThatCarryOver();
    // Qt Test calls this first and then runs updateCheck() once for each row it adds.
    void updateCheck_data();
    void updateCheck();
    void updateClosesWithTheShownName();
    void aFailedUpdateKeepsTheScreen();
    void removingTheVenueCloses();
    void hidingReplacesTheProfileAndBackReturnsToTheOpener();
    void deletingACatchAndUndo();
    void mapOutlineCircleAndToggle();
    void placingAPinAndDeletingIt();
};

void TestVenueProfileScreen::openedFromACardWithFiltersThatCarryOver()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Profile p(app);
    // The two lakes lie 0.6 degrees of latitude apart, well over 60 km, so a catch at one is not
    // near the other.
    const Venue derg = lake("Lough Derg", 52.9, -8.3);
    const Venue ree = lake("Lough Ree", 53.5, -7.98);
    QVERIFY2(p.start(1280, {derg, ree},
                     {fish("May pike", "Pike", 2024, 5, 52.9, -8.3), fish("March perch", "Perch", 2025, 3, 52.901, -8.301),
                      fish("Ree pike", "Pike", 2024, 7, 53.5, -7.98)}),
             qPrintable(app.errors()));
    // The month filter belongs to the app's services and not to the page. Clearing it keeps the
    // first list independent of whichever month was set before.
    app.services().venueCatchFilters().setMonthFilter(std::nullopt);
    app.services().navigation().setIndex(3);
    app.settle(400);
    QVERIFY(app.click("venue_card_Lough Derg"));
    QVERIFY(p.settled());
    VenueProfileState *st = p.state();
    QCOMPARE(textOf(app, "venue_profile_name"), QStringLiteral("Lough Derg"));
    QCOMPARE(textOf(app, "venue_profile_subtitle"), QStringLiteral("Lake · Clare"));
    QVERIFY(!shown(app, "venue_profile_badge")); // a personal venue
    // The perch of March 2025 comes before the pike of May 2024, so the year counts before the
    // month. The pike caught at Lough Ree is left out by its position.
    QCOMPARE(st->catchIds(), (QStringList{p.catchIds().at(1), p.catchIds().at(0)})); // most recent first
    QVERIFY(shown(app, "venue_catch_" + p.catchIds().at(0)));
    QVERIFY(shown(app, "venue_catch_species_dropdown"));
    QVERIFY(!shown(app, "venue_catch_method_dropdown")); // no catch has a method
    QVERIFY(!shown(app, "venue_catch_clear_filters"));
    app.screenshot("venue_profile_light_1280x800");

    // March keeps the perch only; April keeps nothing.
    QVERIFY(app.click("venue_month_3"));
    // Of the two catches here, May 2024 and March 2025, only the one at index 1 falls in month 3.
    QTRY_COMPARE(st->catchIds(), QStringList{p.catchIds().at(1)});
    QVERIFY(app.click("venue_month_4"));
    QTRY_VERIFY(st->catchIds().isEmpty());
    QCOMPARE(textOf(app, "venue_catches_empty"), QStringLiteral("No catches match the active filters"));
    QVERIFY(shown(app, "venue_catch_clear_filters"));

    // Another venue's profile opens with April still chosen.
    QVERIFY(app.click("venue_profile_back"));
    // From here on `st` belongs to a closed page, so the lines below ask p.state() again.
    QTRY_VERIFY(!p.state());
    app.settle(300);
    QVERIFY(app.click("venue_card_Lough Ree"));
    QVERIFY(p.settled());
    QCOMPARE(app.findItem("venue_month_4")->property("checked").toBool(), true);
    // Lough Ree does have a catch, from July. An empty list therefore shows that April is really
    // applied and not merely displayed as checked; clearing the filters brings the one catch back.
    QVERIFY(p.state()->catchIds().isEmpty());
    QVERIFY(app.click("venue_catch_clear_filters"));
    QTRY_COMPARE(p.state()->catchIds().size(), 1);
    QVERIFY(app.findItem("venue_month_all")->property("checked").toBool());

    // At phone width the map and the details must both still be on show.
    app.resize(400, 800);
    app.settle(300);
    QVERIFY(shown(app, "venue_profile_map") && shown(app, "venue_profile_details"));
    app.screenshot("venue_profile_light_400x800");
}

void TestVenueProfileScreen::updateCheck_data()
{
    QTest::addColumn<bool>("downloaded");
    QTest::addColumn<bool>("versioned");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("strip");
    // A request goes out only for a venue that is both downloaded and versioned, and the strip
    // also needs the server to name the venue. The last two rows keep `newer` true to show that
    // the server's answer plays no part when nothing is asked.
    QTest::newRow("downloaded, newer version") << true << true << true << 1 << true;
    QTest::newRow("downloaded, up to date") << true << true << false << 1 << false;
    QTest::newRow("without a version") << true << false << true << 0 << false;
    QTest::newRow("not downloaded") << false << true << true << 0 << false;
}

void TestVenueProfileScreen::updateCheck()
{
    QFETCH(bool, downloaded);
    QFETCH(bool, versioned);
    QFETCH(bool, newer);
    QFETCH(int, requests);
    QFETCH(bool, strip);
    AppFixture app({.savedRoot = true, .signedIn = true});
    // Installed before the start because the app sends requests of its own as it comes up. Other
    // paths get a 404.
    app.server.setHandler([newer](const RecordedRequest &r) {
        if (r.path == "/api/venues/check-updates")
            return CannedReply{200, newer ? QByteArray(R"(["lough-derg"])") : QByteArray("[]")};
        return CannedReply{404, "{}"};
    });
    Profile p(app);
    Venue derg = lake("Lough Derg", 52.9, -8.3);
    derg.visibility = VenueVisibility::shared;
    derg.isDownloaded = downloaded;
    // Left unset otherwise, which is the case of the "without a version" row.
    if (versioned)
        derg.publishedVersion = 2;
    QVERIFY2(p.start(400, {derg}), qPrintable(app.errors()));
    app.settle(300);
    // The venues destination keeps its own check; only the profile's request counts here.
    const int before = requestsTo(app, "/api/venues/check-updates");
    QVERIFY(p.open(derg));
    // A fixed wait instead of a QTRY macro: two rows expect no request at all, and an absence
    // cannot be polled for, since the check would pass at once.
    app.settle(500);
    QCOMPARE(requestsTo(app, "/api/venues/check-updates") - before, requests);
    QCOMPARE(shown(app, "venue_update_strip"), strip);
    // Rows without a request skip this, as there may be no body to parse. The loop keeps the last
    // matching body, which belongs to the profile's request because that was sent after the venues
    // destination's own.
    if (requests) {
        QByteArray sent;
        for (const RecordedRequest &r : app.server.requests())
            sent = r.path == "/api/venues/check-updates" ? r.body : sent;
        const json body = json::parse(sent.toStdString());
        // Comparing parsed JSON ignores key order and spacing but still rejects extra fields or
        // further venues.
        QCOMPARE(body, json::parse(R"([{"id":"lough-derg","version":2}])"));
    }
}

void TestVenueProfileScreen::updateClosesWithTheShownName()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    // The catalogue renamed the venue and publishes two pins, one of them already stored.
    const json pois = json::array({{{"type", "parking"}, {"label", "Main car park"}, {"tags", {"parking"}},
                                    {"latitude", 52.91}, {"longitude", -8.31}},
                                   {{"type", "boat_ramp"}, {"label", nullptr}, {"tags", {"boat_ramp"}},
                                    {"latitude", 52.92}, {"longitude", -8.32}}});
    // Answers both stages of an update: the check that names the venue, then the package itself
    // under the venue's id.
    app.server.setHandler([&pois](const RecordedRequest &r) {
        if (r.path == "/api/venues/check-updates")
            return CannedReply{200, R"(["lough-derg"])"};
        if (r.path == "/api/venues/lough-derg")
            return CannedReply{200, QByteArray::fromStdString(packageJson("lough-derg", "Lough Derg (Shannon)", pois).dump())};
        return CannedReply{404, "{}"};
    });
    Profile p(app);
    Venue derg = lake("Lough Derg", 52.9, -8.3);
    derg.visibility = VenueVisibility::shared;
    derg.isDownloaded = true;
    derg.publishedVersion = 2;
    QVERIFY2(p.start(1280, {derg}), qPrintable(app.errors()));
    // This pin matches the first published one in type, label, tags and position. It is stored
    // under the old name before the update, so the merge has a double to recognise.
    blockingWait(app.services().pois().venuePoiProvider("Lough Derg")->addPoi(
        newVenuePin("Lough Derg", "parking", "Main car park", {"parking"}, 52.91, -8.31, DateTime::now())));
    QVERIFY(p.open(derg));
    QTRY_VERIFY(shown(app, "venue_update_strip"));
    QCOMPARE(textOf(app, "venue_profile_badge_text"), QStringLiteral("Published"));
    app.screenshot("venue_profile_update_strip_light_1280x800");
    QVERIFY(app.click("venue_update_button"));
    // A successful update closes the profile, so the controller disappears. The message that
    // follows names the venue as the user saw it, not by its new name.
    QTRY_VERIFY(!p.state());
    QCOMPARE(snackbarText(app), QStringLiteral("Updated \"Lough Derg\""));
    // The new version is in the library; its pins are filed under the shown name, without doubles.
    QTRY_VERIFY(std::any_of(app.services().venueList().venues().cbegin(), app.services().venueList().venues().cend(),
                            [](const Venue &v) { return v.name == "Lough Derg (Shannon)" && v.publishedVersion == 3; }));
    // One stored pin and two published ones, less the double, make two. The new boat ramp comes
    // after the pin that was already there.
    const QList<Poi> pins = p.pins("Lough Derg");
    QCOMPARE(pins.size(), 2);
    QCOMPARE(pins.last().type, QStringLiteral("boat_ramp"));
    // Filing pins under the catalogue's new name would split them from those the user already has.
    QVERIFY(p.pins("Lough Derg (Shannon)").isEmpty());
}

void TestVenueProfileScreen::aFailedUpdateKeepsTheScreen()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    // The check succeeds, so the strip and its button appear; only the download of the package
    // fails.
    app.server.setHandler([](const RecordedRequest &r) {
        if (r.path == "/api/venues/check-updates")
            return CannedReply{200, R"(["lough-derg"])"};
        return CannedReply{500, R"({"message":"boom"})"};
    });
    Profile p(app);
    Venue derg = lake("Lough Derg", 52.9, -8.3);
    derg.visibility = VenueVisibility::shared;
    derg.isDownloaded = true;
    derg.publishedVersion = 2;
    QVERIFY2(p.start(400, {derg}), qPrintable(app.errors()));
    QVERIFY(p.open(derg));
    QTRY_VERIFY(shown(app, "venue_update_strip"));
    QVERIFY(app.click("venue_update_button"));
    // Only the prefix is compared, which leaves the wording of the error itself open.
    QTRY_VERIFY(snackbarText(app).startsWith(QStringLiteral("Update failed: ")));
    // The button is checked after the update has ended, so this shows that the user can try again.
    // The depth of 1 confirms that the failure did not close the page.
    QTRY_VERIFY(!p.state()->updating());
    QVERIFY(shown(app, "venue_update_button"));
    QCOMPARE(p.depth(), 1);
}

void TestVenueProfileScreen::removingTheVenueCloses()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Profile p(app);
    const Venue derg = lake("Lough Derg", 52.9, -8.3);
    // The second lake is there to show that only the venue on screen is removed.
    QVERIFY2(p.start(1280, {derg, lake("Lough Ree", 53.5, -7.98)}), qPrintable(app.errors()));
    QVERIFY(p.open(derg));
    QVERIFY(app.click("venue_profile_menu"));
    // Gives the menu time to finish opening before one of its entries is clicked.
    app.settle(300);
    QVERIFY(app.click("venue_profile_menu_delete"));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300);
    QCOMPARE(app.services().prompts().questionTitle(), QStringLiteral("Remove from library?"));
    QCOMPARE(app.services().prompts().questionText(),
             QStringLiteral("This removes \"Lough Derg\" from your local catalog. It won't affect the shared version "
                            "for other users."));
    QVERIFY(app.click("venue_remove_confirm"));
    // The profile closes by itself after the removal; the test does not press back.
    QTRY_COMPARE(p.depth(), 0);
    QCOMPARE(app.services().venueList().venues().size(), 1);
    QCOMPARE(app.services().venueList().venues().first().name, QStringLiteral("Lough Ree"));
}

void TestVenueProfileScreen::hidingReplacesTheProfileAndBackReturnsToTheOpener()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Profile p(app);
    QVERIFY2(p.start(1280, {lake("Lough Derg", 52.9, -8.3)}), qPrintable(app.errors()));
    app.services().navigation().setIndex(3);
    app.settle(400);
    QVERIFY(app.click("venue_card_Lough Derg"));
    QVERIFY(p.settled());
    QCOMPARE(p.depth(), 1);
    QVERIFY(app.click("venue_profile_menu"));
    app.settle(300);
    QCOMPARE(textOf(app, "venue_profile_menu_toggle_hidden"), QStringLiteral("Hide Venue"));
    QVERIFY(app.click("venue_profile_menu_toggle_hidden"));
    // During the replacement there may be no controller for a moment, hence the null check before
    // hidden(). The controller is fetched anew each time, so the wait ends on a page that shows
    // the hidden venue.
    QTRY_VERIFY(p.state() && p.state()->hidden());
    QVERIFY(p.settled());
    QCOMPARE(p.depth(), 1); // replaced, not stacked
    QVERIFY(app.services().venueList().venues().first().hidden);
    QVERIFY(app.click("venue_profile_menu"));
    app.settle(300);
    QCOMPARE(textOf(app, "venue_profile_menu_toggle_hidden"), QStringLiteral("Show Venue"));
    QTest::keyClick(app.window(), Qt::Key_Escape); // closes the menu
    app.settle(300);
    QVERIFY(app.click("venue_profile_back"));
    // One step back is enough. Had the hidden profile been pushed on top, this would stop at depth
    // 1 with the earlier profile showing.
    QTRY_COMPARE(p.depth(), 0);
    QTRY_VERIFY(shown(app, "venuesScreen"));
}

void TestVenueProfileScreen::deletingACatchAndUndo()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Profile p(app);
    const Venue derg = lake("Lough Derg", 52.9, -8.3);
    QVERIFY2(p.start(1280, {derg}, {fish("Big one", "Pike", 2024, 5, 52.9, -8.3)}), qPrintable(app.errors()));
    // Without this a month filter other than May would hide the catch and its buttons.
    app.services().venueCatchFilters().setMonthFilter(std::nullopt);
    QVERIFY(p.open(derg));
    const QString id = p.catchIds().first();
    // The tile's edit button opens the catch edit sheet.
    QVERIFY(app.click("edit_catch_" + id));
    QTRY_VERIFY(shown(app, "edit_catch_title"));
    app.settle(300);
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(app, "edit_catch_title"));
    // The add-a-photo button starts the photo import: its file chooser (cancelled here).
    QVERIFY(app.click("venue_profile_add_photo"));
    // The test platform records each file chooser it is asked for, so one title means one import
    // was started.
    QTRY_COMPARE(app.platform.chooserTitles.size(), 1);
    // Capturing starts only now, so the exact comparison below sees nothing from the edit sheet or
    // the photo import.
    LogCapture log;
    QVERIFY(app.click("delete_catch_" + id));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300);
    QCOMPARE(app.services().prompts().questionTitle(), QStringLiteral("Delete catch?"));
    QCOMPARE(app.services().prompts().questionText(), QStringLiteral("Delete \"Big one\"? This cannot be undone."));
    QVERIFY(app.click("delete_catch_confirm"));
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Catch deleted"));
    QTRY_VERIFY(p.state()->catchIds().isEmpty());
    // With no filter active the text speaks of no catches near the venue, unlike the one about
    // active filters.
    QCOMPARE(textOf(app, "venue_catches_empty"), QStringLiteral("No catches recorded near this venue yet."));
    QCOMPARE(log.messages(LogLevel::Info, "VenueProfileScreen"), QStringList{"Deleted catch " + id});
    // Retries until the click succeeds, because the snackbar's action may not be clickable as soon
    // as its text appears.
    QTRY_VERIFY(app.click("snackbar_action"));
    // Undo restores the catch under its old id and does not create a new one.
    QTRY_COMPARE(p.state()->catchIds(), QStringList{id});
    QCOMPARE(log.messages(LogLevel::Info, "VenueProfileScreen").last(), "Undid catch deletion " + id);
}

void TestVenueProfileScreen::mapOutlineCircleAndToggle()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Profile p(app);
    // Created without the triangle because the next line gives it a boundary of just two points.
    // Two points enclose no area, so the profile falls back to the circle and offers to fetch a
    // boundary.
    Venue twoPoints = lake("Small Pond", 53.3, -6.3, false);
    twoPoints.boundaryPoints = BoundaryPoints{{53.3, -6.3}, {53.31, -6.31}};
    const Venue derg = lake("Lough Derg", 52.9, -8.3);
    QVERIFY2(p.start(1280, {twoPoints, derg}, {fish("Dot", "Pike", 2024, 5, 52.9, -8.3)}), qPrintable(app.errors()));
    app.services().venueCatchFilters().setMonthFilter(std::nullopt);

    QVERIFY(p.open(twoPoints));
    QVERIFY(shown(app, "venue_profile_circle") && shown(app, "venue_fetch_boundary"));
    QVERIFY(!shown(app, "venue_boundary_toggle"));
    QCOMPARE(p.state()->zoom(), 13.0);
    QVERIFY(app.click("venue_fetch_boundary"));
    // The address is recorded by the test platform. Its ending holds "small-pond", the id that
    // lake() derived from the name.
    QTRY_COMPARE(app.platform.openedUrls.size(), 1);
    QVERIFY(app.platform.openedUrls.first().toString().endsWith("/venues/small-pond/edit"));
    // Tapping the map while not placing a pin opens nothing.
    const double zoomBefore = app.findItem("venue_profile_map")->property("zoom").toDouble();
    // The tap must leave the map alone as well, so the zoom is compared with the value read just
    // before.
    p.tapMap(0.3, 0.5);
    QVERIFY(!shown(app, "pin_place_button"));
    QCOMPARE(app.findItem("venue_profile_map")->property("zoom").toDouble(), zoomBefore);
    QVERIFY(app.click("venue_profile_back"));
    // The first profile must be gone before the next opens, as both pages answer to the same item
    // names.
    QTRY_COMPARE(p.depth(), 0);
    app.settle(300);

    QVERIFY(p.open(derg));
    QVERIFY(shown(app, "venue_profile_outline_area") && !shown(app, "venue_profile_circle"));
    QVERIFY(!shown(app, "venue_fetch_boundary"));
    QVERIFY(shown(app, "venue_profile_catch_dot_0"));
    // The toggle acts on the outline alone; the catch's dot has to stay visible while the outline
    // is hidden.
    QVERIFY(app.click("venue_boundary_toggle"));
    QTRY_VERIFY(!shown(app, "venue_profile_outline_area"));
    QVERIFY(shown(app, "venue_profile_catch_dot_0"));
    QVERIFY(app.click("venue_boundary_toggle"));
    QTRY_VERIFY(shown(app, "venue_profile_outline_area"));
}

void TestVenueProfileScreen::placingAPinAndDeletingIt()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    Profile p(app);
    const Venue derg = lake("Lough Derg", 52.9, -8.3);
    QVERIFY2(p.start(400, {derg}), qPrintable(app.errors()));
    // The custom tag entered below is kept in the settings, so the test waits until they are
    // loaded.
    QTRY_VERIFY(app.services().settings().isLoaded());
    QVERIFY(p.open(derg));
    QVERIFY(!shown(app, "venue_pin_tag_row")); // no pins, no tags

    QVERIFY(app.click("venue_profile_pin_button"));
    QTRY_VERIFY(shown(app, "venue_profile_placing_banner"));
    app.screenshot("venue_profile_place_pin_light_400x800");
    p.tapMap(0.25, 0.55);
    // One tap ends the placing mode and opens the tag selector, so a second tap would not place
    // another pin.
    QVERIFY(!p.state()->placingPin());
    QTRY_VERIFY(shown(app, "pin_place_button"));
    app.settle(300);
    // The one pin tag selector: a blank custom tag adds nothing and keeps both open; the pin's
    // type is the first pin type chosen, not the first tag.
    QVERIFY(shown(app, "pin_tag_title")); // the one pin tag selector
    QCOMPARE(textOf(app, "pin_place_button"), QStringLiteral("Select at least one tag"));
    QVERIFY(app.click("pin_custom_tag"));
    QTRY_VERIFY(shown(app, "pin_custom_tag_dialog_field"));
    app.settle(300);
    // The text is set directly instead of typed. Three spaces are not empty as a string, so this
    // covers trimming and not just an empty field.
    app.findItem("pin_custom_tag_dialog_field")->setProperty("text", "   ");
    QVERIFY(app.click("pin_custom_tag_dialog_add"));
    app.settle(300);
    QVERIFY(shown(app, "pin_custom_tag_dialog_field"));
    QVERIFY(shown(app, "pin_place_button"));
    app.findItem("pin_custom_tag_dialog_field")->setProperty("text", "Bait Shop");
    QVERIFY(app.click("pin_custom_tag_dialog_add"));
    QTRY_VERIFY(!shown(app, "pin_custom_tag_dialog_field"));
    app.settle(300);
    QVERIFY(shown(app, "pin_place_button"));
    QCOMPARE(textOf(app, "pin_place_button"), QStringLiteral("Place Pin (1 tag)"));
    QVERIFY(app.click("pin_tag_chip_parking"));
    QCOMPARE(textOf(app, "pin_place_button"), QStringLiteral("Place Pin (2 tags)"));
    QVERIFY(app.click("pin_place_button"));
    QTRY_COMPARE(p.pins("Lough Derg").size(), 1);
    // A copy, because the id is still needed after the pin has been deleted.
    const Poi pin = p.pins("Lough Derg").first();
    QCOMPARE(pin.type, QStringLiteral("parking"));
    // Tags keep the order in which they were chosen. The custom tag comes first here and still
    // does not become the type.
    QCOMPARE(pin.tags, (QStringList{"Bait Shop", "parking"}));
    QVERIFY(!pin.label);
    // The exact position depends on the map's zoom and size, so half a degree either way is
    // accepted. Longitude is negative here, hence the plus: -8.3 + 8.3 is 0.
    QVERIFY(std::abs(pin.latitude - 52.9) < 0.5 && std::abs(pin.longitude + 8.3) < 0.5);
    // The exact list also shows that the blank entry was not remembered.
    QCOMPARE(app.services().settings().state().customPoiTags, QStringList{"Bait Shop"});
    app.settle(400);
    QVERIFY(shown(app, "venue_pin_" + pin.id));
    QVERIFY(shown(app, "poi_tag_parking") && shown(app, "poi_tag_Bait Shop"));
    QCOMPARE(app.findItem("poi_tag_Bait Shop")->property("text").toString(), QStringLiteral("Bait Shop"));

    // A tag filter that the pin does not carry hides its marker.
    blockingWait(app.services().pois().venuePoiProvider("Lough Derg")->addPoi(
        newVenuePin("Lough Derg", "toilet", "", {"toilet"}, 52.905, -8.305, DateTime::now())));
    QVERIFY(app.click("poi_tag_toilet"));
    // A filtered marker is removed from the scene, so the check is that it cannot be found.
    // Clicking the same tag again lifts the filter and brings it back.
    QTRY_VERIFY(!app.findItem("venue_pin_" + pin.id));
    QVERIFY(app.click("poi_tag_toilet"));
    QTRY_VERIFY(shown(app, "venue_pin_" + pin.id));

    QVERIFY(app.click("venue_pin_" + pin.id));
    QTRY_VERIFY(shown(app, "venue_pin_delete"));
    app.settle(300);
    QCOMPARE(textOf(app, "venue_pin_sheet_type"), QStringLiteral("Parking"));
    QVERIFY(textOf(app, "venue_pin_sheet_position").contains(QStringLiteral("°N, ")));
    app.screenshot("venue_profile_pin_sheet_light_400x800");
    QVERIFY(app.click("venue_pin_delete"));
    // There were two pins by now, the parking one and the toilet; the latter must survive the
    // deletion.
    QTRY_COMPARE(p.pins("Lough Derg").size(), 1);
    QTRY_VERIFY(!shown(app, "venue_pin_delete"));
    QVERIFY(!app.findItem("venue_pin_" + pin.id));
}

// Supplies main() and runs the private slots above. The class is declared in a source file, so its
// generated meta-object code has to be included after it.
QTEST_MAIN(TestVenueProfileScreen)
#include "test_venue_profile_screen.moc"
