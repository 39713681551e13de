/*
 * Tests the venue code from pure functions up to the stateful objects that a screen binds to. The
 * plain tests pass hand-made venues and catches to search, filter, matching and link functions and
 * compare the results with literal values. The stateful ones point a store at a temporary folder,
 * drive a list notifier over it, and check what the derived state, viewport and list model
 * publish. Much of that work is asynchronous, so order matters: the store is configured before it
 * is used, and a test either blocks on a returned task or waits for a signal. One long randomised
 * test compares incremental updates with a full recomputation after each step.
 */
#include <QtTest>
#include <QAbstractItemModelTester>

#include "utils/coro.h"
#include "utils/log.h"
#include "venues/portal_links.h"
#include "venues/providers/venue_list_model.h"
#include "model_snapshot.h"
#include "services/preference_store.h"
#include "venues/providers/first_run_catalog_prompt.h"
#include "venues/data/venue_database.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/venue_catch_filter_state.h"
#include "venues/providers/venue_derived_state.h"
#include "venues/providers/venue_filter_state.h"
#include "venues/providers/viewport_venues_notifier.h"

#include <QNetworkAccessManager>

#include <QCoro/QCoroSignal>

#include <GeographicLib/Geodesic.hpp>

#include <random>

namespace {

// Builds a venue that the store accepts. Each call takes a new id, so two calls with the same name
// give two different venues, which the replace, reload and model tests rely on. The default
// position is shared, so a test about distance has to pass its own coordinates.
Venue venue(const QString &name, qint64 ranking = 0, const QString &region = "Clare", VenueType type = VenueType::lake,
            double lat = 53.0, double lng = -8.0)
{
    Venue v;
    v.id = newVenueId();
    v.name = name;
    v.type = type;
    v.region = region;
    v.country = "IE";
    v.latitude = lat;
    v.longitude = lng;
    v.ranking = ranking;
    return v;
}

// The id is not set here; the randomised test, which compares catches by id, assigns its own.
// Weight, species and method stay absent unless given, which is a different case from an empty
// string.
Catch catchAt(double lat, double lng, const DateTime &date, std::optional<double> grams = std::nullopt,
              std::optional<QString> species = std::nullopt, std::optional<QString> method = std::nullopt)
{
    Catch c;
    c.title = "c";
    c.latitude = lat;
    c.longitude = lng;
    c.date = date;
    c.weightGrams = grams;
    c.species = species;
    c.method = method;
    return c;
}

// Turns the index lists returned by the filter functions into names, so a failed comparison shows
// readable text. The indices refer to positions in the unfiltered list.
QStringList names(const QList<Venue> &venues, const QList<int> &order)
{
    QStringList out;
    for (int i : order)
        out.append(venues[i].name);
    return out;
}

QStringList names(const QList<Venue> &venues)
{
    QStringList out;
    for (const auto &v : venues)
        out.append(v.name);
    return out;
}

// A venue store whose client reaches no service: what the list and state tests need.
struct OfflineStore {
    // Declaration order matters: the client takes the address of the network manager and the store
    // takes the client, so they are built in this order and destroyed in reverse.
    QNetworkAccessManager network;
    ServiceClient client{&network, "http://127.0.0.1:9"};
    VenueStorageService store{client};
};

} // namespace

// Qt Test runs the private slots as separate tests, and a slot ending in _data supplies the rows
// for the slot it is named after. The tests share no members, so they can be run singly or
// reordered.
class TestVenueState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fuzzyAndSearchScores_data();
    void fuzzyAndSearchScores();
    void filteredOrder();
    void filters();
    void recentVenues();
    void venueCatchFiltersAndSort();
    void speciesMethodsRegionsLists();
    void catalogueNearbyCatches();
    void updateCheckSelection();
    void listNotifierWritesThroughStore();
    void listNotifierLoadsOnNewRoot();
    void listNotifierLoadKeepsOverlappingWrites();
    void derivedStateFollowsInputs();
    void derivedStateStepsEqualRecomputation();
    void viewportDropsStaleAnswers();
    void viewportResetOnRootChange();
    void firstRunPrompt();
    void portalLinks();
    void listModel();
};

void TestVenueState::fuzzyAndSearchScores_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("score");
    // A lower score is a better match: 0 for a match at the start of the name, and -1 for no
    // match.
    QTest::newRow("prefix") << "Lough Derg" << "Clare" << 0 << "lough" << 0;
    // The score is the position of the match: "Derg" begins at index 6 of "Lough Derg".
    QTest::newRow("substring") << "Lough Derg" << "Clare" << 0 << "derg" << 6;
    // The letters l, d and g are found at positions 0, 6 and 9, which skips five and then two
    // characters. The expected 107 ranks such a scattered match well behind the substring score of
    // 6.
    QTest::newRow("fuzzy gaps") << "Lough Derg" << "Clare" << 0 << "ldg" << 107;
    QTest::newRow("case") << "Lough Derg" << "Clare" << 0 << "DERG" << 6;
    QTest::newRow("region") << "Lough Derg" << "Clare" << 0 << "clare" << 50;
    QTest::newRow("words") << "Lough Derg" << "Clare" << 0 << "derg clare" << 400;
    // Neither the name nor the region contains "canal", so this row can match only through the
    // label of the venue type, given here as the number 3.
    QTest::newRow("type label") << "Grand" << "Kildare" << 3 << "canal" << 50;
    QTest::newRow("no match") << "Lough Derg" << "Clare" << 0 << "zzz" << -1;
    // An empty query scores 0 rather than -1, so it excludes nothing.
    QTest::newRow("empty") << "Lough Derg" << "Clare" << 0 << "" << 0;
}

