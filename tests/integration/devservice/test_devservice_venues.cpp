// The stand-in's venue catalogue: search with paging and filters, nearby, popular, single venue
// and the update check.

#include "devservice_fixture.h"

#include <QtTest>

#include <GeographicLib/Geodesic.hpp>

#include <set>

using namespace devtest;

// Checks the venue endpoints against the seeded catalogue, with one service started in
// initTestCase and shared until cleanupTestCase. The tests only read from it, so their order does
// not matter. Expected results come partly from well-known venue names and partly from the
// service's own full listing: nearby results, for example, are recomputed from that listing with
// an independent geodesic calculation. Tests that need a venue's id or version look it up by name
// first, so no generated id is written into the code.
class TestDevServiceVenues : public QObject {
    Q_OBJECT

    std::unique_ptr<Service> m_service;

    // Valid only between initTestCase and cleanupTestCase; outside them the pointer is null.
    Service &service() { return *m_service; }

    // Keeps the order and any duplicates, so callers can count how often a name occurs. A venue
    // without a string name throws.
    std::vector<std::string> names(const Json &venues)
    {
        std::vector<std::string> out;
        for (const Json &v : venues)
            out.push_back(v["name"].get<std::string>());
        return out;
    }

    // Searches by text, then picks the exact name, because the search also matches parts of names
    // and other fields. Only the first five hits are looked at, so a name whose text matches many
    // venues may not be found. A miss gives JSON null, which callers must not index for an id.
    Json findByName(const std::string &name)
    {
        // Percent-encoding keeps blanks and non-ASCII letters in a name from breaking the query
        // string.
        const Json page = service().get("/api/venues?page=0&size=5&q=" + QUrl::toPercentEncoding(QString::fromStdString(name))).json();
        for (const Json &v : page["content"])
            if (v["name"] == name)
                return v;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<Service>();
        QVERIFY(m_service->port() != 0);
    }

    void cleanupTestCase() { m_service.reset(); }

    void catalogueIsSeeded()
    {
        const Json all = service().get("/api/venues?page=0&size=100").json();
        QVERIFY(all["totalElements"].get<int>() >= 80);
        int outlined = 0;
        std::set<std::string> ids;
        for (const Json &v : all["content"]) {
            ids.insert(v["id"].get<std::string>());
            QVERIFY(v["latitude"].is_number() && v["longitude"].is_number());
            QCOMPARE(v["countryCode"].get<std::string>().size(), 2u);
            QVERIFY(std::set<std::string>({"lake", "river", "reservoir", "canal", "estuary"}).count(v["type"]));
            QVERIFY(v["pois"].is_array());
            QVERIFY(v["version"].is_number_integer());
            // An outline is optional for a single venue; one with fewer than six entries is not
            // counted. The catalogue as a whole must still hold at least 20.
            if (v["boundaryPoints"].is_array() && v["boundaryPoints"].size() >= 6)
                ++outlined;
        }
        // The set drops duplicates, so equal sizes mean that no id occurs twice.
        QCOMPARE(ids.size(), all["content"].size());
        QVERIFY(outlined >= 20);
        const Json corrib = findByName("Lough Corrib");
        QVERIFY(corrib.is_object());
        QCOMPARE(corrib["countryCode"], "IE");
        // The tolerance of 0.2 degrees accepts any reasonable centre point for a large lake.
        QVERIFY(std::abs(corrib["latitude"].get<double>() - 53.4) < 0.2);
    }

    void searchPages()
    {
        const Json first = service().get("/api/venues?page=0&size=7&countryCode=IE").json();
        const int total = first["totalElements"].get<int>();
        // More than 14 hits at 7 per page guarantees at least three pages, so there is a page that
        // is neither first nor last.
        QVERIFY(total > 14);
        // Integer division rounded up: 15 hits give 21 / 7 = 3 pages, and 21 hits give 27 / 7 = 3
        // as well.
        QCOMPARE(first["totalPages"].get<int>(), (total + 6) / 7);
        QCOMPARE(first["content"].size(), 7u);

        std::set<std::string> seen;
        int count = 0;
        for (int page = 0; page < first["totalPages"].get<int>(); ++page) {
            const Json p = service().get(QStringLiteral("/api/venues?page=%1&size=7&countryCode=IE").arg(page)).json();
            for (const Json &v : p["content"]) {
                QCOMPARE(v["countryCode"], "IE");
                seen.insert(v["id"].get<std::string>());
                ++count;
            }
        }
        // The count catches missing or extra entries; the set below catches one venue shown twice
        // in place of another.
        QCOMPARE(count, total);
        QCOMPARE(int(seen.size()), total); // no venue on two pages
        // Pages are numbered from 0, so totalPages is the first index past the end. It is answered
        // with an empty page and the true total, not with an error.
        const Json beyond = service().get(QStringLiteral("/api/venues?page=%1&size=7&countryCode=IE")
                                              .arg(first["totalPages"].get<int>())).json();
        QVERIFY(beyond["content"].empty());
        QCOMPARE(beyond["totalElements"].get<int>(), total);
    }

