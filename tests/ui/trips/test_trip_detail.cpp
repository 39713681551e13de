// The trip page end to end: opened from the trips screen, stepping through a list, the weather
// row and its edit sheet, the venue section and picker, deleting a catch or the whole day with
// Undo, the map on expanded windows only.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include "app_fixture.h"
#include "services/database_service.h"
#include "trip_detail_state.h"
#include "utils/coro.h"
#include "utils/log.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
Catch catchOn(const DateTime &day, int hour, const QString &title, double lat = 53.0, double lng = -8.0)
{
    Catch c;
    c.title = title;
    c.species = QStringLiteral("Pike");
    c.latitude = lat;
    c.longitude = lng;
    c.date = day.addSeconds(hour * 3600);
    c.imagePaths = {QStringLiteral("photos/missing_%1.jpg").arg(title)};
    return c;
}

// Three days: May 10 with a stored trip at "Lough Derg" (a library venue) and two catches far
// apart; May 12 with only catches (a placeholder trip); May 14 with a stored trip whose only
// weather is its conditions and whose venue is not in the library.
void store(AppFixture &app)
{
    DatabaseService db;
    blockingWait(db.configure(app.rootPath()));
    FishingTrip derg;
    derg.date = DateTime::local(2025, 5, 10);
    derg.latitude = 53.0;
    derg.longitude = -8.0;
    derg.venueName = QStringLiteral("Lough Derg");
    derg.temperatureHighCelsius = 20;
    derg.temperatureLowCelsius = 10;
    derg.weatherCode = 56;
    derg.conditions = QStringLiteral("Light freezing drizzle");
    derg.windDirectionDegrees = 200;
    blockingWait(db.saveTrip(derg));
    FishingTrip windy;
    windy.date = DateTime::local(2025, 5, 14);
    windy.latitude = 53.0;
    windy.longitude = -8.0;
    windy.venueName = QStringLiteral("Secret Pond");
    windy.conditions = QStringLiteral("Windy");
    blockingWait(db.saveTrip(windy));
    for (Catch c : {catchOn(derg.date, 7, "First", 53.0, -8.0), catchOn(derg.date, 9, "Second", 53.4, -8.6),
                           catchOn(DateTime::local(2025, 5, 12), 8, "Lone"),
                           catchOn(windy.date, 8, "Breezy")})
        blockingWait(db.saveCatch(c));
}

Venue derg()
{
    Venue v;
    v.id = QStringLiteral("derg");
    v.name = QStringLiteral("Lough Derg");
    v.type = VenueType::lake;
    v.region = QStringLiteral("Tipperary");
    v.country = QStringLiteral("IE");
    v.latitude = 53.02;
    v.longitude = -8.05;
    v.boundaryPoints = BoundaryPoints{{53.0, -8.1}, {53.2, -8.3}, {53.1, -8.4}};
    return v;
}

TripDetailState *pageState(AppFixture &app)
{
    return app.controller<TripDetailState>(QStringLiteral("tripDetailPage"));
}

// Starts the application on the stored journal, with Lough Derg in the venue library.
bool start(AppFixture &app, int width)
{
    store(app);
    if (!app.start())
        return false;
    if (!QTest::qWaitFor([&app] { return app.gatePage() == QStringLiteral("shell"); }, 5000))
        return false;
    blockingWait(app.services().venueList().upsertVenue(derg()));
    app.resize(width, 800);
    app.services().navigation().setIndex(1);
    if (!QTest::qWaitFor([&] { return app.services().tripFilters().tripList().size() == 3; }, 5000))
        return false;
    app.settle(300);
    return true;
}

// Waits until the trip page is shown and its push transition has ended (the page stack takes no
// input while a page slides in).
bool pageSettled(AppFixture &app)
{
    return QTest::qWaitFor(
        [&] {
            QQuickItem *page = app.findItem(QStringLiteral("tripDetailPage"));
            QQuickItem *stack = page ? page->parentItem() : nullptr;
            while (stack && !stack->inherits("QQuickStackView"))
                stack = stack->parentItem();
            return pageState(app) && pageState(app)->found() && stack && !stack->property("busy").toBool();
        },
        5000);
}