void TestVenueState::fuzzyAndSearchScores()
{
    QFETCH(QString, name);
    QFETCH(QString, region);
    QFETCH(int, type);
    QFETCH(QString, query);
    QFETCH(int, score);
    QCOMPARE(VenueSearch::_venueSearchScore(venue(name, 0, region, VenueType(type)), query), score);
}

void TestVenueState::filteredOrder()
{
    const QList<Venue> venues{venue("B", 5), venue("A", 9), venue("C", 9)};
    const auto none = [](int) { return false; };
    VenueListFilters f;
    // Without a query the higher ranking comes first and equal rankings fall back to the name: A
    // and C share 9, B has 5.
    QCOMPARE(names(venues, filteredVenueIndices(venues, f, {}, none)), (QStringList{"A", "C", "B"}));
    // The third argument lists recent venues by index. Index 0 is B, which moves to the front
    // despite the lowest ranking, while the others keep their order.
    QCOMPARE(names(venues, filteredVenueIndices(venues, f, {0}, none)), (QStringList{"B", "A", "C"}));
    // A query sorts by score and ignores the recent venues; blanks around it are dropped.
    const QList<Venue> lakes{venue("Lough Derg"), venue("Derg Lake"), venue("Other", 0, "Derg")};
    f.searchQuery = "  derg ";
    // "Derg Lake" matches at 0, "Lough Derg" at 6 and "Other" only through its region. Index 2 is
    // passed as recent, so "Other" would come first if recency still counted.
    QCOMPARE(names(lakes, filteredVenueIndices(lakes, f, {2}, none)), (QStringList{"Derg Lake", "Lough Derg", "Other"}));
}

void TestVenueState::filters()
{
    Venue hidden = venue("Hidden");
    hidden.hidden = true;
    Venue pike = venue("Pike Lake", 0, "Galway", VenueType::river);
    pike.fishSpecies = {"Pike"};
    const QList<Venue> venues{hidden, pike, venue("Plain")};
    // The predicate receives an index into the full list, not into the filtered result; index 1 is
    // "Pike Lake".
    const auto hasCatches = [](int i) { return i == 1; };
    auto run = [&](const VenueListFilters &f) { return names(venues, filteredVenueIndices(venues, f, {}, hasCatches)); };
    VenueListFilters f;
    QCOMPARE(run(f), (QStringList{"Pike Lake", "Plain"}));
    f.showHidden = true;
    QCOMPARE(run(f), (QStringList{"Hidden", "Pike Lake", "Plain"}));
    // The braces build a fresh filter, so showHidden is off again from here on. That is why the
    // Clare filter returns "Plain" alone although "Hidden" has the same region.
    QCOMPARE(run({.type = VenueType::river}), QStringList{"Pike Lake"});
    QCOMPARE(run({.region = QString("Clare")}), QStringList{"Plain"});
    // Region and species are compared exactly here, letter case included, unlike the species
    // filter on a venue's catches, which accepts "pike " for "Pike".
    QCOMPARE(run({.region = QString("clare")}), QStringList{});
    QCOMPARE(run({.species = QString("Pike")}), QStringList{"Pike Lake"});
    QCOMPARE(run({.species = QString("pike")}), QStringList{});
    QCOMPARE(run({.withCatches = true}), QStringList{"Pike Lake"});
}

void TestVenueState::recentVenues()
{
    // A to D lie one degree of latitude apart, about 111 km, so no catch can belong to two of
    // them. E is far away and has no catch at all.
    const QList<Venue> venues{venue("A", 0, "", VenueType::lake, 53, -8), venue("B", 0, "", VenueType::lake, 54, -8),
                              venue("C", 0, "", VenueType::lake, 55, -8), venue("D", 0, "", VenueType::lake, 56, -8),
                              venue("E", 0, "", VenueType::lake, 10, 10)};
    const QList<Catch> catches{catchAt(53, -8, DateTime::local(2024, 1, 1)), catchAt(54, -8, DateTime::local(2024, 3, 1)),
                               catchAt(55, -8, DateTime::local(2024, 2, 1)), catchAt(56, -8, DateTime::local(2023, 1, 1)),
                               catchAt(53, -8, DateTime::local(2024, 4, 1))};
    const auto indices = venueCatchIndices(venues, catches);
    // A venue's entry holds indices into the catch list in list order, not by date; A owns the
    // first and the last catch.
    QCOMPARE(indices[0], (QList<int>{0, 4}));
    // A venue counts by its latest catch. A leads because of April 2024; its January catch alone
    // would put it behind B (March) and C (February). D, last fished in 2023, and E, with no
    // catch, are left out.
    QCOMPARE(names(venues, recentVenueIndices(venues, catches, indices)), (QStringList{"A", "B", "C"}));
}

