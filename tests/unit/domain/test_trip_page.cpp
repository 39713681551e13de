// One fishing day's page: weather summary, chips and edit form, the map's first view and the venue
// picker's lists.
#include <QtTest>

#include "domain/trip_page.h"
#include "domain/trip_weather.h"

namespace {
// The default position 53, -8 is what the map test expects as the centre once a day has several
// points.
FishingTrip trip(double lat = 53, double lng = -8)
{
    FishingTrip t;
    t.id = QStringLiteral("t1");
    t.date = DateTime::local(2024, 5, 18);
    t.latitude = lat;
    t.longitude = lng;
    return t;
}

Catch fishAt(double lat, double lng)
{
    Catch c;
    c.title = QStringLiteral("Pike");
    c.latitude = lat;
    c.longitude = lng;
    return c;
}

// The name is also the id. The venue's own position, 53.5, -8.5, never turns up in the expected
// map points, since only its outline can add any.
Venue venueWith(const QString &name, VenueType type, BoundaryPoints outline)
{
    Venue v;
    v.id = name;
    v.name = name;
    v.type = type;
    v.latitude = 53.5;
    v.longitude = -8.5;
    v.boundaryPoints = std::move(outline);
    return v;
}
} // namespace

// Lets QTest store a FishingTrip in a data column and fetch it back. It has to stand outside the
// unnamed namespace, before the type is used in a column.
Q_DECLARE_METATYPE(FishingTrip)

class TestTripPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryAndChips_data();
    void summaryAndChips();
    void editFormRoundTrips();
    void mapPointsAndView();
    void pickerLists();
};

void TestTripPage::summaryAndChips_data()
{
    QTest::addColumn<FishingTrip>("trip");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("chips");
    // The summary takes the icon, the conditions and both temperatures. Wind and humidity appear
    // only among the chips, which are compared by icon and order.
    FishingTrip overcast = trip();
    overcast.weatherCode = 3;
    overcast.conditions = QStringLiteral("Overcast");
    overcast.temperatureLowCelsius = 8;
    overcast.temperatureHighCelsius = 17;
    overcast.windSpeedKmh = 12;
    overcast.windDirectionDegrees = 200;
    overcast.humidityPercent = 81.6;
    QTest::newRow("full") << overcast << QStringLiteral("\u2601\uFE0F Overcast \u00B7 8\u00B0C / 17\u00B0C")
                          << QStringList{"cloud", "thermostat", "air", "water_drop"};
    // A high without a low gives neither text nor a chip, yet hasWeatherSummary() is true for this
    // trip, because a high or conditions is enough for it.
    FishingTrip highOnly = trip();
    highOnly.temperatureHighCelsius = 20;
    QTest::newRow("only a high") << highOnly << QString() << QStringList{};
    FishingTrip conditionsOnly = trip();
    conditionsOnly.conditions = QStringLiteral("Windy");
    QTest::newRow("conditions without a code") << conditionsOnly << QStringLiteral("Windy") << QStringList{"cloud"};
    QTest::newRow("nothing") << trip() << QString() << QStringList{};
    // A wind speed with no conditions or temperatures gives no chip either, although the full trip
    // above does show "air".
    FishingTrip windOnly = trip();
    windOnly.windSpeedKmh = 20;
    QTest::newRow("wind alone is no summary") << windOnly << QString() << QStringList{};
}

void TestTripPage::summaryAndChips()
{
    // From here on the fetched value hides the helper function trip() in this slot.
    QFETCH(FishingTrip, trip);
    QFETCH(QString, summary);
    QFETCH(QStringList, chips);
    QCOMPARE(weatherSummaryText(trip, UnitSystem::metric), summary);
    QStringList icons;
    for (const WeatherChip &chip : weatherDetailChips(trip, UnitSystem::metric))
        icons << chip.icon;
    QCOMPARE(icons, chips);
    QCOMPARE(hasWeatherSummary(trip), trip.temperatureHighCelsius || trip.conditions);
}

