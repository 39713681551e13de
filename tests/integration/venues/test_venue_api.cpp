/*
 * Checks the venue API client against an in-process HTTP server, from the query string it sends to
 * the objects, errors and log lines it produces. Each test registers a reply, runs one call to its
 * end with blockingWait, and then looks at the result and at the last recorded request. The tests
 * also fix how the calls differ on failure: search and getVenue throw on an HTTP error status,
 * while nearby and the update check log a warning and return nothing. A malformed answer or a
 * timeout throws from all four.
 */
#include <QtTest>

#include "fake_venue_service.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venues/services/venue_api_service.h"

#include <QNetworkAccessManager>

using namespace std::chrono_literals;

namespace {

const QString kTag = QStringLiteral("VenueApiService");

// Builds one venue with a single parking POI. Both values go into one arg() call, so a percent
// sign inside the id is not taken for a placeholder. Passing a type the client does not know, such
// as "pond", gives an answer that is valid JSON but must be rejected.
QByteArray package(const QString &id, const QString &type = "lake")
{
    return QStringLiteral(R"({"id":"%1","name":"Venue %1","type":"%2","latitude":53.27,"longitude":-8,)"
                          R"("pois":[{"type":"parking","tags":[],"latitude":53.2,"longitude":-8.1}]})")
        .arg(id, type)
        .toUtf8();
}

// Gives two recognisable headers, so a test can see which calls send them and which go out
// without.
class FixedAuth : public AuthHeaderSource {
public:
    HeaderList authHeaders() const override
    {
        return {qMakePair(QByteArray("Authorization"), QByteArray("Bearer tok")),
                qMakePair(QByteArray("Content-Type"), QByteArray("application/json"))};
    }
};

} // namespace

class TestVenueApi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and each data row, so requests starts empty and no canned
    // answer carries over.
    void init()
    {
        m_server = std::make_unique<FakeVenueService>();
        m_client = std::make_unique<ServiceClient>(&m_network, m_server->baseUrl());
        m_api = std::make_unique<VenueApiService>(*m_client, &m_auth);
    }
    void searchQueries_data();
    void searchQueries();
    void searchAnswer();
    void searchFailures();
    void nearby();
    void nearbyFailures();
    void checkUpdates();
    void getVenue();
    void outOfRangePackagesAreRefused();
    void timeouts();

private:
    // Declared before the client and the service that use it, so it is destroyed after them.
    QNetworkAccessManager m_network;
    FixedAuth m_auth;
    std::unique_ptr<FakeVenueService> m_server;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<VenueApiService> m_api;
};

// The optional columns keep "not given" apart from "given but empty", because the client treats
// the two differently for region.
void TestVenueApi::searchQueries_data()
{
    QTest::addColumn<std::optional<QString>>("country");
    QTest::addColumn<std::optional<QString>>("q");
    QTest::addColumn<std::optional<VenueType>>("type");
    QTest::addColumn<std::optional<QString>>("region");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("query");
    const std::optional<QString> none;
    QTest::newRow("bare") << none << none << std::optional<VenueType>() << none << 0 << "page=0&size=20";
    QTest::newRow("country") << std::optional<QString>("IE") << none << std::optional<VenueType>() << none << 0
                             << "page=0&size=20&countryCode=IE";
    // An empty search text or country is dropped from the query, but an empty region is still
    // sent, as "region=".
    QTest::newRow("empty q and country, empty region")
        << std::optional<QString>("") << std::optional<QString>("") << std::optional<VenueType>() << std::optional<QString>("")
        << 2 << "page=2&size=20&region=";
    // Spaces become "+" and the typed "&co=1" becomes "%26co%3D1"; unescaped, the server would
    // read it as a separate parameter.
    QTest::newRow("all, encoded") << std::optional<QString>("IE") << std::optional<QString>("lough derg&co=1")
                                  << std::optional<VenueType>(VenueType::reservoir)
                                  << std::optional<QString>("Co. Clare") << 1
                                  << "page=1&size=20&q=lough+derg%26co%3D1&type=reservoir&region=Co.+Clare&countryCode=IE";
}

