/*
 * Tests the state objects that sit between the venue services and their users: the catalogue
 * browser, the update check and the suggestions drawn from catches. They run over a real store in
 * a temporary folder and an in-process HTTP server. A state object starts its work when it is
 * built or when an input changes, so the tests wait for its status with QTRY_COMPARE and then
 * check both the result and the requests that were made. Several checks count requests, because
 * asking the server needlessly is also a failure.
 */
#include <QtTest>

#include "fake_venue_service.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venues/providers/shared_venue_browser.h"
#include "venues/providers/suggested_venues_state.h"
#include "venues/providers/venue_catch_filter_state.h"
#include "venues/providers/venue_derived_state.h"
#include "venues/providers/venue_filter_state.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_update_check.h"

#include <GeographicLib/Geodesic.hpp>

#include <QNetworkAccessManager>

namespace {

// Coordinates are written with 17 significant digits, so a double comes back from the text
// unchanged; the distance checks depend on that. The boundary is inserted as raw JSON, which makes
// the default a real null and not a string.
QByteArray package(const QString &id, double lat, double lng, const QString &boundary = "null")
{
    return QStringLiteral(R"({"id":"%1","name":"Venue %1","type":"lake","latitude":%2,"longitude":%3,"boundaryPoints":%4})")
        .arg(id)
        .arg(lat, 0, 'g', 17)
        .arg(lng, 0, 'g', 17)
        .arg(boundary)
        .toUtf8();
}

Catch catchAt(double lat, double lng)
{
    Catch c;
    c.title = "c";
    c.latitude = lat;
    c.longitude = lng;
    return c;
}

// Leaves the download flag and the published version at their defaults; updateCheck sets them
// where it needs them.
Venue stored(const QString &id, double lat, double lng)
{
    Venue v;
    v.id = id;
    v.name = id;
    v.country = "IE";
    v.latitude = lat;
    v.longitude = lng;
    return v;
}

} // namespace

class TestVenueCatalogueState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The store has to be configured before the list is built on it, since an unconfigured store
    // holds nothing. The API gets no auth source, as these tests do not look at headers.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<FakeVenueService>();
        m_client = std::make_unique<ServiceClient>(&m_network, m_server->baseUrl());
        m_api = std::make_unique<VenueApiService>(*m_client, nullptr);
        m_store = std::make_unique<VenueStorageService>(*m_client);
        blockingWait(m_store->configure(m_dir->path()));
        m_list = std::make_unique<VenueListNotifier>(*m_store);
    }
    // The list works on the store, so it goes first. The store must be gone before the next init()
    // replaces the temporary folder that holds its database.
    void cleanup()
    {
        m_list.reset();
        m_store.reset();
    }
    void browserCountryAndPages();
    void browserErrorState();
    void updateCheck();
    void suggestions();

private:
    QNetworkAccessManager m_network;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeVenueService> m_server;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<VenueApiService> m_api;
    std::unique_ptr<VenueStorageService> m_store;
    std::unique_ptr<VenueListNotifier> m_list;
};

void TestVenueCatalogueState::browserCountryAndPages()
{
    // The totals differ from the one venue in the content, so the check for 41 shows that the
    // browser passes on the server's number.
    m_server->answer("/api/venues", 200, R"({"content":[)" + package("a", 53, -8) + R"(],"totalPages":3,"totalElements":41})");
    SharedVenueBrowser browser(*m_api, "IE");
    // Nothing starts the search explicitly; building the browser is enough.
    QTRY_COMPARE(browser.status(), AsyncStatus::Ready);
    QCOMPARE(m_server->requests.last().query, QStringLiteral("page=0&size=20&countryCode=IE"));
    QCOMPARE(browser.result().totalElements, 41);

    browser.setPage(2);
    // This wait relies on setPage() leaving Ready at once. If the old status stayed, the wait
    // would end before the new request had been made.
    QTRY_COMPARE(browser.status(), AsyncStatus::Ready);
    QCOMPARE(m_server->requests.last().query, QStringLiteral("page=2&size=20&countryCode=IE"));
    // Changing a filter does not go back to the first page: the query expected below still has
    // page=2.
    browser.setCountryFilter(QString("GB"));
    browser.setSearch("derg");
    browser.setTypeFilter(VenueType::river);
    QTRY_COMPARE(browser.status(), AsyncStatus::Ready);
    // The three changes went out as three requests on parallel connections, so they may reach the
    // server in any order; the last change's query is among them.
    bool asked = false;
    for (const auto &request : m_server->requests)
        asked = asked || request.query == QStringLiteral("page=2&size=20&q=derg&type=river&countryCode=GB");
    QVERIFY(asked);

    SharedVenueBrowser homeless(*m_api, "");
    QTRY_COMPARE(homeless.status(), AsyncStatus::Ready);
    // With an empty home country the parameter is left out, not sent empty.
    QCOMPARE(m_server->requests.last().query, QStringLiteral("page=0&size=20"));
}

void TestVenueCatalogueState::browserErrorState()
{
    m_server->answer("/api/venues", 503, "");
    SharedVenueBrowser browser(*m_api, "IE");
    QTRY_COMPARE(browser.status(), AsyncStatus::Error);
    // The text shown is the message of the exception that the search threw.
    QCOMPARE(browser.errorText(), QStringLiteral("Search failed: 503"));
}