    // Each row pairs a venue that must match with one that the filter under test has to remove, so
    // a filter that is ignored fails as clearly as one that is too strict.
    void searchFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");   // a venue that must be found
        QTest::addColumn<QString>("excluded");   // a venue that must not
        QTest::newRow("q ignores case") << "q=CORRIB" << "Lough Corrib" << "Lough Mask";
        QTest::newRow("q over region") << "q=mayo" << "Lough Mask" << "Lough Corrib";
        // In form encoding a plus sign stands for a blank, so this must search for "lough mask"
        // and not for a literal plus.
        QTest::newRow("q with blank, form encoded") << "q=lough+mask" << "Lough Mask" << "Lough Conn";
        QTest::newRow("type") << "type=river&countryCode=IE" << "River Moy" << "Lough Corrib";
        QTest::newRow("region ignores case") << "region=GALWAY" << "Lough Inagh" << "Lough Mask";
        // A parameter that is present but empty must behave as if absent. River Moy is removed by
        // q here, not by region.
        QTest::newRow("empty region filters nothing") << "region=&q=lough" << "Lough Corrib" << "River Moy";
        QTest::newRow("country") << "countryCode=GB&q=lough" << "Lough Neagh" << "Lough Corrib";
        QTest::newRow("all together") << "q=lough&type=lake&region=Mayo&countryCode=IE" << "Lough Conn" << "River Moy";
        // %C5%8D is the UTF-8 encoding of the letter ō.
        QTest::newRow("non-ASCII text") << "q=taup%C5%8D" << "Lake Taupō" << "Lake Rotorua";
    }

    void searchFilters()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QFETCH(QString, excluded);
        // The catalogue is public: a meaningless bearer token must not turn the answer into a 401.
        const Answer answer = service().get("/api/venues?page=0&size=100&" + query,
                                            {{"Authorization", "Bearer whatever"}});
        QCOMPARE(answer.status, 200);
        const auto found = names(answer.json()["content"]);
        QVERIFY2(std::count(found.begin(), found.end(), expected.toStdString()) == 1, qPrintable(query));
        QVERIFY2(std::count(found.begin(), found.end(), excluded.toStdString()) == 0, qPrintable(query));
        // Holds only while all matches fit on one page of 100. A catalogue that grows past that
        // needs paging here.
        QCOMPARE(answer.json()["totalElements"].get<size_t>(), found.size());
    }

    void badQueries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown type") << "/api/venues?type=pond";
        // Unlike q and region, type is matched with case, and an unknown value is an error, not an
        // empty result.
        QTest::newRow("type in capitals") << "/api/venues?type=Lake";
        QTest::newRow("size 0") << "/api/venues?size=0";
        QTest::newRow("negative page") << "/api/venues?page=-1";
        QTest::newRow("page not a number") << "/api/venues?page=two";
        QTest::newRow("nearby without lat") << "/api/venues/nearby?lng=-9";
        QTest::newRow("nearby negative radius") << "/api/venues/nearby?lat=53&lng=-9&radiusKm=-1";
        QTest::newRow("nearby lat out of range") << "/api/venues/nearby?lat=-91&lng=-9";
        QTest::newRow("popular limit 0") << "/api/venues/popular?countryCode=IE&limit=0";
    }

    void badQueries()
    {
        QFETCH(QString, path);
        const Answer answer = service().get(path);
        QCOMPARE(answer.status, 400);
        QVERIFY(answer.json()["message"].is_string());
    }

    void nearbyIsWithinRadiusNearestFirst()
    {
        const double lat = 53.5, lng = -9.3;
        const Answer answer = service().get("/api/venues/nearby?lat=53.5&lng=-9.3&radiusKm=60.0&size=10");
        QCOMPARE(answer.status, 200);
        const Json venues = answer.json();
        QVERIFY(venues.size() >= 4);
        // Starts below any possible distance, so the first venue passes even at 0 km.
        double previous = -1;
        for (const Json &v : venues) {
            double metres = 0;
            // Inverse() writes the distance along the WGS84 ellipsoid in metres into its last
            // argument, while the query's radius is in kilometres.
            GeographicLib::Geodesic::WGS84().Inverse(lat, lng, v["latitude"].get<double>(), v["longitude"].get<double>(), metres);
            QVERIFY(metres <= 60000.0);
            QVERIFY(metres / 1000.0 >= previous);
            previous = metres / 1000.0;
            QVERIFY(v["pois"].is_array());
        }
        QCOMPARE(venues[0]["name"], "Lough Corrib");
        // Every catalogue venue within the radius is listed when size allows.
        const Json all = service().get("/api/venues?page=0&size=100").json();
        size_t inside = 0;
        for (const Json &v : all["content"]) {
            double metres = 0;
            GeographicLib::Geodesic::WGS84().Inverse(lat, lng, v["latitude"].get<double>(), v["longitude"].get<double>(), metres);
            // The comparison adds 1 for a venue inside the radius and 0 for one outside.
            inside += metres <= 60000.0;
        }
        // With 7 venues inside, all 7 must be listed; with 14, the requested size cuts the list to
        // 10.
        QCOMPARE(venues.size(), std::min<size_t>(inside, 10));

        // Defaults: 1 km and 5 venues. Nothing lies within 1 km of this point in the Atlantic.
        QVERIFY(service().get("/api/venues/nearby?lat=53.0&lng=-12.0").json().empty());
        // The radius is wide enough to hold more than five venues, so the size of 5 can only come
        // from the default.
        QCOMPARE(service().get("/api/venues/nearby?lat=53.5&lng=-8.0&radiusKm=500.0").json().size(), 5u);
    }

    void popularIsRankedPerCountry()
    {
        const Answer answer = service().get("/api/venues/popular?countryCode=IE&limit=50");
        QCOMPARE(answer.status, 200);
        const Json venues = answer.json();
        QVERIFY(venues.size() >= 20);
        QVERIFY(venues.size() <= 50);
        // The largest value lets the first ranking pass. From there rankings may fall or stay
        // equal, but never rise.
        qint64 previous = std::numeric_limits<qint64>::max();
        for (const Json &v : venues) {
            QCOMPARE(v["countryCode"], "IE");
            QVERIFY(v["ranking"].get<qint64>() <= previous);
            previous = v["ranking"].get<qint64>();
            // The popular list leaves the key out altogether, whereas search and nearby send an
            // array.
            QVERIFY(!v.contains("pois"));
            QVERIFY(v["version"].is_number_integer());
        }
        QCOMPARE(venues[0]["name"], "Lough Corrib");
        // The country code is accepted in lower case, and a code without venues gives an empty
        // list, not an error.
        QCOMPARE(service().get("/api/venues/popular?countryCode=ie&limit=3").json().size(), 3u);
        QVERIFY(service().get("/api/venues/popular?countryCode=XX&limit=50").json().empty());
    }

    void singleVenue()
    {
        const Json corrib = findByName("Lough Corrib");
        const Answer answer = service().get("/api/venues/" + QString::fromStdString(corrib["id"].get<std::string>()),
                                            {{"Authorization", "Bearer not-checked-here"}});
        QCOMPARE(answer.status, 200);
        const Json v = answer.json();
        QCOMPARE(v["name"], "Lough Corrib");
        QVERIFY(!v["pois"].empty());
        for (const Json &p : v["pois"]) {
            QVERIFY(p["type"].is_string());
            QVERIFY(p["tags"].is_array());
            QVERIFY(p["latitude"].is_number());
        }
        // A well-formed id that is not in the catalogue, so the 404 comes from the lookup. The
        // last request checks that an extra path segment is not taken as part of an id.
        const Answer missing = service().get("/api/venues/00000000-0000-4000-8000-000000000000");
        QCOMPARE(missing.status, 404);
        QVERIFY(missing.json()["message"].is_string());
        QCOMPARE(service().get("/api/venues/a/b").status, 404);
    }

    void checkUpdatesListsNewerVersions()
    {
        const Json corrib = findByName("Lough Corrib");
        const Json moy = findByName("River Moy");
        const Json mask = findByName("Lough Mask");
        const qint64 corribVersion = corrib["version"].get<qint64>();
        // The body below sends this version minus one, which therefore stays at 1 or more.
        QVERIFY(corribVersion >= 2);
        // One entry per case. If the catalogue holds Lough Corrib at version 3, the client reports
        // 2 and gets the id back. River Moy is reported at the current version and Lough Mask five
        // ahead, so neither is listed, and an unknown id is skipped without an error.
        const Json body = Json::array({{{"id", corrib["id"]}, {"version", corribVersion - 1}},
                                       {{"id", moy["id"]}, {"version", moy["version"]}},
                                       {{"id", mask["id"]}, {"version", mask["version"].get<qint64>() + 5}},
                                       {{"id", "not-in-the-catalogue"}, {"version", 1}}});
        const Answer answer = service().postJson("/api/venues/check-updates", body);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json(), Json::array({corrib["id"]}));

        QCOMPARE(service().postJson("/api/venues/check-updates", Json::array()).json(), Json::array());
        // An object in place of the array, an entry without an id, and a version sent as text are
        // all rejected; the text "2" is not converted to a number.
        QCOMPARE(service().postJson("/api/venues/check-updates", Json{{"id", "x"}}).status, 400);
        QCOMPARE(service().postJson("/api/venues/check-updates", Json::array({{{"version", 1}}})).status, 400);
        QCOMPARE(service().postJson("/api/venues/check-updates",
                                    Json::array({{{"id", corrib["id"]}, {"version", "2"}}})).status, 400);
    }
};

QTEST_MAIN(TestDevServiceVenues)
#include "test_devservice_venues.moc"