void TestVenueApi::searchQueries()
{
    QFETCH(std::optional<QString>, country);
    QFETCH(std::optional<QString>, q);
    QFETCH(std::optional<VenueType>, type);
    QFETCH(std::optional<QString>, region);
    QFETCH(int, page);
    QFETCH(QString, query);
    // An empty result list is enough here, since only the outgoing request is under test.
    m_server->answer("/api/venues", 200, R"({"content":[]})");
    blockingWait(m_api->searchVenues(country, q, type, region, page));
    // This refers into the server's list, so no further request may be made while it is in use.
    const RecordedRequest &r = m_server->requests.last();
    QCOMPARE(r.path, QStringLiteral("/api/venues"));
    QCOMPARE(r.query, query);
    QCOMPARE(r.header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    QCOMPARE(r.header("Content-Type"), std::optional<QByteArray>("application/json"));
}

void TestVenueApi::searchAnswer()
{
    // Seven packages with no totals in the answer: the client must then report one page and take
    // the element count, 7, from the list itself.
    QByteArray seven = "[";
    for (int i = 0; i < 7; ++i)
        seven += (i ? "," : "") + package(QString::number(i));
    seven += "]";
    m_server->answer("/api/venues", 200, R"({"content":)" + seven + "}");
    LogCapture log;
    // Filters that are not set appear in the log as "null".
    const VenueSearchResult r = blockingWait(m_api->searchVenues(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    QCOMPARE(r.totalPages, 1);
    QCOMPARE(r.totalElements, 7);
    QCOMPARE(r.content.size(), 7);
    QCOMPARE(r.content[0].pois.size(), 1);
    QVERIFY(log.contains(LogLevel::Info, kTag, "Search venues: q=null type=null region=null country=null -> 7 results"));

    m_server->answer("/api/venues", 200, R"({"content":[)" + package("x") + R"(],"totalPages":4,"totalElements":61})");
    // Here the totals come from the answer: 61 elements over 4 pages, though the content holds one
    // venue. The log line counts the venues received, so it says 1.
    const VenueSearchResult p = blockingWait(m_api->searchVenues("IE", "derg", VenueType::lake, "Clare", 3, 10));
    QCOMPARE(p.totalPages, 4);
    QCOMPARE(p.totalElements, 61);
    // The type is logged as "VenueType.lake" but sent in the query as plain "lake".
    QVERIFY(log.contains(LogLevel::Info, kTag, "Search venues: q=derg type=VenueType.lake region=Clare country=IE -> 1 results"));
    QCOMPARE(m_server->requests.last().query, QStringLiteral("page=3&size=10&q=derg&type=lake&region=Clare&countryCode=IE"));

    // Text the user typed is logged as typed, placeholders and all.
    blockingWait(m_api->searchVenues(std::nullopt, "100%1 %2pike", std::nullopt, "%5", 0, 20));
    // If the message were built with chained arg() calls, the "%1" inside the search text would be
    // filled with a later value, and this exact match would fail.
    QVERIFY2(log.contains(LogLevel::Info, kTag, "Search venues: q=100%1 %2pike type=null region=%5 country=null -> 1 results"),
             qPrintable(log.lines().join('\n')));
}

void TestVenueApi::searchFailures()
{
    // An exception thrown inside the awaited call comes out of blockingWait, so callers of this
    // lambda can catch it directly.
    auto search = [this] { return blockingWait(m_api->searchVenues("IE", std::nullopt, std::nullopt, std::nullopt)); };
    m_server->answer("/api/venues", 500, "{}");
    try {
        search();
        QFAIL("no error");
    } catch (const VenueHttpError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Search failed: 500"));
    }
    // All of these arrive with status 200: an array instead of an object, no content, content of
    // the wrong kind, a venue with only an id, and text that is not JSON. The test asks only that
    // some exception is thrown, not which one.
    for (const QByteArray &body : {QByteArray("[]"), QByteArray("{}"), QByteArray(R"({"content":{}})"),
                                  QByteArray(R"({"content":[{"id":"a"}]})"), QByteArray("oops")}) {
        m_server->answer("/api/venues", 200, body);
        QVERIFY_THROWS_EXCEPTION(std::exception, search());
    }
}

void TestVenueApi::nearby()
{
    m_server->answer("/api/venues/nearby", 200, "[" + package("a") + "," + package("b") + "]");
    LogCapture log;
    // Radius and size are left to their defaults, which show up in the query below as 1.0 and 5.
    const auto found = blockingWait(m_api->findNearbyVenues(53.5, -8));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[1].venue.id, QStringLiteral("b"));
    const RecordedRequest &r = m_server->requests.last();
    // Whole numbers keep one decimal: -8 is sent as "-8.0".
    QCOMPARE(r.query, QStringLiteral("lat=53.5&lng=-8.0&radiusKm=1.0&size=5"));
    // The service was built with an auth source, yet the nearby lookup must go out without its
    // header.
    QVERIFY(!r.header("Authorization"));
    // Compares the whole log, so an extra line fails the test as well as a missing one.
    QCOMPARE(log.lines(), (QStringList{"info VenueApiService: Finding nearby venues at 53.5,-8.0 radius=1.0km",
                                       "info VenueApiService: Found 2 nearby venues"}));
    blockingWait(m_api->findNearbyVenues(53.27, -8.123, 10.0, 10));
    QCOMPARE(m_server->requests.last().query, QStringLiteral("lat=53.27&lng=-8.123&radiusKm=10.0&size=10"));
}

void TestVenueApi::nearbyFailures()
{
    LogCapture log;
    m_server->answer("/api/venues/nearby", 404, "");
    // An HTTP error is not thrown here; the caller gets an empty list and only the warning tells
    // it from "nothing nearby".
    QVERIFY(blockingWait(m_api->findNearbyVenues(1, 1)).isEmpty());
    QVERIFY(log.contains(LogLevel::Warning, kTag, "Nearby venues failed: status 404"));
    m_server->answer("/api/venues/nearby", 200, R"({"content":[]})");
    // Nearby answers are a bare array, so the wrapped form that search expects is a format error.
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, blockingWait(m_api->findNearbyVenues(1, 1)));
    m_server->answer("/api/venues/nearby", 200, "[" + package("a", "pond") + "]");
    // An unknown type fails the whole call, unlike an out-of-range venue, which is only left out.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, blockingWait(m_api->findNearbyVenues(1, 1)));
}

void TestVenueApi::checkUpdates()
{
    LogCapture log;
    m_server->answer("/api/venues/check-updates", 200, R"(["b"])");
    const auto ids = blockingWait(m_api->checkUpdates({{"a", 1}, {"b", 2}}));
    // The result holds just the ids the server named, not every id that was asked about.
    QCOMPARE(ids, QSet<QString>{"b"});
    const RecordedRequest &r = m_server->requests.last();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.body, QByteArray(R"([{"id":"a","version":1},{"id":"b","version":2}])"));
    // The content type goes with the JSON body even though the auth source is not used for this
    // call.
    QCOMPARE(r.header("Content-Type"), std::optional<QByteArray>("application/json"));
    QVERIFY(!r.header("Authorization"));
    QVERIFY(log.contains(LogLevel::Info, kTag, "Checking updates for 2 venues"));

    m_server->answer("/api/venues/check-updates", 200, "[]");
    QVERIFY(blockingWait(m_api->checkUpdates({{"a", 1}})).isEmpty());
    m_server->answer("/api/venues/check-updates", 503, "");
    // After a 503 the result is the same empty set as for "no updates"; the log is what separates
    // them.
    QVERIFY(blockingWait(m_api->checkUpdates({{"a", 1}})).isEmpty());
    QVERIFY(log.contains(LogLevel::Warning, kTag, "Check updates failed: status 503"));
    // Ids must be strings, so a number in the array is a format error.
    m_server->answer("/api/venues/check-updates", 200, "[1]");
    QVERIFY_THROWS_EXCEPTION(VenueFormatError, blockingWait(m_api->checkUpdates({{"a", 1}})));
}

