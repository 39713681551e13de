/*
 * Checks the registry that maps country codes to map position, zoom, regions and species. A
 * registry answers from built-in data for Ireland until load() reads the packaged data or
 * loadFromString() parses a JSON array, and either way a code without an entry gets a generic
 * configuration instead of an error. Tests that need a registry build their own, so no loaded data
 * passes from one to another. Input that can't be used must raise CountryDataError and leave the
 * built-in data in place.
 */
#include <QtTest>

#include "constants/country_config_registry.h"
#include "utils/coro.h"

#include <nlohmann/json.hpp>

class TestCountryConfigRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInDataBeforeLoading();
    void packagedDataLoads();
    void laterDuplicateReplacesInPlace();
    void countryListSortedByCodeUnits();
    void configFromJson();
    // Qt Test pairs this slot with malformedData() by the _data suffix and runs that test once for
    // each row added here, so the two names must change together.
    void malformedData_data();
    void malformedData();
};

void TestCountryConfigRegistry::builtInDataBeforeLoading()
{
    CountryConfigRegistry registry;
    QVERIFY(!registry.isLoaded());
    QCOMPARE(registry.allCountries(), (QList<CountryListEntry>{{"IE", "Ireland"}}));
    QCOMPARE(registry.countryConfigs().codes(), QStringList{"IE"});

    const CountryConfig ireland = registry.configForCountry("IE");
    QCOMPARE(ireland.name, QStringLiteral("Ireland"));
    QCOMPARE(ireland.lat, 53.5);
    QCOMPARE(ireland.lng, -7.5);
    QCOMPARE(ireland.zoom, 7.0);
    QCOMPARE(ireland.regionLabel, QStringLiteral("County"));
    QCOMPARE(ireland.regions.size(), 32);
    QCOMPARE(ireland.regions.first(), QStringLiteral("Antrim"));
    QCOMPARE(ireland.regions.last(), QStringLiteral("Wicklow"));
    QCOMPARE(ireland.species.size(), 24);
    QCOMPARE(ireland.species.at(21), QStringLiteral("Sonaghan Trout"));

    // FR has no built-in entry. The lookup hands back the generic configuration, with a wide zoom
    // of 2, no regions and a common species list.
    const CountryConfig france = registry.configForCountry("FR");
    QCOMPARE(france.name, QStringLiteral("Other"));
    QCOMPARE(france.zoom, 2.0);
    QCOMPARE(france.lat, 30.0);
    QCOMPARE(france.lng, 0.0);
    QCOMPARE(france.regionLabel, QStringLiteral("Region"));
    QVERIFY(france.regions.isEmpty());
    QCOMPARE(registry.speciesForCountry("FR"),
             (QStringList{"Bass", "Bream", "Brown Trout", "Carp", "Catfish", "Cod", "Eel", "Mackerel", "Perch",
                          "Pike", "Rainbow Trout", "Roach", "Salmon", "Sea Trout", "Tench", "Zander"}));
}

void TestCountryConfigRegistry::packagedDataLoads()
{
    CountryConfigRegistry registry;
    // load() is asynchronous, so the test waits for it to finish before looking at any result.
    blockingWait(registry.load());
    QVERIFY(registry.isLoaded());
    const CountryConfigMap &configs = registry.countryConfigs();
    // A lower bound lets the packaged data grow without breaking the test; the message prints the
    // actual size on failure.
    QVERIFY2(configs.size() >= 30, qPrintable(QString::number(configs.size())));
    QCOMPARE(configs.codes().first(), QStringLiteral("IE"));
    for (const char *code : {"GB", "US", "CA", "AU", "NZ", "NO", "SE", "FI", "DK", "DE", "FR", "NL", "ES", "IT"})
        QVERIFY2(configs.contains(code), code);

    // The packaged Ireland agrees with the built-in one.
    QCOMPARE(registry.configForCountry("IE"), *CountryConfigRegistry::fallbackConfigs().find("IE"));

    for (const auto &[code, config] : configs) {
        QVERIFY2(!config.regions.isEmpty() && !config.species.isEmpty(), qPrintable(code));
        QVERIFY2(config.lat >= -90 && config.lat <= 90 && config.lng >= -180 && config.lng <= 180, qPrintable(code));
        QVERIFY2(config.zoom >= 2 && config.zoom <= 12, qPrintable(code));
        // A set drops repeats, so equal sizes mean that no region is listed twice for this
        // country.
        QCOMPARE(QSet<QString>(config.regions.begin(), config.regions.end()).size(), config.regions.size());
    }
    const CountryConfig us = registry.configForCountry("US");
    QCOMPARE(us.regionLabel, QStringLiteral("State"));
    QCOMPARE(us.regions.size(), 51); // the states and the District of Columbia
    QVERIFY(us.species.contains("Largemouth Bass"));

    // Each code appears once in the list: configured countries plus the 32 without configuration.
    const auto &countries = registry.allCountries();
    QCOMPARE(countries.size(), configs.size() + 32);
    QSet<QString> codes;
    for (const auto &entry : countries)
        codes.insert(entry.first);
    QCOMPARE(codes.size(), countries.size());
    QCOMPARE(registry.configForCountry("PL").name, QStringLiteral("Other"));

    // A second load keeps what the first one read.
    blockingWait(registry.load());
    QCOMPARE(registry.countryConfigs().size(), configs.size());
}