void TestVenueState::venueCatchFiltersAndSort()
{
    const QList<Catch> catches{catchAt(0, 0, DateTime::local(2024, 3, 5), 3000, "Pike", "Lure"),
                               catchAt(0, 0, DateTime::local(2023, 3, 9), std::nullopt, "Perch", "Fly"),
                               catchAt(0, 0, DateTime::local(2024, 6, 1), 1200, "Pike", "Fly")};
    // The weights differ from one another, so they identify the catches and their order; -1 marks
    // the one without a weight.
    auto weights = [](const QList<Catch> &list) {
        QList<double> out;
        for (const auto &c : list)
            out.append(c.weightGrams.value_or(-1));
        return out;
    };
    // Heaviest first, with a catch of unknown weight after the weighed ones.
    QCOMPARE(weights(filterVenueCatches(catches, {.sort = VenueCatchSort::heaviest})), (QList<double>{3000, 1200, -1}));
    QCOMPARE(weights(filterVenueCatches(catches, {})), (QList<double>{1200, 3000, -1})); // newest first
    // The month filter ignores the year: March 2024 and March 2023 both pass, still newest first.
    QCOMPARE(weights(filterVenueCatches(catches, {.month = 3})), (QList<double>{3000, -1}));
    // Filters combine, so a catch has to meet both. The perch was also caught on a fly and the
    // 3000 g pike on a lure, which leaves 1200.
    QCOMPARE(weights(filterVenueCatches(catches, {.species = QString("Pike"), .method = QString("Fly")})),
             (QList<double>{1200}));
    // A species letter case aside.
    QCOMPARE(weights(filterVenueCatches(catches, {.species = QString("pike ")})), (QList<double>{1200, 3000}));
    QVERIFY(filterVenueCatches(catches, {.species = QString("Zander")}).isEmpty());
}

void TestVenueState::speciesMethodsRegionsLists()
{
    // The second catch has a method that is present but empty and the third has none; the methods
    // list must drop both.
    const QList<Catch> catches{catchAt(0, 0, {}, {}, "pike", "Fly"), catchAt(0, 0, {}, {}, "Pike", QString()),
                               catchAt(0, 0, {}, {}, "Pike", std::nullopt), catchAt(0, 0, {}, {}, std::nullopt, "Lure")};
    QCOMPARE(venueCatchSpeciesList(catches), QStringList{"Pike"}); // once, as spelled most
    QCOMPARE(venueCatchMethodsList(catches), (QStringList{"Fly", "Lure"}));
    Venue a = venue("A", 0, "Galway");
    a.fishSpecies = {"Trout", "Pike"};
    Venue b = venue("B", 0, "");
    b.fishSpecies = {"Pike", "Bream"};
    // The species of the venues are merged, sorted and freed of repeats: "Pike" occurs in both
    // venues but once in the result.
    QCOMPARE(venueFishSpecies({a, b}), (QStringList{"Bream", "Pike", "Trout"}));
    // The empty region is kept as an entry and sorts first, whereas an empty method is dropped
    // from the methods list.
    QCOMPARE(venueRegions({a, b, venue("C", 0, "Galway")}), (QStringList{"", "Galway"}));
}

void TestVenueState::catalogueNearbyCatches()
{
    double lat14, lng14, lat16, lng16;
    // Places two points due east of the venue, at 1.4 km and 1.6 km, so that they fall on either
    // side of the radius used for a catalogue venue without an outline.
    GeographicLib::Geodesic::WGS84().Direct(53, -8, 90, 1400, lat14, lng14);
    GeographicLib::Geodesic::WGS84().Direct(53, -8, 90, 1600, lat16, lng16);
    // The farther catch comes first and the weights 1 and 2 tell them apart, so finding weight 2
    // at index 0 shows that the nearer one was kept and not merely the first in the list.
    const QList<Catch> catches{catchAt(lat16, lng16, {}, 1), catchAt(lat14, lng14, {}, 2)};
    Venue v = venue("Cat", 0, "", VenueType::lake, 53, -8);
    QCOMPARE(catalogueVenueNearbyCatches(v, catches).size(), 1);
    QCOMPARE(catalogueVenueNearbyCatches(v, catches)[0].weightGrams, std::optional<double>(2));
    // The triangle spans longitudes -7.99 to -7.96 and the catches lie near -7.979 and -7.976, so
    // both fall inside it. The farther one now counts even though it is beyond the radius.
    v.boundaryPoints = BoundaryPoints{{53.01, -7.99}, {52.99, -7.99}, {53.0, -7.96}};
    QCOMPARE(catalogueVenueNearbyCatches(v, catches).size(), 2);
    QCOMPARE(venueCatches(venue("Lib", 0, "", VenueType::lake, 53, -8), catches).size(), 2); // 2 km rule
}