void TestVenueApi::getVenue()
{
    m_server->answer("/api/venues/abc", 200, package("abc"));
    const VenuePackage p = blockingWait(m_api->getVenue("abc"));
    QCOMPARE(p.venue.id, QStringLiteral("abc"));
    QCOMPARE(m_server->requests.last().header("Authorization"), std::optional<QByteArray>("Bearer tok"));
    try {
        // No answer is registered for this id, so the fake server replies 404.
        blockingWait(m_api->getVenue("missing"));
        QFAIL("no error");
    } catch (const VenueHttpError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Venue not found: 404"));
    }
    // An id cannot leave its path segment.
    QVERIFY_THROWS_EXCEPTION(VenueHttpError, blockingWait(m_api->getVenue("../popular?x=1")));
    // The slash, the question mark and the equals sign are all escaped, so the id stays one
    // segment and adds no query.
    QCOMPARE(m_server->requests.last().path, QStringLiteral("/api/venues/..%2Fpopular%3Fx%3D1"));
}

void TestVenueApi::outOfRangePackagesAreRefused()
{
    // Each refused package is logged and left out; the others are kept. A single venue is refused whole.
    const QByteArray far = R"({"id":"far","name":"Far","type":"lake","latitude":1e308,"longitude":-8})";
    // An id with "../" in it would climb out of a folder if it were used as a path, so it is
    // refused like a bad coordinate.
    const QByteArray climbing = R"({"id":"../../../etc","name":"Climbing","type":"lake","latitude":53,"longitude":-8})";
    // The venue's own position is valid; the longitude of -999 on its POI is enough to refuse the
    // whole venue.
    const QByteArray poiOff = R"({"id":"poi","name":"Poi","type":"lake","latitude":53,"longitude":-8,)"
                              R"("pois":[{"type":"parking","tags":[],"latitude":53,"longitude":-999}]})";
    LogCapture log;
    m_server->answer("/api/venues/nearby", 200, "[" + far + "," + package("a") + "," + climbing + "," + poiOff + "]");
    const auto nearby = blockingWait(m_api->findNearbyVenues(53, -8));
    QCOMPARE(nearby.size(), 1);
    QCOMPARE(nearby[0].venue.id, QStringLiteral("a"));
    // Three equal entries: one warning for each refused venue, and no other warning.
    QCOMPARE(log.messages(LogLevel::Warning, kTag), QStringList(3, "Venue refused"));

    m_server->answer("/api/venues", 200, R"({"content":[)" + package("b") + "," + far + "]}");
    const VenueSearchResult found = blockingWait(m_api->searchVenues("IE", std::nullopt, std::nullopt, std::nullopt));
    QCOMPARE(found.content.size(), 1);
    QCOMPARE(found.content[0].venue.id, QStringLiteral("b"));

    m_server->answer("/api/venues/far", 200, far);
    // With a single venue there is nothing left to return, so the refusal becomes an exception.
    QVERIFY_THROWS_EXCEPTION(VenueRangeError, blockingWait(m_api->getVenue("far")));
}

