// The object graph as the application builds it: the venue state follows the journal's catch
// holder and the settings' library root without anyone calling it by hand.
#include <QtTest>

#include <QTemporaryDir>

#include "app/app_services.h"
#include "services_graph.h"
#include "photo_fixtures.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
using Graph = testsupport::ServicesGraph<>;

Venue lake(const QString &name, double lat, double lng)
{
    Venue v;
    v.id = newVenueId();
    v.name = name;
    v.type = VenueType::lake;
    v.region = QStringLiteral("Clare");
    v.country = QStringLiteral("IE");
    v.latitude = lat;
    v.longitude = lng;
    return v;
}

Catch catchAt(double lat, double lng, const QString &photo)
{
    Catch c;
    c.title = QStringLiteral("Pike");
    c.latitude = lat;
    c.longitude = lng;
    c.date = DateTime::local(2024, 6, 1, 10, 0);
    c.imagePaths = {photo};
    return c;
}
} // namespace

class TestAppServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void venueValuesFollowTheCatchHolder();
    void viewportEmptiesWhenTheLibraryChanges();
    void viewportFollowsTheVenueList();
    void closingStopsARunningSyncFirst();
};

void TestAppServices::venueValuesFollowTheCatchHolder()
{
    QTemporaryDir root;
    Graph graph(root.path());
    AppServices &app = *graph.services;
    const Venue derg = lake("Lough Derg", 52.9, -8.3);
    blockingWait(app.venueList().upsertVenue(derg));
    QTRY_COMPARE(app.venueList().venues().size(), 1);

    // Catches added through the journal's holder reach the venue values; none was set by hand.
    blockingWait(app.catches().addCatch(catchAt(52.905, -8.3, "photos/a.jpg")));
    blockingWait(app.catches().addCatch(catchAt(10.0, 10.0, "photos/far.jpg")));
    QCOMPARE(app.venueDerived().venueCatchesOf(derg).size(), 1);
    QCOMPARE(app.venueDerived().recentVenues().size(), 1);
    QCOMPARE(app.venueDerived().unmatchedCatchLocations().size(), 1);

    const QString id = app.venueDerived().venueCatchesOf(derg).first().id;
    blockingWait(app.catches().removeCatch(id));
    QVERIFY(app.venueDerived().venueCatchesOf(derg).isEmpty());
    QVERIFY(app.venueDerived().recentVenues().isEmpty());

    // A second graph on the same library: the stored catch comes in with the holder's load.
    blockingWait(app.catches().addCatch(catchAt(52.9, -8.3, "photos/b.jpg")));
    Graph reopened(root.path());
    QTRY_COMPARE(reopened.services->venueList().venues().size(), 1);
    QTRY_COMPARE(reopened.services->venueDerived().venueCatchesAt(0).size(), 1);
}

void TestAppServices::viewportEmptiesWhenTheLibraryChanges()
{
    QTemporaryDir first, second;
    Graph graph(first.path());
    AppServices &app = *graph.services;
    blockingWait(app.venueList().upsertVenue(lake("Inside", 53, -8)));
    app.viewportVenues().setBounds(54, 52, -7, -9);
    QTRY_COMPARE(app.viewportVenues().venues().size(), 1);

    blockingWait(app.settings().setLibraryRootPath(second.path()));
    QVERIFY(app.viewportVenues().venues().isEmpty());
    // The new library's store answers the next query.
    app.viewportVenues().setBounds(54, 52, -7, -9);
    QTest::qWait(50);
    QVERIFY(app.viewportVenues().venues().isEmpty());
}

void TestAppServices::viewportFollowsTheVenueList()
{
    // The viewport is read from the venue list with the store's bounds rule, and asks again for
    // the same bounds when the list changes: no move of the map is needed to show a new venue.
    QTemporaryDir root;
    Graph graph(root.path());
    AppServices &app = *graph.services;
    const auto names = [&app] {
        QStringList out;
        for (const Venue &v : app.viewportVenues().venues())
            out.append(v.name);
        out.sort();
        return out;
    };
    blockingWait(app.venueList().upsertVenue(lake("Inside", 53, -8)));
    blockingWait(app.venueList().upsertVenue(lake("Outside", 50, -8)));
    Venue reaching = lake("Reaching in", 51.5, -8); // its point is outside, its outline reaches in
    reaching.boundaryPoints = BoundaryPoints{{51.5, -8.1}, {52.1, -8.0}, {51.5, -7.9}};
    blockingWait(app.venueList().upsertVenue(reaching));
    app.viewportVenues().setBounds(54, 52, -7, -9);
    QTRY_COMPARE(names(), (QStringList{"Inside", "Reaching in"}));
    // The store's own query agrees.
    QCOMPARE(blockingWait(app.venueStore().findInBounds(54, -7, 52, -9)).size(), 2);

    blockingWait(app.venueList().upsertVenue(lake("New", 53.5, -7.5)));
    QTRY_COMPARE(names(), (QStringList{"Inside", "New", "Reaching in"}));
    blockingWait(app.venueList().deleteVenue(QStringLiteral("Inside")));
    QTRY_COMPARE(names(), (QStringList{"New", "Reaching in"}));
}

void TestAppServices::closingStopsARunningSyncFirst()
{
    QTemporaryDir root, photos;
    for (int i = 0; i < 12; ++i)
        QVERIFY(testsupport::writeJpeg(photos.filePath(QStringLiteral("IMG_%1.jpg").arg(i)),
                                       {52.9 + i, -8.3, DateTime::local(2024, 5, 1 + i, 7, 0), i}));
    auto graph = std::make_unique<Graph>(root.path());
    AppServices &app = *graph->services;
    QTRY_VERIFY(app.database().isConfigured());
    LogCapture log;
    QCoro::Task<void> syncing = app.sync().startSync(&app.catches(), photos.path(), &app.pendingPhotos(), &app.trips());
    QVERIFY(app.sync().isSyncing());

    // Closing with the sync under way: it is stopped and ends before the journal goes away.
    graph.reset();
    QCOMPARE(log.messages(LogLevel::Info, QStringLiteral("SyncProvider")).filter(QStringLiteral("Sync complete")).size(), 1);
    QTest::qWait(100); // nothing of the stopped run is left to resume
}

QTEST_GUILESS_MAIN(TestAppServices)
#include "test_app_services.moc"