void TestVenueState::updateCheckSelection()
{
    Venue a = venue("A"), b = venue("B"), c = venue("C");
    a.isDownloaded = true;
    a.publishedVersion = 3;
    b.isDownloaded = true;
    c.publishedVersion = 2;
    // A venue is checked only if it is downloaded and also has a published version. A meets both
    // conditions, B lacks the version and C is not downloaded. The result pairs the id with the
    // version held.
    QCOMPARE(venuesToCheckForUpdates({a, b, c}), (QList<IdAndVersion>{{a.id, 3}}));
    QVERIFY(venuesToCheckForUpdates({b, c}).isEmpty());
}

void TestVenueState::listNotifierWritesThroughStore()
{
    QTemporaryDir dir;
    OfflineStore offline;
    VenueStorageService &store = offline.store;
    blockingWait(store.configure(dir.path()));
    VenueListNotifier list(store);
    QSignalSpy changed(&list, &VenueListNotifier::venuesChanged);
    LogCapture log;

    blockingWait(list.upsertVenue(venue("b")));
    blockingWait(list.upsertVenue(venue("B")));
    blockingWait(list.upsertVenue(venue("a")));
    // Names are ordered and matched with letter case: "B" sorts before "a", and "b" and "B" are
    // two venues.
    QCOMPARE(names(list.venues()), (QStringList{"B", "a", "b"}));
    // Same name, another id: replaced in place.
    Venue again = venue("a", 7);
    blockingWait(list.upsertVenue(again));
    QCOMPARE(names(list.venues()), (QStringList{"B", "a", "b"}));
    QCOMPARE(list.venues()[1].id, again.id);
    // Updating a name that is not in the list leaves the list as it is, yet the venue is still
    // written to the store, as the reload below shows.
    blockingWait(list.updateVenue(venue("unknown")));
    QCOMPARE(list.venues().size(), 3);
    blockingWait(list.deleteVenue("B"));
    QCOMPARE(names(list.venues()), (QStringList{"a", "b"}));
    // One signal per call: four upserts, one update and one delete. The update signals even though
    // the visible list did not change.
    QCOMPARE(changed.size(), 6);
    QVERIFY(log.contains(LogLevel::Info, "VenueProvider", "Upserted venue: a"));
    QVERIFY(log.contains(LogLevel::Info, "VenueProvider", "Updated venue: unknown"));
    QVERIFY(log.contains(LogLevel::Info, "VenueProvider", "Deleted venue: B"));

    blockingWait(list.loadVenues());
    // The list replaces by name but the store keys by id, so the reload brings back both venues
    // called "a". It also brings in "unknown", while the deleted "B" stays gone.
    QCOMPARE(names(list.venues()), (QStringList{"a", "a", "b", "unknown"})); // the store keeps both ids of "a"
    QVERIFY(log.contains(LogLevel::Info, "VenueProvider", "Loaded 4 venues"));

    // A failing store leaves the list alone and reaches the caller.
    Venue bad = venue("zz");
    // A three-letter country code fails validation, while the "IE" used by the helper passes. The
    // exception travels through the awaited task, and the list still has its four entries.
    bad.country = "IRL";
    QVERIFY_THROWS_EXCEPTION(VenueValidationError, blockingWait(list.upsertVenue(bad)));
    QCOMPARE(list.venues().size(), 4);
}

void TestVenueState::listNotifierLoadsOnNewRoot()
{
    QTemporaryDir first, second;
    OfflineStore offline;
    VenueStorageService &store = offline.store;
    blockingWait(store.configure(first.path()));
    // Saved directly through the store, so the list does not know of it until it loads.
    blockingWait(store.save(venue("First")));
    VenueListNotifier list(store);
    QSignalSpy changed(&list, &VenueListNotifier::venuesChanged);
    list.libraryRootChanged(first.path());
    QVERIFY(list.venues().isEmpty()); // scheduled, not run inside the call
    QVERIFY(changed.wait(2000));
    QCOMPARE(names(list.venues()), QStringList{"First"});

    list.libraryRootChanged(first.path()); // same root: nothing
    list.libraryRootChanged(std::nullopt);  // none: nothing
    // Proves an absence by waiting: if either call had scheduled a load, its signal would arrive
    // during these 100 ms.
    QVERIFY(!changed.wait(100));
    // The store gets its new root separately and before the list is told, since the list reads
    // through the store and does not configure it.
    blockingWait(store.configure(second.path()));
    list.libraryRootChanged(second.path());
    // The second library is empty, but the signal is still sent, so listeners learn that the old
    // venues are gone.
    QVERIFY(changed.wait(2000));
    QVERIFY(list.venues().isEmpty());
}