void TestTripPage::editFormRoundTrips()
{
    // The low temperature and the humidity stay unset, so the test also covers empty fields.
    // 16.0934 km/h is 10 mph.
    FishingTrip t = trip();
    t.temperatureHighCelsius = 20;
    t.windDirectionDegrees = 200;
    t.weatherCode = 56;
    t.conditions = QStringLiteral("Light freezing drizzle");
    t.windSpeedKmh = 16.0934;
    t.pressureHpa = 1013.4;

    // Imperial: 20 °C shows as 68.0 and is stored as 20 again; 200° shows and saves as S (180°).
    WeatherForm form = weatherFormOf(t, UnitSystem::imperial);
    QCOMPARE(form.high, QStringLiteral("68.0"));
    QCOMPARE(form.low, QString());
    QCOMPARE(form.windSpeed, QStringLiteral("10.0"));
    // The form shows whole hectopascals, so saving turns 1013.4 into 1013 even if the field was
    // not touched.
    QCOMPARE(form.pressure, QStringLiteral("1013"));
    QCOMPARE(form.windDirectionDegrees, std::optional<int>(180));
    WeatherInput saved = weatherInputFromForm(form, UnitSystem::imperial);
    // The value went from Celsius to Fahrenheit text and back, so it is compared with a tolerance
    // and not exactly.
    QVERIFY(qAbs(*saved.temperatureHighCelsius - 20.0) < 1e-9);
    // An empty field is read back as absent, not as 0 degrees.
    QVERIFY(!saved.temperatureLowCelsius);
    QCOMPARE(saved.windDirectionDegrees, std::optional<double>(180));
    QVERIFY(qAbs(*saved.windSpeedKmh - 16.0934) < 1e-9);
    // Code 56 is not offered but kept, with its text.
    QVERIFY(!weatherSheetCodes().contains(56));
    QCOMPARE(weatherSheetCodes().size(), 26);
    QCOMPARE(saved.weatherCode, std::optional<int>(56));
    QCOMPARE(saved.conditions, std::optional<QString>(QStringLiteral("Light freezing drizzle")));

    form.high = QStringLiteral("50");
    // Conditions go with the code: once the code is cleared, the saved text is gone too.
    form.weatherCode.reset();
    form.humidity = QStringLiteral("abc");
    // 50 °F is (50 - 32) * 5 / 9 = 10 °C. "abc" is no number and leaves the humidity absent.
    saved = weatherInputFromForm(form, UnitSystem::imperial);
    QVERIFY(qAbs(*saved.temperatureHighCelsius - 10.0) < 1e-9);
    QVERIFY(!saved.weatherCode && !saved.conditions && !saved.humidityPercent);

    // Saving replaces all nine fields: what the input lacks is cleared.
    const FishingTrip replaced = withWeather(t, saved);
    QVERIFY(!replaced.weatherCode && !replaced.conditions);
    QCOMPARE(replaced.pressureHpa, std::optional<double>(1013));
    QCOMPARE(replaced.id, t.id);
}

void TestTripPage::mapPointsAndView()
{
    TripWithCatches day{trip(), {fishAt(53.1, -8.1)}};
    QList<GeoPosition> points = tripMapPoints(day, std::nullopt);
    // A single point becomes the centre at zoom 14 with nothing to fit. The trip's own position is
    // not used, as the catch has one.
    QCOMPARE(tripMapView(day.trip, points), (TripMapView{{53.1, -8.1}, 14, {}}));

    day.catches.append(fishAt(54.0, -9.5));
    points = tripMapPoints(day, std::nullopt);
    // With two points the view carries them in fit, while centre and zoom hold the trip's position
    // and 12.
    const TripMapView fitted = tripMapView(day.trip, points);
    QCOMPARE(fitted.centre, (GeoPosition{53, -8}));
    QCOMPARE(fitted.zoom, 12.0);
    QCOMPARE(fitted.fit, points);

    // A two-point outline is neither drawn nor fitted; a three-point one is both.
    const Venue line = venueWith("Shannon", VenueType::river, {{53.2, -8.2}, {53.3, -8.3}});
    QVERIFY(!hasDrawableBoundary(line));
    // The 2 are the day's catches alone. With the three-point outline below it is 2 + 3 = 5.
    QCOMPARE(tripMapPoints(day, line).size(), 2);
    const Venue river = venueWith("Shannon", VenueType::river, {{53.2, -8.2}, {53.3, -8.3}, {53.4, -8.4}});
    QVERIFY(hasDrawableBoundary(river));
    QCOMPARE(tripMapPoints(day, river).size(), 5);

    // No catches and no outline: the trip's own position.
    const TripWithCatches empty{trip(52, -7), {}};
    QCOMPARE(tripMapPoints(empty, line), QList<GeoPosition>({{52, -7}}));

    // The venue is matched by its exact name.
    FishingTrip named = trip();
    named.venueName = QStringLiteral("shannon");
    QVERIFY(!tripVenue(named, {river}));
    named.venueName = QStringLiteral("Shannon");
    // Both venues have the same name and the first in the list is returned, recognised by its two
    // outline points.
    QCOMPARE(tripVenue(named, {line, river})->boundaryPoints->size(), 2);
}

void TestTripPage::pickerLists()
{
    const QStringList names{"Grand Canal", "Lough Derg", "Lough Ree"};
    // The search text may stand in any letter case, and matches keep the order of the list. An
    // empty search text returns all names.
    QCOMPARE(filterVenueNames(names, QStringLiteral("LOUGH")), QStringList({"Lough Derg", "Lough Ree"}));
    QCOMPARE(filterVenueNames(names, QString()), names);
    QVERIFY(filterVenueNames(names, QStringLiteral("x")).isEmpty());

    auto package = [](const QString &name) {
        VenuePackage p;
        p.venue.id = name;
        p.venue.name = name;
        return p;
    };
    // "lough derg" is left out because "Lough Derg" is already in the names. Letter case is
    // ignored here, unlike in tripVenue(), and the remaining packages keep their order.
    const QList<VenuePackage> found =
        downloadableVenues({package("lough derg"), package("Lough Key"), package("Inny")}, names);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].venue.name, QStringLiteral("Lough Key"));
    QCOMPARE(found[1].venue.name, QStringLiteral("Inny"));
}

QTEST_GUILESS_MAIN(TestTripPage)
#include "test_trip_page.moc"