void TestCountryConfigRegistry::laterDuplicateReplacesInPlace()
{
    CountryConfigRegistry registry;
    // The second IE entry replaces the first as a whole but keeps its position, so the order is
    // IE, GB and not GB, IE. Its null species and the missing regions of GB both read as empty
    // lists.
    registry.loadFromString(R"([
        {"code": "IE", "name": "Ireland", "lat": 53, "lng": -8, "zoom": 7, "regionLabel": "County"},
        {"code": "GB", "name": "United Kingdom", "lat": 54.5, "lng": -3, "zoom": 5.5, "regionLabel": "Region"},
        {"code": "IE", "name": "Éire", "lat": 53.4, "lng": -7.9, "zoom": 6, "regionLabel": "Contae",
         "regions": ["Cork"], "species": null}
    ])");
    QCOMPARE(registry.countryConfigs().codes(), (QStringList{"IE", "GB"}));
    const CountryConfig ie = registry.configForCountry("IE");
    QCOMPARE(ie.name, QStringLiteral("Éire"));
    QCOMPARE(ie.lat, 53.4);
    QCOMPARE(ie.zoom, 6.0);
    QCOMPARE(ie.regions, QStringList{"Cork"});
    QVERIFY(ie.species.isEmpty());
    QVERIFY(registry.configForCountry("GB").regions.isEmpty());
}

void TestCountryConfigRegistry::countryListSortedByCodeUnits()
{
    CountryConfigRegistry registry;
    // By UTF-16 code unit, Z is 0x5A, a is 0x61 and Å is 0xC5, which gives the order Zed, aardvark
    // land, Åland. A sort that ignored case or followed a locale would put aardvark land near the
    // front.
    registry.loadFromString(R"([
        {"code": "XA", "name": "aardvark land", "lat": 0, "lng": 0, "zoom": 3, "regionLabel": "Region"},
        {"code": "XB", "name": "Zed", "lat": 0, "lng": 0, "zoom": 3, "regionLabel": "Region"},
        {"code": "XC", "name": "Åland", "lat": 0, "lng": 0, "zoom": 3, "regionLabel": "Region"}
    ])");
    const auto &countries = registry.allCountries();
    // The 3 loaded countries plus the 32 without configuration make 35. The built-in Ireland is
    // gone, because loaded data replaces it instead of adding to it.
    QCOMPARE(countries.size(), 35);
    QStringList names;
    for (const auto &entry : countries)
        names.append(entry.second);
    QCOMPARE(names.first(), QStringLiteral("Austria"));
    QVERIFY(names.indexOf("South Africa") + 1 == names.indexOf("South Korea"));
    // Every capitalised name sorts before a small letter, and that before a non-ASCII letter.
    QCOMPARE(names.at(names.size() - 3), QStringLiteral("Zed"));
    QCOMPARE(names.at(names.size() - 2), QStringLiteral("aardvark land"));
    QCOMPARE(names.last(), QStringLiteral("Åland"));
    // QString's < compares code units as well. Testing for "not less" lets two equal names stand
    // side by side.
    for (qsizetype i = 1; i < names.size(); ++i)
        QVERIFY2(!(names[i] < names[i - 1]), qPrintable(names[i]));
}

void TestCountryConfigRegistry::configFromJson()
{
    // The object carries no code and still parses, since the code is the key under which a
    // registry files the configuration, not a part of it.
    const auto config = CountryConfig::fromJson(nlohmann::json::parse(
        R"({"name": "Norway", "lat": 64, "lng": 12, "zoom": 4, "regionLabel": "County", "regions": ["Oslo", "Agder"]})"));
    QCOMPARE(config.lat, 64.0); // integers are taken as reals
    QCOMPARE(config.regions, (QStringList{"Oslo", "Agder"})); // order kept
    QVERIFY(config.species.isEmpty());
}

void TestCountryConfigRegistry::malformedData_data()
{
    // The column name must match the variable name in QFETCH, which looks the value up by it.
    QTest::addColumn<QString>("json");
    QTest::newRow("not json") << "[{";
    QTest::newRow("object, not array") << R"({"code": "IE"})";
    QTest::newRow("array of texts") << R"(["IE"])";
    QTest::newRow("missing code") << R"([{"name": "X", "lat": 1, "lng": 1, "zoom": 1, "regionLabel": "R"}])";
    QTest::newRow("lat as text") << R"([{"code": "X", "name": "X", "lat": "1", "lng": 1, "zoom": 1, "regionLabel": "R"}])";
    QTest::newRow("missing zoom") << R"([{"code": "X", "name": "X", "lat": 1, "lng": 1, "regionLabel": "R"}])";
    QTest::newRow("name as number") << R"([{"code": "X", "name": 5, "lat": 1, "lng": 1, "zoom": 1, "regionLabel": "R"}])";
    // The elements of an optional list are checked too: leaving regions out is allowed, but a
    // number inside it is an error.
    QTest::newRow("regions of numbers")
        << R"([{"code": "X", "name": "X", "lat": 1, "lng": 1, "zoom": 1, "regionLabel": "R", "regions": [1]}])";
}

void TestCountryConfigRegistry::malformedData()
{
    QFETCH(QString, json);
    CountryConfigRegistry registry;
    // Syntax errors, wrong shapes, missing fields and wrong types all surface as the same
    // exception type, so a caller needs just one handler.
    QVERIFY_THROWS_EXCEPTION(CountryDataError, registry.loadFromString(json));
    // Nothing half-loaded: the built-in data still answers.
    QVERIFY(!registry.isLoaded());
    QCOMPARE(registry.allCountries().size(), 1);
}

// Supplies a main() that runs the slots under a QCoreApplication, without a display. The moc
// output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCountryConfigRegistry)
#include "test_country_config_registry.moc"