void TestVenueApi::timeouts()
{
    SilentServer silent;
    ServiceClient client(&m_network, silent.baseUrl());
    // A limit of 200 ms keeps the four calls below to about 0.8 s in all.
    VenueApiService api(client, &m_auth, 200ms);
    QElapsedTimer timer;
    timer.start();
    try {
        blockingWait(api.getVenue("a"));
        QFAIL("no error");
    } catch (const VenueRequestError &e) {
        // The flag lets a caller tell a timeout from other request errors.
        QVERIFY(e.timedOut());
    }
    // The nearby lookup and the update check swallow an error status, but no answer at all must
    // still throw.
    QVERIFY_THROWS_EXCEPTION(VenueRequestError, blockingWait(api.findNearbyVenues(1, 1)));
    QVERIFY_THROWS_EXCEPTION(VenueRequestError, blockingWait(api.checkUpdates({{"a", 1}})));
    QVERIFY_THROWS_EXCEPTION(VenueRequestError,
                             blockingWait(api.searchVenues(std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
    // A wide bound: it allows for a slow machine yet fails if the limit passed in is ignored.
    QVERIFY(timer.elapsed() < 10000);
}

// Runs the tests with an event loop but no GUI. The .moc include that follows is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVenueApi)
#include "test_venue_api.moc"