// The store is read on a worker: a write published while a load reads is not lost when the
// load publishes, and a load overtaken by a change of library publishes the new library's list.
void TestVenueState::listNotifierLoadKeepsOverlappingWrites()
{
    QTemporaryDir first, second;
    OfflineStore offline;
    VenueStorageService &store = offline.store;
    blockingWait(store.configure(first.path()));
    constexpr int kMany = 3000; // long enough a read for the write to land inside it
    {
        // Fills the database in one bulk call, past the store and the notifier. The inner block
        // gives up this handle before the load begins.
        auto database = VenueDatabase::forPath(first.filePath(QStringLiteral("Lunkerlog/venue.db")));
        QList<Venue> many;
        // Padding to four digits, as in V0042, makes the order by name equal to the numeric order.
        for (int n = 0; n < kMany; ++n)
            many.append(venue(QStringLiteral("V%1").arg(n, 4, 10, QLatin1Char('0'))));
        VenuesDao(*database).upsertMany(many);
    }
    VenueListNotifier list(store);

    // A QCoro task starts running when it is called, not when it is awaited. Holding it here
    // leaves the load in progress while the next line writes.
    QCoro::Task<void> loading = list.loadVenues(); // reads on a worker from here
    blockingWait(list.upsertVenue(venue("New")));
    blockingWait(std::move(loading));
    // The count is the same whether the read saw the new venue or not: it must be neither lost nor
    // listed twice.
    QCOMPARE(list.venues().size(), kMany + 1);
    QCOMPARE(list.venues().first().name, QStringLiteral("New")); // sorted by name

    // The same overlap with a change of library in place of a write. The second library has no
    // venues, so any entry left at the end would come from the first.
    QCoro::Task<void> stale = list.loadVenues();
    blockingWait(store.configure(second.path()));
    blockingWait(std::move(stale));
    QVERIFY(list.venues().isEmpty());
}

void TestVenueState::derivedStateFollowsInputs()
{
    QTemporaryDir dir;
    OfflineStore offline;
    VenueStorageService &store = offline.store;
    blockingWait(store.configure(dir.path()));
    VenueListNotifier list(store);
    VenueFilterState filters;
    VenueCatchFilterState catchFilters;
    // The derived state works from the list and both filter objects, so they are declared before
    // it and outlive it.
    VenueDerivedState derived(list, filters, catchFilters);
    blockingWait(list.upsertVenue(venue("A", 1, "Clare", VenueType::lake, 53, -8)));
    blockingWait(list.upsertVenue(venue("B", 9, "Kerry", VenueType::lake, 52, -9)));
    // With no catches yet, ranking decides: B has 9 and A has 1.
    QCOMPARE(names(derived.filteredVenues()), (QStringList{"B", "A"}));
    QCOMPARE(derived.regions(), (QStringList{"Clare", "Kerry"}));

    // The first and last catches lie roughly 110 m and 70 m from A. The two near latitude 40 are
    // far from both venues and about 110 m from each other, so they form one unmatched location,
    // reported at the position of the first.
    derived.setCatches({catchAt(53.001, -8, DateTime::local(2024, 1, 1), 900), catchAt(40, 0, DateTime::local(2024, 1, 2)),
                        catchAt(40.001, 0, DateTime::local(2024, 1, 3)), catchAt(53, -8.001, DateTime::local(2024, 5, 1), 2000)});
    QCOMPARE(names(derived.filteredVenues()), (QStringList{"A", "B"})); // A holds the latest catch
    QCOMPARE(names(derived.recentVenues()), QStringList{"A"});
    // The index refers to the notifier's list, which is sorted by name, and not to the filtered
    // order; 0 is A.
    QCOMPARE(derived.venueCatchesAt(0).size(), 2);
    QCOMPARE(derived.unmatchedCatchLocations(), (QList<GeoPosition>{{40, 0}}));

    QSignalSpy filtered(&derived, &VenueDerivedState::filteredVenuesChanged);
    // setProperty returns true only for a declared property, so this also guards the name that QML
    // uses.
    QVERIFY(filters.setProperty("withCatches", true)); // as QML sets it
    filters.setWithCatchesFilter(true);                 // unchanged: no recomputation
    QCOMPARE(filtered.size(), 1);
    QCOMPARE(names(derived.filteredVenues()), QStringList{"A"});
    // "kerry" matches B by region, but the filter for venues with catches is still on and B has
    // none, so nothing remains.
    filters.setSearchQuery("kerry");
    QVERIFY(derived.filteredVenues().isEmpty());

    QVERIFY(catchFilters.setProperty("sort", 1));
    QVERIFY(catchFilters.filters().sort == VenueCatchSort::heaviest);
    // 13 is no month: the value is accepted as a write but clears the filter instead of being
    // stored.
    QVERIFY(catchFilters.setProperty("monthFilter", 13));
    QVERIFY(!catchFilters.filters().month);
    // The order comes from the sort set above: 2000 g before 900 g.
    const QList<Catch> sorted = derived.filteredVenueCatchesOf(list.venues()[0]);
    QCOMPARE(sorted.size(), 2);
    QCOMPARE(sorted[0].weightGrams, std::optional<double>(2000));
}