// Empties the text field `name` and types `text` into it, key by key.
bool typeInto(AppFixture &app, const QString &name, const QString &text)
{
    QQuickItem *field = app.findItem(name);
    QQuickItem *input = field ? field->findChild<QQuickItem *>(QStringLiteral("text_input")) : nullptr;
    if (!input)
        return false;
    input->forceActiveFocus();
    input->setProperty("text", QString());
    for (const QChar c : text)
        QTest::keyClick(app.window(), c.toLatin1());
    return true;
}

// Opens the page of `day` from the trips screen's card.
bool openCard(AppFixture &app, const QString &key)
{
    return app.click(key) && pageSettled(app);
}
} // namespace

class TestTripDetail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openedFromACardShowsTheDay();
    void stepsThroughTheTripsWithoutVenue();
    void weatherEditKeepsWhatWasNotTouched();
    void venuePickerSetsAndClears();
    void aVenueFoundFromTheCatchesSaysSo();
    void venuePickerDownloadsANearbyVenue();
    void deletingACatchAndUndo();
    void deletingAPlaceholderDayAndUndo();
    void failuresAreShown();
};

// A journal that refuses every change of its trips: the venue change, the weather save and the
// trip's deletion each say so, one message replacing the other, and the page stays.
void TestTripDetail::failuresAreShown()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    QVERIFY(openCard(app, "trip_card_2025-5-14"));
    TripDetailState *st = pageState(app);
    {
        SQLite::Database db((app.rootPath() + "/Lunkerlog/journal.db").toStdString(), SQLite::OPEN_READWRITE);
        for (const char *when : {"INSERT", "UPDATE", "DELETE"})
            db.exec(std::string("CREATE TRIGGER refuse_") + when + " BEFORE " + when +
                    " ON trips BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    }
    LogCapture log;
    st->setVenueName(QStringLiteral("Lough Derg"));
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Could not change the venue"));
    QVERIFY(!log.messages(LogLevel::Error, "TripDetailPage").isEmpty());

    st->saveWeather(st->weatherForm());
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Could not save the weather"));

    QVERIFY(app.click("delete_trip_button"));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300); // the dialog's entrance
    QVERIFY(app.click("delete_trip_confirm"));
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Could not delete the trip"));
    QVERIFY(pageState(app));
}

void TestTripDetail::openedFromACardShowsTheDay()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    QVERIFY(openCard(app, "trip_card_2025-5-10"));
    app.settle(300);
    TripDetailState *st = pageState(app);
    QCOMPARE(st->title(), QStringLiteral("May 10, 2025"));
    QCOMPARE(textOf(app, "trip_venue_subtitle"), QStringLiteral("Lough Derg"));
    QVERIFY(!shown(app, "previous_trip_button") && !shown(app, "trip_position_text"));
    QVERIFY(shown(app, "delete_trip_button"));
    // The library venue: its box, label and a filled outline on the map.
    QCOMPARE(textOf(app, "trip_venue_title"), QStringLiteral("Lough Derg"));
    QCOMPARE(textOf(app, "trip_venue_subtitle_line"), QStringLiteral("Lake"));
    QVERIFY(shown(app, "trip_change_venue") && !shown(app, "trip_set_venue"));
    QVERIFY(shown(app, "trip_map"));
    QVERIFY(shown(app, "trip_map_boundary_area") && !shown(app, "trip_map_boundary_line"));
    // Two catches and the outline: fitted around the trip's position at zoom 12 first.
    QCOMPARE(st->mapView().value("fit").toList().size(), 5);
    QCOMPARE(textOf(app, "trip_catch_count"), QStringLiteral("2 catches"));
    QVERIFY(shown(app, "trip_weather_row") && !shown(app, "trip_fetch_weather"));
    QVERIFY(!shown(app, "weather_detail_card"));
    QVERIFY(app.click("trip_weather_row"));
    QTRY_VERIFY(shown(app, "weather_detail_card"));
    QVERIFY(shown(app, "weather_chip_thermostat") && shown(app, "weather_chip_cloud"));
    app.screenshot("trip_detail_light_1280x800");

    // The venue box opens the venue's profile; Escape comes back to the day.
    QVERIFY(app.click("trip_venue_box"));
    QTRY_VERIFY(shown(app, "venueProfileScreen"));
    QCOMPARE(textOf(app, "venue_profile_name"), QStringLiteral("Lough Derg"));
    app.settle(400); // the push transition
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!app.findItem("venueProfileScreen"));
    app.settle(300);
    QVERIFY(pageState(app));

    // A compact window shows no map.
    app.resize(400, 800);
    QTRY_VERIFY(!shown(app, "trip_map"));
    app.screenshot("trip_detail_light_400x800");

    // Escape closes the page.
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!pageState(app));
}

