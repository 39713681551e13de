// Trips get the venue their catches point at without anyone asking, in the graph the application
// builds: after new catches and their day's trip, after a venue download, never for a trip whose
// venue the user set or cleared, and only for the days a change touched.
#include <QtTest>

#include <QTemporaryDir>

#include "app/app_services.h"
#include "services_graph.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
// A graph over in-memory stores with the library at `root` open and its lists read.
struct Graph : testsupport::ServicesGraph<> {
    using ServicesGraph::ServicesGraph;
    bool ready()
    {
        return QTest::qWaitFor([this] {
            return services->trips().isLoaded() && services->catches().isLoaded() && services->venueStore().root();
        });
    }
    // Waits until the filler has nothing left to do.
    bool settled()
    {
        QTest::qWait(20);
        return QTest::qWaitFor([this] { return !services->tripVenues().isBusy(); });
    }
};

const GeoPosition kDerg{52.9, -8.3};
const GeoPosition kRee{53.55, -8.0}; // 75 km north-east of Derg
const GeoPosition kNearDerg{52.905, -8.305};
// 6 km west of Derg and 6 km east of "Derg West" (12 km from Derg): both within the nearby distance.
const GeoPosition kBetween{52.9, -8.39};

Venue venueAt(const QString &name, const GeoPosition &p)
{
    Venue v;
    v.id = newVenueId();
    v.name = name;
    v.country = QStringLiteral("IE");
    v.latitude = p.latitude;
    v.longitude = p.longitude;
    return v;
}

Catch catchAt(const GeoPosition &p, const DateTime &date, const QString &photo)
{
    Catch c;
    c.title = QStringLiteral("Pike");
    c.latitude = p.latitude;
    c.longitude = p.longitude;
    c.date = date;
    c.imagePaths = {photo};
    return c;
}

std::optional<FishingTrip> tripOf(AppServices &app, const DateTime &day)
{
    return app.trips().getTripByDateFromState(day);
}

// Stores the catch and makes its day's trip, as an import does.
void addDay(AppServices &app, const GeoPosition &p, const DateTime &date, const QString &photo)
{
    blockingWait(app.catches().addCatch(catchAt(p, date, photo)));
    blockingWait(app.trips().ensureTripForDate(date, p.latitude, p.longitude));
}
} // namespace

class TestTripVenueFill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newCatchesFillTheirDay();
    void venueDownloadFillsOldTrips();
    void handChoicesAreKept();
};

void TestTripVenueFill::newCatchesFillTheirDay()
{
    QTemporaryDir root;
    Graph graph(root.path());
    QVERIFY(graph.ready());
    AppServices &app = *graph.services;
    blockingWait(app.venueList().upsertVenue(venueAt("Lough Derg", kDerg)));
    blockingWait(app.venueList().upsertVenue(venueAt("Derg West", {52.9, -8.48})));
    blockingWait(app.venueList().upsertVenue(venueAt("Lough Ree", kRee)));
    QVERIFY(graph.settled());
    LogCapture log;

    // A new day: its catches come first, then the trip the import makes for it.
    const DateTime june1 = DateTime::local(2024, 6, 1, 9);
    blockingWait(app.catches().addCatch(catchAt(kDerg, june1.addSeconds(3600), "photos/b.jpg")));
    addDay(app, kNearDerg, june1, "photos/a.jpg");
    QVERIFY(graph.settled());
    QCOMPARE(tripOf(app, june1)->venueName, std::optional<QString>("Lough Derg"));
    QCOMPARE(tripOf(app, june1)->venueMatchedFrom, std::optional<int>(2));
    QVERIFY(!tripOf(app, june1)->venueSetByHand);
    QVERIFY(log.contains(LogLevel::Info, "TripProvider",
                         "Set venue of trip 2024-06-01 00:00:00.000 to Lough Derg from 2 catches"));
    // As stored, not only as shown.
    const auto stored = blockingWait(app.database().getTripByDate(june1));
    QCOMPARE(stored->venueName, std::optional<QString>("Lough Derg"));
    QCOMPARE(stored->venueMatchedFrom, std::optional<int>(2));

    // A day between two venues stays without one and says why.
    const DateTime june2 = DateTime::local(2024, 6, 2, 9);
    addDay(app, kBetween, june2, "photos/c.jpg");
    QVERIFY(graph.settled());
    QVERIFY(!tripOf(app, june2)->venueName);
    QCOMPARE(tripVenueReason(app.tripVenues().matchOfDay(june2)), QStringLiteral("2 venues nearby"));

    // A trip made before its catches (by hand, say) is filled when they come.
    const DateTime june3 = DateTime::local(2024, 6, 3, 9);
    blockingWait(app.trips().ensureTripForDate(june3, kRee.latitude, kRee.longitude));
    QVERIFY(graph.settled());
    QVERIFY(!tripOf(app, june3)->venueName);
    blockingWait(app.catches().addCatch(catchAt(kRee, june3, "photos/d.jpg")));
    QVERIFY(graph.settled());
    QCOMPARE(tripOf(app, june3)->venueName, std::optional<QString>("Lough Ree"));
    // A later catch of that day at the same venue brings the count up to date.
    blockingWait(app.catches().addCatch(catchAt(kRee, june3.addSeconds(600), "photos/d2.jpg")));
    QVERIFY(graph.settled());
    QCOMPARE(tripOf(app, june3)->venueMatchedFrom, std::optional<int>(2));

    // A catch far from every venue, added to the filled day, leaves the found venue and its count
    // alone: a venue once set is never taken away.
    blockingWait(app.catches().addCatch(catchAt({10, 10}, june1.addSeconds(7200), "photos/e.jpg")));
    QVERIFY(graph.settled());
    QCOMPARE(tripOf(app, june1)->venueName, std::optional<QString>("Lough Derg"));
    QCOMPARE(tripOf(app, june1)->venueMatchedFrom, std::optional<int>(2));
    QCOMPARE(log.messages("TripProvider").filter("Set venue").size(), 3);
}