void TestVenueCatalogueState::updateCheck()
{
    // Marked as downloaded but still without a published version, so there is nothing to compare
    // with the server.
    Venue downloaded = stored("d1", 53, -8);
    downloaded.isDownloaded = true;
    blockingWait(m_list->upsertVenue(stored("plain", 53, -8)));
    blockingWait(m_list->upsertVenue(downloaded));
    {
        // The scope ends this check before the list changes, so the request seen further down
        // belongs to the second check.
        VenueUpdateCheck check(*m_api, *m_list);
        // Checked without waiting: with nothing to ask, the status must be Ready straight from the
        // constructor.
        QCOMPARE(check.status(), AsyncStatus::Ready); // no versioned download: no request at all
        QVERIFY(check.ids().isEmpty());
        QVERIFY(m_server->requests.isEmpty());
    }
    // Now the venue has both the download flag and a version, which makes it part of the check.
    downloaded.publishedVersion = 2;
    blockingWait(m_list->updateVenue(downloaded));
    m_server->answer("/api/venues/check-updates", 200, R"(["d1"])");
    VenueUpdateCheck check(*m_api, *m_list);
    QTRY_COMPARE(check.status(), AsyncStatus::Ready);
    QCOMPARE(check.ids(), QSet<QString>{"d1"});
    // "plain" is not in the body, because it was never downloaded.
    QCOMPARE(m_server->requests.last().body, QByteArray(R"([{"id":"d1","version":2}])"));
}

void TestVenueCatalogueState::suggestions()
{
    const auto &geod = GeographicLib::Geodesic::WGS84();
    // Catches: one next to a stored venue, two in one unmatched cluster, one in another cluster.
    double lat2, lng2;
    blockingWait(m_list->upsertVenue(stored("home", 53, -8)));
    geod.Direct(40, 0, 90, 800, lat2, lng2); // 0.8 km east of (40, 0)
    // The first catch lies about 110 m north of "home" and counts as matched. The next two are 800
    // m apart and form one cluster.
    const QList<Catch> catches{catchAt(53.001, -8), catchAt(40, 0), catchAt(lat2, lng2), catchAt(30, 0)};
    VenueFilterState filters;
    VenueCatchFilterState catchFilters;
    VenueDerivedState derived(*m_list, filters, catchFilters);
    derived.setCatches(catches);
    // A cluster is represented by the position of its first catch, here (40, 0), and clusters keep
    // the order of the catches.
    QCOMPARE(derived.unmatchedCatchLocations(), (QList<GeoPosition>{{40, 0}, {30, 0}}));

    double farLat, farLng;
    geod.Direct(40, 0, 0, 1600, farLat, farLng); // 1.6 km: rounds to 2, too far
    // The fake server ignores the query, so both clusters get this same answer. "near" is listed
    // twice to show that repeats are dropped within an answer as well as between answers.
    m_server->answer("/api/venues/nearby", 200,
                     "[" + package("home", 53, -8) + "," + package("near", 40.001, 0) + "," +
                         package("far", farLat, farLng) + "," + package("near", 40.001, 0) + "]");
    LogCapture log;
    {
        // The lookup is passed in as a function, which lets the second call below replace it with
        // one that fails.
        const QList<VenuePackage> found = blockingWait(suggestedVenues(m_list->venues(), catches, [this](double lat, double lng) {
            return m_api->findNearbyVenues(lat, lng);
        }));
        QCOMPARE(found.size(), 1); // "home" is stored, "far" has no catch within 1 km, "near" only once
        QCOMPARE(found[0].venue.id, QStringLiteral("near"));
        // One request per unmatched cluster; the catch beside "home" causes none.
        QCOMPARE(m_server->requests.size(), 2);
        QCOMPARE(m_server->requests[0].query, QStringLiteral("lat=40.0&lng=0.0&radiusKm=1.0&size=5"));
    }
    // A failing lookup is logged and the next cluster is asked.
    const QList<VenuePackage> partial = blockingWait(suggestedVenues(m_list->venues(), catches,
        [this](double lat, double lng) -> QCoro::Task<QList<VenuePackage>> {
            // An exact comparison works because the cluster passes on its first catch's
            // coordinates unchanged. The body is a coroutine, so the exception reaches the caller
            // when the task is awaited.
            if (lat == 40)
                throw std::runtime_error("offline");
            co_return co_await m_api->findNearbyVenues(lat, lng);
        }));
    // The second cluster's answer holds the same catalogue venue; its catch near (40, 0) still counts.
    QCOMPARE(partial.size(), 1);
    QVERIFY(log.contains(LogLevel::Info, "VenueSharing", "Nearby lookup failed for (40.0,0.0): offline"));

    // The holder asks again when its inputs change.
    SuggestedVenuesState state(*m_api, *m_list, derived);
    QTRY_COMPARE(state.status(), AsyncStatus::Ready);
    QCOMPARE(state.packages().size(), 1);
    // Taken after the first round has finished, so any later request would change the count.
    const auto before = m_server->requests.size();
    // The only catch left is at the stored venue, so the old suggestion must disappear and not
    // linger.
    derived.setCatches({catchAt(53, -8)});
    QTRY_COMPARE(state.status(), AsyncStatus::Ready);
    QVERIFY(state.packages().isEmpty());
    QCOMPARE(m_server->requests.size(), before); // every catch is matched: no request
}

QTEST_GUILESS_MAIN(TestVenueCatalogueState)
#include "test_venue_catalogue_state.moc"