void TestTripDetail::stepsThroughTheTripsWithoutVenue()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    // Only May 12 has no venue name: a list of one.
    QVERIFY(app.click("trips_no_venue"));
    QVERIFY(pageSettled(app));
    QCOMPARE(textOf(app, "trip_position_text"), QStringLiteral("1 / 1"));
    QCOMPARE(textOf(app, "trip_venue_title"), QStringLiteral("No venue set"));
    QVERIFY(!shown(app, "trip_venue_subtitle_line"));
    QVERIFY(shown(app, "trip_fetch_weather"));
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!pageState(app));

    // A list of three given directly: limits at both ends, keys step.
    TripDetailState st;
    st.setTripFilters(&app.services().tripFilters());
    st.setDays({DateTime::local(2025, 5, 14).toQDateTime(), DateTime::local(2025, 5, 12).toQDateTime(),
                DateTime::local(2025, 5, 10).toQDateTime()});
    QCOMPARE(st.positionText(), QStringLiteral("1 / 3"));
    QVERIFY(!st.canGoPrevious() && st.canGoNext());
    QCOMPARE(st.title(), QStringLiteral("May 14, 2025"));
    // Only conditions: the weather row, not "Fetch Weather"; a name the library lacks.
    QVERIFY(st.hasWeather());
    QCOMPARE(st.weatherSummary(), QStringLiteral("Windy"));
    QVERIFY(st.venueNotInLibrary());
    st.goNext();
    st.goNext();
    QCOMPARE(st.positionText(), QStringLiteral("3 / 3"));
    QVERIFY(st.canGoPrevious() && !st.canGoNext());
    st.goNext();
    QCOMPARE(st.index(), 2);
    QCOMPARE(st.title(), QStringLiteral("May 10, 2025"));
}