// The derived state follows appends, edits, removals, insertions, reloads and venue changes in
// steps; after every step it equals the values computed afresh from the definitions (the
// brute-force matching and clustering): catches at venue centres, either side of the 2 km and
// 10 km edges, inside outlines and far from every venue.
void TestVenueState::derivedStateStepsEqualRecomputation()
{
    QTemporaryDir dir;
    OfflineStore offline;
    VenueStorageService &store = offline.store;
    blockingWait(store.configure(dir.path()));
    // The fixed seed repeats the same draws with a given standard library, so a failing step can
    // be reached again. Adding or removing a single draw changes everything that follows.
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> uni(0, 1);
    const auto offset = [](double lat, double lng, double azimuth, double km) {
        GeoPosition p;
        GeographicLib::Geodesic::WGS84().Direct(lat, lng, azimuth, km * 1000, p.latitude, p.longitude);
        return p;
    };
    // Every third venue gets an outline of eight corners, 45 degrees apart and 1 to 5 km from its
    // centre. The irregular shapes put some nearby catches inside an outline and others outside.
    for (int i = 0; i < 60; ++i) {
        Venue v = venue(QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0')), i % 7, "Clare", VenueType::lake,
                        52.5 + uni(rng), -9 + 1.5 * uni(rng));
        if (i % 3 == 0) {
            BoundaryPoints outline;
            for (int k = 0; k < 8; ++k) {
                const GeoPosition p = offset(v.latitude, v.longitude, k * 45, 1 + 4 * uni(rng));
                outline.append({p.latitude, p.longitude});
            }
            v.boundaryPoints = outline;
        }
        blockingWait(store.save(v));
    }
    VenueListNotifier list(store);
    blockingWait(list.loadVenues());
    VenueFilterState filters;
    VenueCatchFilterState catchFilters;
    VenueDerivedState derived(list, filters, catchFilters);

    int made = 0;
    // Draws a catch near a random venue, so the list must not be empty. Below 0.3 it lies 2.45 to
    // 2.55 km away or, half the time, 1 to 2 km; below 0.5 it lies 10.4 to 10.6 km away; below
    // 0.75 it falls in a remote area; otherwise it sits on the venue's centre.
    const auto randomCatch = [&] {
        const Venue &v = list.venues()[int(uni(rng) * list.venues().size())];
        const double kind = uni(rng);
        GeoPosition p{v.latitude, v.longitude}; // 0 km
        if (kind < 0.3)
            p = offset(v.latitude, v.longitude, 360 * uni(rng), uni(rng) < 0.5 ? 2.45 + 0.1 * uni(rng) : 1 + uni(rng));
        else if (kind < 0.5)
            p = offset(v.latitude, v.longitude, 360 * uni(rng), 10.4 + 0.2 * uni(rng));
        else if (kind < 0.75)
            p = {40 + 2 * uni(rng), 2 * uni(rng)}; // far from every venue
        Catch c = catchAt(p.latitude, p.longitude, DateTime::local(2020 + int(uni(rng) * 5), 1 + int(uni(rng) * 12), 1));
        // The counter gives unique ids that survive edits and moves within the list, so comparing
        // ids also checks the order.
        c.id = QStringLiteral("c%1").arg(made++);
        return c;
    };
    const auto ids = [](const QList<Catch> &catches) {
        QStringList out;
        for (const Catch &c : catches)
            out.append(c.id);
        return out;
    };

    QList<Catch> catches;
    for (int step = 0; step < 120; ++step) {
        const double op = uni(rng);
        // Adds 1 to 20 catches. The size check keeps at least a few in the list, since the edit
        // and removal branches index into it.
        if (op < 0.35 || catches.size() < 5) {
            for (int k = 0, n = 1 + int(uni(rng) * 20); k < n; ++k)
                catches.append(randomCatch());
        } else if (op < 0.55) {
            // Keeps the id while moving the catch, so it may change venue or become unmatched. The
            // date changes only half the time, which tests a move both with and without a new
            // date.
            const int at = int(uni(rng) * catches.size());
            const Catch moved = randomCatch();
            catches[at].latitude = moved.latitude;
            catches[at].longitude = moved.longitude;
            catches[at].date = uni(rng) < 0.5 ? moved.date : catches[at].date;
            catches[at].title = QStringLiteral("edited");
        } else if (op < 0.7) {
            catches.removeAt(int(uni(rng) * catches.size()));
        } else if (op < 0.8) {
            // Inserting ahead of existing catches shifts their indices, which any stored index has
            // to follow.
            catches.insert(int(uni(rng) * catches.size()), randomCatch());
        } else if (op < 0.85) {
            std::shuffle(catches.begin(), catches.end(), rng); // a reload in another order
        } else if (op < 0.87) {
            // A copy with the same id and name, moved about 5.6 km north. An outline is not moved
            // with it, so centre and outline can then disagree.
            Venue v = list.venues()[int(uni(rng) * list.venues().size())];
            v.latitude += 0.05;
            blockingWait(list.upsertVenue(v));
        } else if (op < 0.89) {
            const int at = int(uni(rng) * list.venues().size());
            if (uni(rng) < 0.5) {
                blockingWait(list.deleteVenue(list.venues()[at].name));
            } else {
                // Used only for its position. The new venue lies less than 1 km east of it, often
                // within reach of existing catches, which then have to be reassigned.
                const Catch near = randomCatch();
                blockingWait(list.upsertVenue(venue(QStringLiteral("New %1").arg(step), 3, "Mayo", VenueType::river,
                                                    near.latitude, near.longitude + 0.01)));
            }
        } else if (op < 0.9) {
            // More venues at once than are followed one by one (a catalogue download).
            for (int k = 0; k < 20; ++k)
                blockingWait(store.save(venue(QStringLiteral("Batch %1-%2").arg(step).arg(k), 1, "Cork", VenueType::lake,
                                              52.5 + uni(rng), -9 + 1.5 * uni(rng))));
            // The batch goes straight to the store, so this load publishes the 20 additions in a
            // single change instead of 20 separate ones.
            blockingWait(list.loadVenues());
        } else {
            filters.setWithCatchesFilter(!filters.filters().withCatches);
        }
        // Called after each operation, including those that left the catches alone, so an
        // unchanged list is tested as well.
        derived.setCatches(catches);

        const QList<Venue> &venues = list.venues();
        for (int v = 0; v < venues.size(); ++v) {
            // Ids are compared in order, so the right catches in the wrong order also fail. QFAIL
            // leaves the test at once, and its message names the step and the venue.
            if (ids(derived.venueCatchesAt(v)) != ids(venueCatches(venues[v], catches)))
                QFAIL(qPrintable(QStringLiteral("step %1: catches of %2 differ").arg(step).arg(venues[v].name)));
        }
        // Rebuilds the unmatched positions from the definition, a catch with no nearby venue, in
        // catch order, then clusters them with the slow reference function.
        QList<GeoPosition> unmatched;
        for (const Catch &c : std::as_const(catches))
            if (findNearbyVenues(venues, c.latitude, c.longitude).isEmpty())
                unmatched.append({c.latitude, c.longitude});
        QCOMPARE(derived.unmatchedCatchLocations(), clusterLocationsBruteForce(unmatched));
        QCOMPARE(names(derived.recentVenues()),
                 names(venues, recentVenueIndices(venues, catches, venueCatchIndices(venues, catches))));
        // A new object on the same list and filters has no earlier state to carry over, so a
        // difference points to the step-by-step updates.
        VenueDerivedState fresh(list, filters, catchFilters);
        fresh.setCatches(catches);
        QCOMPARE(names(derived.filteredVenues()), names(fresh.filteredVenues()));
    }
    // Guards against an empty success: the comparisons above would also hold if no catch were ever
    // unmatched or no venue recent.
    QVERIFY(derived.unmatchedCatchLocations().size() > 1);
    QVERIFY(!derived.recentVenues().isEmpty());
}