void TestTripVenueFill::venueDownloadFillsOldTrips()
{
    QTemporaryDir root;
    {
        // A journal of three days made while the library had no venues.
        Graph graph(root.path());
        QVERIFY(graph.ready());
        AppServices &app = *graph.services;
        blockingWait(app.catches().addCatch(catchAt(kDerg, DateTime::local(2024, 5, 1, 9), "photos/b.jpg")));
        addDay(app, kNearDerg, DateTime::local(2024, 5, 1, 8), "photos/a.jpg");
        addDay(app, kRee, DateTime::local(2024, 5, 2, 8), "photos/c.jpg");
        addDay(app, {10, 10}, DateTime::local(2024, 5, 3, 8), "photos/d.jpg");
        QVERIFY(graph.settled());
        for (const FishingTrip &t : app.trips().trips())
            QVERIFY(!t.venueName);
    }
    // The next run downloads the catalogue: saved by the store, then the list is read again.
    Graph graph(root.path());
    QVERIFY(graph.ready());
    AppServices &app = *graph.services;
    QTRY_VERIFY(app.trips().trips().size() == 3);
    QVERIFY(graph.settled());
    for (const FishingTrip &t : app.trips().trips())
        QVERIFY(!t.venueName); // opening the library changes nothing
    LogCapture log;
    for (const Venue &v : {venueAt("Lough Derg", kDerg), venueAt("Lough Ree", kRee)})
        blockingWait(app.venueStore().save(v));
    blockingWait(app.venueList().loadVenues());
    QVERIFY(graph.settled());
    QCOMPARE(tripOf(app, DateTime::local(2024, 5, 1))->venueName, std::optional<QString>("Lough Derg"));
    QCOMPARE(tripOf(app, DateTime::local(2024, 5, 1))->venueMatchedFrom, std::optional<int>(2));
    QCOMPARE(tripOf(app, DateTime::local(2024, 5, 2))->venueName, std::optional<QString>("Lough Ree"));
    QVERIFY(!tripOf(app, DateTime::local(2024, 5, 3))->venueName);
    QCOMPARE(tripVenueReason(app.tripVenues().matchOfDay(DateTime::local(2024, 5, 3))),
             QStringLiteral("no venue within 10 km"));
    QCOMPARE(log.messages("TripProvider").filter("Set venue").size(), 2);
    QCOMPARE(blockingWait(app.database().getTripByDate(DateTime::local(2024, 5, 2)))->venueName,
             std::optional<QString>("Lough Ree"));
}

void TestTripVenueFill::handChoicesAreKept()
{
    QTemporaryDir root;
    Graph graph(root.path());
    QVERIFY(graph.ready());
    AppServices &app = *graph.services;
    // Two days the user dealt with by hand before the venues came: one cleared, one named.
    const DateTime cleared = DateTime::local(2024, 7, 1, 8), named = DateTime::local(2024, 7, 2, 8);
    addDay(app, kDerg, cleared, "photos/a.jpg");
    addDay(app, kDerg, named, "photos/b.jpg");
    QVERIFY(graph.settled());
    FishingTrip t1 = *tripOf(app, cleared);
    t1.venueSetByHand = true;
    blockingWait(app.trips().updateTrip(t1));
    FishingTrip t2 = *tripOf(app, named);
    t2.venueName = QStringLiteral("My Spot");
    t2.venueSetByHand = true;
    blockingWait(app.trips().updateTrip(t2));

    blockingWait(app.venueList().upsertVenue(venueAt("Lough Derg", kDerg)));
    QVERIFY(graph.settled());
    blockingWait(app.catches().addCatch(catchAt(kNearDerg, cleared.addSeconds(60), "photos/c.jpg")));
    blockingWait(app.catches().addCatch(catchAt(kNearDerg, named.addSeconds(60), "photos/d.jpg")));
    QVERIFY(graph.settled());
    QVERIFY(!tripOf(app, cleared)->venueName);
    QCOMPARE(tripOf(app, named)->venueName, std::optional<QString>("My Spot"));
    // Cleared and kept across a reopening: the choice is the journal's.
    Graph reopened(root.path());
    QVERIFY(reopened.ready());
    QTRY_COMPARE(reopened.services->trips().trips().size(), 2);
    QVERIFY(reopened.services->trips().getTripByDateFromState(cleared)->venueSetByHand);
}

QTEST_MAIN(TestTripVenueFill)
#include "test_trip_venue_fill.moc"