void TestTripDetail::weatherEditKeepsWhatWasNotTouched()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    blockingWait(app.services().settings().setUnitSystem(UnitSystem::imperial));
    QVERIFY(openCard(app, "trip_card_2025-5-10"));
    TripDetailState *st = pageState(app);
    QVERIFY(app.click("trip_weather_row"));
    QTRY_VERIFY(shown(app, "trip_edit_weather"));
    app.settle(100);
    QVERIFY(app.click("trip_edit_weather"));
    QObject *sheet = app.window()->findChild<QObject *>("weather_edit_sheet");
    QTRY_VERIFY(sheet->property("opened").toBool());
    app.settle(300);
    QCOMPARE(textOf(app, "weather_high"), QStringLiteral("68.0"));
    QCOMPARE(textOf(app, "weather_low"), QStringLiteral("50.0"));
    QCOMPARE(app.findItem("weather_wind_direction")->property("currentText").toString(), QStringLiteral("S (180\u00B0)"));
    // Code 56 is not offered; its text is shown and kept.
    QCOMPARE(app.findItem("weather_conditions")->property("displayText").toString(),
             QStringLiteral("Light freezing drizzle"));
    app.screenshot("trip_detail_weather_edit_light_1280x800");
    // The fields refuse what their kind cannot hold as it is typed: letters everywhere, a sign
    // but in the temperatures, a second point, a point in the humidity.
    QVERIFY(typeInto(app, "weather_pressure", "-1013x.5.2"));
    QCOMPARE(textOf(app, "weather_pressure"), QStringLiteral("1013.52"));
    QVERIFY(typeInto(app, "weather_humidity", "6.5%"));
    QCOMPARE(textOf(app, "weather_humidity"), QStringLiteral("65"));
    QVERIFY(typeInto(app, "weather_precipitation", "1a.2.3"));
    QCOMPARE(textOf(app, "weather_precipitation"), QStringLiteral("1.23"));
    QVERIFY(typeInto(app, "weather_wind", "-5x"));
    QCOMPARE(textOf(app, "weather_wind"), QStringLiteral("5"));
    QVERIFY(typeInto(app, "weather_high", "68.0"));
    QVERIFY(typeInto(app, "weather_low", "-5x"));
    QCOMPARE(textOf(app, "weather_low"), QStringLiteral("-5"));
    QVERIFY(typeInto(app, "weather_low", "50.0"));
    QVERIFY(app.click("weather_save"));
    QTRY_COMPARE(app.services().trips().trips().first().windDirectionDegrees, std::optional<double>(180));
    const FishingTrip saved = app.services().trips().getTripByDateFromState(DateTime::local(2025, 5, 10)).value();
    QVERIFY(qAbs(*saved.temperatureHighCelsius - 20.0) < 1e-9);
    QVERIFY(qAbs(*saved.temperatureLowCelsius - 10.0) < 1e-9);
    QCOMPARE(saved.weatherCode, std::optional<int>(56));
    QCOMPARE(saved.conditions, std::optional<QString>(QStringLiteral("Light freezing drizzle")));
    QCOMPARE(saved.pressureHpa, std::optional<double>(1013.52));
    QCOMPARE(saved.humidityPercent, std::optional<double>(65));
    QCOMPARE(saved.precipitationMm, std::optional<double>(1.23));
    QVERIFY(qAbs(*saved.windSpeedKmh - 5 * 1.60934) < 1e-9);
    QTRY_COMPARE(st->weatherSummary(), QString::fromUtf8("\U0001F326\uFE0F Light freezing drizzle \u00B7 50\u00B0F / 68\u00B0F"));
}