void TestVenueState::viewportDropsStaleAnswers()
{
    // Answers are released by hand, in any order.
    QList<std::shared_ptr<QTimer>> gates;
    // The query function is passed in, so the test decides when an answer arrives. Each call adds
    // its timer to the list and then suspends until that timer fires; the north bound becomes the
    // venue name and shows which request was answered.
    ViewportVenuesNotifier viewport([&](double north, double, double, double) -> QCoro::Task<QList<Venue>> {
        auto gate = std::make_shared<QTimer>();
        gate->setSingleShot(true);
        gates.append(gate);
        co_await qCoro(gate.get(), &QTimer::timeout);
        co_return QList<Venue>{venue(QString::number(north))};
    });
    QSignalSpy changed(&viewport, &ViewportVenuesNotifier::venuesChanged);
    viewport.setBounds(1, 0, 1, 0);
    viewport.setBounds(2, 0, 1, 0);
    // Both queries are already waiting: the second request neither blocks on the first nor
    // replaces it.
    QCOMPARE(gates.size(), 2);
    // The newer request is answered first and published. The older answer then arrives late and
    // must be dropped, which leaves "2" and a single signal.
    gates[1]->start(0);
    QVERIFY(changed.wait(1000));
    gates[0]->start(0);
    QTest::qWait(50);
    QCOMPARE(names(viewport.venues()), QStringList{"2"});
    QCOMPARE(changed.size(), 1);

    // A failing query is logged and changes nothing.
    LogCapture log;
    ViewportVenuesNotifier failing([](double, double, double, double) -> QCoro::Task<QList<Venue>> {
        throw std::runtime_error("disk gone");
        // Not reached, but co_return is what makes the lambda a coroutine. Without it the
        // exception would leave the call itself instead of being delivered through the task.
        co_return QList<Venue>{};
    });
    failing.setBounds(1, 0, 1, 0);
    QTest::qWait(10);
    QVERIFY(log.contains(LogLevel::Warning, "VenuesInViewport", "findInBounds failed"));
}