void TestTripDetail::venuePickerSetsAndClears()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    QVERIFY(openCard(app, "trip_card_2025-5-14"));
    TripDetailState *st = pageState(app);
    QCOMPARE(textOf(app, "trip_venue_title"), QStringLiteral("Secret Pond"));
    QCOMPARE(textOf(app, "trip_venue_subtitle_line"), QStringLiteral("Not in your venue library"));
    QVERIFY(shown(app, "trip_set_venue") && shown(app, "trip_detect_venue"));

    QVERIFY(app.click("trip_set_venue"));
    QObject *sheet = app.window()->findChild<QObject *>("venue_picker_sheet");
    QTRY_VERIFY(sheet->property("opened").toBool());
    app.settle(300);
    QVERIFY(shown(app, "venue_picker_none"));
    QCOMPARE(textOf(app, "venue_picker_suggestion"), QStringLiteral("Lough Derg"));
    QVERIFY(shown(app, "venue_picker_library_label"));
    app.screenshot("trip_detail_venue_picker_light_1280x800");
    // Filtering hides the suggestion and the label; "No venue" stays.
    QVERIFY(!shown(app, "venue_picker_filter_clear")); // nothing to clear
    app.findItem("venue_picker_filter")->setProperty("text", "zzz");
    QTRY_VERIFY(!shown(app, "venue_picker_suggestion"));
    QVERIFY(!shown(app, "venue_picker_library_label") && shown(app, "venue_picker_none"));
    // The filter's clear button empties it: the whole list again.
    QVERIFY(app.click("venue_picker_filter_clear"));
    QCOMPARE(textOf(app, "venue_picker_filter"), QString());
    QTRY_VERIFY(shown(app, "venue_picker_suggestion"));
    QVERIFY(!shown(app, "venue_picker_filter_clear"));
    app.findItem("venue_picker_filter")->setProperty("text", "zzz");
    QTRY_VERIFY(!shown(app, "venue_picker_suggestion"));
    app.findItem("venue_picker_filter")->setProperty("text", "DERG");
    QTRY_VERIFY(shown(app, "venue_picker_name_Lough Derg"));
    app.settle(100); // the list lays out again
    QVERIFY(app.click("venue_picker_name_Lough Derg"));
    QTRY_VERIFY(st->venueMatched());
    QCOMPARE(st->venueName(), QStringLiteral("Lough Derg"));
    QVERIFY(app.services().trips().getTripByDateFromState(DateTime::local(2025, 5, 14))->venueSetByHand);

    // The current venue again changes nothing; "No venue" clears it.
    LogCapture log;
    blockingWait(st->setVenueNameNow(QStringLiteral("Lough Derg")));
    QVERIFY(log.messages(LogLevel::Info, "TripProvider").isEmpty());
    blockingWait(st->setVenueNameNow(QString()));
    QTRY_COMPARE(st->venueBoxTitle(), QStringLiteral("No venue set"));
    QVERIFY(!app.services().trips().getTripByDateFromState(DateTime::local(2025, 5, 14))->venueName);

    // Venues leaving the library while the picker is closed, then a resize: the closed sheet's
    // rows must not be laid out after they are gone (this crashed), and it shows the new list.
    QTRY_VERIFY(!sheet->property("visible").toBool());
    blockingWait(app.services().venueList().deleteVenue(QStringLiteral("Lough Derg")));
    app.resize(400, 800); // narrower than the sheet
    app.settle(100);
    app.resize(1280, 800);
    QVERIFY(app.click("trip_set_venue"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    app.findItem("venue_picker_filter")->setProperty("text", "");
    QTRY_VERIFY(!shown(app, "venue_picker_name_Lough Derg"));
}

// A day between two library venues says why it has none; once one venue is gone and the day gets
// its trip, the journal sets the venue and says it came from the catches, until the user changes it.
void TestTripDetail::aVenueFoundFromTheCatchesSaysSo()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 400), qPrintable(app.errors()));
    Venue bay = derg();
    bay.id = QStringLiteral("bay");
    bay.name = QStringLiteral("Derg Bay");
    bay.latitude = 53.0;
    bay.longitude = -7.95; // 3 km from May 12's catch, as Lough Derg is
    bay.boundaryPoints.reset();
    blockingWait(app.services().venueList().upsertVenue(bay));
    QVERIFY(app.click("trips_no_venue"));
    QVERIFY(pageSettled(app));
    TripDetailState *st = pageState(app);
    QCOMPARE(st->title(), QStringLiteral("May 12, 2025"));
    QCOMPARE(textOf(app, "trip_venue_title"), QStringLiteral("No venue set"));
    QCOMPARE(textOf(app, "trip_venue_subtitle_line"), QStringLiteral("2 venues nearby"));
    QVERIFY(!shown(app, "trip_venue_matched_from"));
    app.screenshot("trip_detail_venue_reason_light_400x800");

    blockingWait(app.services().venueList().deleteVenue(bay.name));
    const DateTime may12 = DateTime::local(2025, 5, 12);
    blockingWait(app.services().trips().ensureTripForDate(may12, 53.0, -8.0));
    QTRY_COMPARE(textOf(app, "trip_venue_title"), QStringLiteral("Lough Derg"));
    QCOMPARE(textOf(app, "trip_venue_matched_from"), QStringLiteral("Matched from 1 catch"));
    app.screenshot("trip_detail_venue_matched_light_400x800");

    // Cleared by hand: no venue, no reason, and the journal leaves it so.
    blockingWait(st->setVenueNameNow(QString()));
    QTRY_COMPARE(textOf(app, "trip_venue_title"), QStringLiteral("No venue set"));
    QVERIFY(!shown(app, "trip_venue_subtitle_line") && !shown(app, "trip_venue_matched_from"));
    QVERIFY(app.services().trips().getTripByDateFromState(may12)->venueSetByHand);
    blockingWait(app.services().venueList().upsertVenue(bay));
    blockingWait(app.services().venueList().deleteVenue(bay.name));
    QTRY_VERIFY(!app.services().tripVenues().isBusy());
    QVERIFY(!app.services().trips().getTripByDateFromState(may12)->venueName);
}