void TestVenueState::viewportResetOnRootChange()
{
    QTemporaryDir dir;
    OfflineStore offline;
    VenueStorageService &store = offline.store;
    blockingWait(store.configure(dir.path()));
    blockingWait(store.save(venue("Inside", 0, "", VenueType::lake, 53, -8)));
    blockingWait(store.save(venue("Outside", 0, "", VenueType::lake, 10, 10)));
    ViewportVenuesNotifier viewport(store);
    viewport.libraryRootChanged(dir.path());
    // The bounds are north, south, east and west. They enclose 53, -8 and leave out 10, 10.
    viewport.setBounds(54, 52, -7, -9);
    // The answer arrives through the event loop, so the comparison is retried until it holds or
    // times out.
    QTRY_COMPARE(names(viewport.venues()), QStringList{"Inside"});
    // A new root empties the viewport within the call, so no wait is needed before the check.
    viewport.libraryRootChanged(QString("/elsewhere"));
    QVERIFY(viewport.venues().isEmpty());
}

void TestVenueState::firstRunPrompt()
{
    InMemoryPreferenceStore prefs;
    QVERIFY(shouldShowFirstRunCatalogPrompt(prefs));
    markFirstRunCatalogPromptShown(prefs);
    QVERIFY(!shouldShowFirstRunCatalogPrompt(prefs));
    // Fixes the stored key as well: under another key the saved answer would not be found and the
    // prompt would be shown again.
    QCOMPARE(prefs.getBool("venue_first_run_prompt_shown"), std::optional<bool>(true));
}

void TestVenueState::portalLinks()
{
    // The base address ends in a slash, and the links below must not double it.
    const PortalLinks links("https://portal.example/");
    QCOMPARE(links.addVenue().toString(), QStringLiteral("https://portal.example/venues/new"));
    // A whole number keeps one decimal place, so -8 is written as -8.0.
    QCOMPARE(links.addVenue(53.5, -8).toString(), QStringLiteral("https://portal.example/venues/new?lat=53.5&lng=-8.0"));
    // The coordinates are independent: a missing latitude drops its own parameter and leaves the
    // longitude in place.
    QCOMPARE(links.addVenue(std::nullopt, 7.25).toString(), QStringLiteral("https://portal.example/venues/new?lng=7.25"));
    QCOMPARE(links.editVenue("abc-1").toString(), QStringLiteral("https://portal.example/venues/abc-1/edit"));
    // The id has to stay one path segment, so its slash and question mark are escaped. Unescaped,
    // they would change the path or start a query.
    QCOMPARE(links.editVenue("../x?y").toString(QUrl::FullyEncoded),
             QStringLiteral("https://portal.example/venues/..%2Fx%3Fy/edit"));
    QUrl opened;
    // The opener is passed in, so no browser starts. Success returns no value; a refusal returns a
    // message containing the address.
    QCOMPARE(PortalLinks::open(links.addVenue(), [&](const QUrl &u) { opened = u; return true; }), std::nullopt);
    QCOMPARE(opened, links.addVenue());
    QCOMPARE(PortalLinks::open(links.addVenue(), [](const QUrl &) { return false; }),
             std::optional<QString>("Could not open https://portal.example/venues/new"));
}

void TestVenueState::listModel()
{
    VenueListModel model;
    // Watches the model's signals and structure on each change below and reports a broken model
    // contract as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Venue a = venue("A", 0, "Clare", VenueType::canal);
    a.boundaryPoints = BoundaryPoints{{1, 2}, {3, 4}};
    Venue b = venue("B");
    model.setVenues({a, b});
    QCOMPARE(model.rowCount(), 2);
    const QModelIndex first = model.index(0);
    QCOMPARE(model.data(first, VenueListModel::NameRole).toString(), QStringLiteral("A"));
    QCOMPARE(model.data(first, VenueListModel::TypeLabelRole).toString(), QStringLiteral("Canal"));
    QCOMPARE(model.data(first, VenueListModel::TypeIconRole).toString(), QStringLiteral("straighten"));
    QCOMPARE(model.data(first, VenueListModel::BoundaryPointsRole).toList().size(), 2);
    // A venue without an outline gives an invalid value, not an empty list, so a delegate can tell
    // the two apart.
    QVERIFY(!model.data(model.index(1), VenueListModel::BoundaryPointsRole).isValid());
    QVERIFY(model.roleNames().values().contains("typeColor"));

    // Rows are matched by name: a new venue is inserted, a changed one is changed in place.
    ModelSignalLog log(&model);
    b.ranking = 7;
    model.setVenues({venue("C"), a, b});
    // From A, B to C, A, B: C is inserted at row 0, and B, whose ranking changed, is reported at
    // row 2, its place after the insertion. A is unchanged and gives no signal.
    QCOMPARE(log.take(), (QStringList{"insert 0-0", "change 2-2"}));
    QCOMPARE(model.data(model.index(2), VenueListModel::RankingRole).toLongLong(), 7);
    model.setVenues({venue("C"), a, b});
    QCOMPARE(log.take(), QStringList{"change 0-0"}); // a new id for C
    // An empty list removes the three rows as one range rather than one by one.
    model.setPackages({});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(log.take(), QStringList{"remove 0-2"});
}

// Runs without a graphical application but with an event loop, which the timers, tasks and signal
// waits need. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestVenueState)
#include "test_venue_state.moc"