// The catalogue's venues near the trip that the library lacks are offered, saved when tapped and
// chosen; a failed save is reported and leaves the row usable again.
void TestTripDetail::venuePickerDownloadsANearbyVenue()
{
    using json = nlohmann::ordered_json;
    auto package = [](const char *id, const char *name, const char *region) {
        return json{{"id", id}, {"name", name}, {"type", "river"}, {"region", region}, {"countryCode", "IE"},
                    {"latitude", 53.01}, {"longitude", -8.01}, {"fishSpecies", json::array()}, {"version", 3},
                    {"pois", json::array()}};
    };
    const json nearby = json::array({package("c1", "lough derg", "Clare"), package("c2", "River Suck", "Galway"),
                                     package("c3", "Camlin", "")});
    AppFixture app({.savedRoot = true, .signedIn = true});
    app.server.setHandler([nearby](const testsupport::RecordedRequest &r) {
        if (r.path == "/api/venues/nearby")
            return testsupport::CannedReply{200, QByteArray::fromStdString(nearby.dump())};
        return testsupport::CannedReply{404, "{}"};
    });
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    QVERIFY(openCard(app, "trip_card_2025-5-14"));
    TripDetailState *st = pageState(app);
    QVERIFY(app.click("trip_set_venue"));
    QObject *sheet = app.window()->findChild<QObject *>("venue_picker_sheet");
    QTRY_VERIFY(sheet->property("opened").toBool());

    // Only the names the library lacks (letter case aside), in found order, with type and region.
    QTRY_VERIFY(shown(app, "venue_picker_download_River Suck"));
    QVERIFY(shown(app, "venue_picker_download_label") && shown(app, "venue_picker_download_Camlin"));
    QVERIFY(!shown(app, "venue_picker_download_lough derg"));
    QCOMPARE(app.findItem("venue_picker_download_River Suck")->property("supportingText").toString(),
             QString::fromUtf8("River \u00B7 Galway"));
    QCOMPARE(app.findItem("venue_picker_download_Camlin")->property("supportingText").toString(), QStringLiteral("River"));
    QCOMPARE(textOf(app, "venue_picker_suggestion"), QStringLiteral("Lough Derg")); // still offered
    const auto asked = std::find_if(app.server.requests().cbegin(), app.server.requests().cend(),
                                    [](const auto &r) { return r.path == "/api/venues/nearby"; });
    QVERIFY(asked != app.server.requests().cend());
    QCOMPARE(asked->query.queryItemValue("radiusKm").toDouble(), 10.0);
    QCOMPARE(asked->query.queryItemValue("size").toInt(), 10);
    QCOMPARE(asked->query.queryItemValue("lat").toDouble(), 53.0);
    // A filter hides the catalogue section.
    app.findItem("venue_picker_filter")->setProperty("text", "suck");
    QTRY_VERIFY(!shown(app, "venue_picker_download_label"));
    QVERIFY(!shown(app, "venue_picker_download_River Suck"));
    app.findItem("venue_picker_filter")->setProperty("text", "");
    QTRY_VERIFY(shown(app, "venue_picker_download_River Suck"));
    app.settle(300);

    // A store that refuses the venue: the failure is said and the row can be tapped again.
    {
        SQLite::Database db((app.rootPath() + "/Lunkerlog/venue.db").toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON venues BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    }
    QVERIFY(app.click("venue_picker_download_River Suck"));
    QTRY_VERIFY(snackbarText(app).startsWith("Download failed: "));
    QVERIFY(snackbarText(app).contains("disk is full"));
    QCOMPARE(app.findItem("venue_picker_download_River Suck")->property("trailingBusy").toBool(), false);
    QVERIFY(sheet->property("opened").toBool());
    QVERIFY(!st->venueMatched());
    {
        SQLite::Database db((app.rootPath() + "/Lunkerlog/venue.db").toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TRIGGER refuse");
    }

    // Saved as a downloaded, shared venue and chosen for the trip.
    QVERIFY(app.click("venue_picker_download_River Suck"));
    QTRY_VERIFY(st->venueMatched());
    QCOMPARE(st->venueName(), QStringLiteral("River Suck"));
    QTRY_VERIFY(!sheet->property("opened").toBool());
    const QList<Venue> library = app.services().venueList().venues();
    const auto saved = std::find_if(library.cbegin(), library.cend(), [](const Venue &v) { return v.id == "c2"; });
    QVERIFY(saved != library.cend());
    QVERIFY(saved->isDownloaded);
    QCOMPARE(saved->visibility, VenueVisibility::shared);
}

void TestTripDetail::deletingACatchAndUndo()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 400), qPrintable(app.errors()));
    QVERIFY(openCard(app, "trip_card_2025-5-10"));
    TripDetailState *st = pageState(app);
    const QString second = st->catchIds().at(1);
    QVERIFY(shown(app, "edit_catch_" + second)); // each catch has its edit button
    // The catches are the last part of the details: scroll to the end.
    QQuickItem *details = app.findItem("trip_details");
    details->setProperty("contentY", std::max(0.0, details->property("contentHeight").toReal() - details->height()));
    app.settle(100);
    LogCapture log;
    QVERIFY(app.click("delete_catch_" + second));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300); // the dialog's entrance
    QCOMPARE(app.services().prompts().questionTitle(), QStringLiteral("Delete catch?"));
    QCOMPARE(app.services().prompts().questionText(), QStringLiteral("Delete \"Second\"? This cannot be undone."));
    QVERIFY(app.click("delete_catch_confirm"));
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Catch deleted"));
    QTRY_COMPARE(textOf(app, "trip_catch_count"), QStringLiteral("1 catch"));
    QCOMPARE(log.messages(LogLevel::Info, "TripDetailPage"), QStringList({"Deleted catch " + second}));
    // One catch and the venue's outline left to fit.
    QCOMPARE(st->mapView().value("fit").toList().size(), 4);

    QVERIFY(app.click("snackbar_action"));
    QTRY_COMPARE(textOf(app, "trip_catch_count"), QStringLiteral("2 catches"));
    QVERIFY(st->catchIds().contains(second));
    QCOMPARE(log.messages(LogLevel::Info, "TripDetailPage").last(), "Undid catch deletion " + second);
}

void TestTripDetail::deletingAPlaceholderDayAndUndo()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(start(app, 1280), qPrintable(app.errors()));
    QVERIFY(openCard(app, "trip_card_2025-5-12"));
    LogCapture log;
    QVERIFY(app.click("delete_trip_button"));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300); // the dialog's entrance
    QCOMPARE(app.services().prompts().questionTitle(), QStringLiteral("Delete trip?"));
    QVERIFY(app.click("delete_trip_cancel"));
    QTRY_VERIFY(!app.services().prompts().asking());
    QCOMPARE(app.services().catches().catches().size(), 4);

    QVERIFY(app.click("delete_trip_button"));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300); // the dialog's entrance
    QVERIFY(app.click("delete_trip_confirm"));
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Trip and 1 catch deleted"));
    QTRY_VERIFY(!pageState(app));
    QCOMPARE(app.services().catches().catches().size(), 3);
    QCOMPARE(app.services().trips().trips().size(), 2); // the stored trips were not touched
    QCOMPARE(log.messages(LogLevel::Info, "TripDetailPage"), QStringList({"Deleted trip  and 1 catches"}));

    QVERIFY(app.click("snackbar_action"));
    QTRY_COMPARE(app.services().catches().catches().size(), 4);
    QCOMPARE(app.services().trips().trips().size(), 2);
    QTRY_VERIFY(log.messages(LogLevel::Info, "TripDetailPage").contains("Undid trip deletion"));
}

QTEST_MAIN(TestTripDetail)
#include "test_trip_detail.moc"
