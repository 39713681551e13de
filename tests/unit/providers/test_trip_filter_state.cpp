// The trips screen's filter holder on real journal holders: the filter values, the derived
// lists, the filtered month map, and that each is recomputed only after its inputs changed.
#include <QtTest>

#include <QTemporaryDir>

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/trip_filter_state.h"
#include "services/database_service.h"
#include "utils/coro.h"

namespace {
// Without a species argument the optional stays empty, which is a catch of unknown species and not
// one with an empty name.
Catch makeCatch(const DateTime &date, const QString &photo, std::optional<QString> species = {})
{
    Catch c;
    c.title = QStringLiteral("Catch");
    c.date = date;
    c.latitude = 53.3;
    c.longitude = -6.2;
    c.imagePaths = {photo};
    c.species = std::move(species);
    return c;
}

FishingTrip makeTrip(const DateTime &day, std::optional<QString> venue)
{
    FishingTrip t;
    t.date = day;
    t.latitude = 53.3;
    t.longitude = -6.2;
    t.venueName = std::move(venue);
    return t;
}
} // namespace

class TestTripFilterState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void filtersAndDerivedValues();
    void recomputedOnlyAfterAChange();
    void qmlSetters();

private:
    // Declared outside the slots section, so QtTest does not run it as a test; the tests call it
    // when they need the data.
    void fill();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<FishingTripNotifier> m_trips;
    std::unique_ptr<CatchNotifier> m_catches;
};

void TestTripFilterState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>();
    blockingWait(m_db->configure(m_dir->path()));
    m_trips = std::make_unique<FishingTripNotifier>(*m_db);
    m_catches = std::make_unique<CatchNotifier>(*m_db);
}

void TestTripFilterState::cleanup()
{
    // Reverse order of init: the notifiers were built on the database and go before it, and the
    // database goes before the directory with its files is deleted.
    m_catches.reset();
    m_trips.reset();
    m_db.reset();
    m_dir.reset();
}

// Three days: 2025-06-14 at Lough Ree (Pike), 2025-06-20 without venue (Perch), 2024-08-02 at
// Lough Derg (Pike, Bream).
void TestTripFilterState::fill()
{
    // Only two trips are stored. 20 June 2025 has just a catch, yet it counts as a day in the trip
    // list, which gives three entries and the single one without a venue.
    blockingWait(m_trips->addTrip(makeTrip(DateTime::local(2025, 6, 14), QStringLiteral("Lough Ree"))));
    blockingWait(m_trips->addTrip(makeTrip(DateTime::local(2024, 8, 2), QStringLiteral("Lough Derg"))));
    blockingWait(m_catches->addCatch(makeCatch(DateTime::local(2025, 6, 14, 7), "a.jpg", QStringLiteral("Pike"))));
    blockingWait(m_catches->addCatch(makeCatch(DateTime::local(2025, 6, 20, 7), "b.jpg", QStringLiteral("Perch"))));
    blockingWait(m_catches->addCatch(makeCatch(DateTime::local(2024, 8, 2, 7), "c.jpg", QStringLiteral("Pike"))));
    blockingWait(m_catches->addCatch(makeCatch(DateTime::local(2024, 8, 2, 8), "d.jpg", QStringLiteral("Bream"))));
}

void TestTripFilterState::filtersAndDerivedValues()
{
    TripFilterState state(*m_trips, *m_catches, nullptr, 0);
    QVERIFY(state.journalEmpty());
    // Empty but not read yet: loaded once both the trips and the catches are.
    QVERIFY(!state.journalLoaded());
    QSignalSpy loaded(&state, &TripFilterState::journalLoadedChanged);
    m_trips->startLoad();
    QTRY_VERIFY(m_trips->isLoaded());
    // The trips alone are not enough. The signal count further down is 1 and not 2, as only the
    // second of the two loads completes the journal.
    QVERIFY(!state.journalLoaded());
    m_catches->startLoad();
    QTRY_VERIFY(state.journalLoaded());
    QCOMPARE(loaded.count(), 1);
    QSignalSpy tripsChanged(&state, &TripFilterState::tripsChanged);
    fill();
    QTRY_VERIFY(tripsChanged.count() > 0);
    QVERIFY(!state.journalEmpty());

    QCOMPARE(state.years(), (QList<int>{2024, 2025}));
    QCOMPARE(state.venueNames(), (QStringList{"Lough Derg", "Lough Ree"}));
    QCOMPARE(state.speciesList(), (QStringList{"Bream", "Perch", "Pike"}));
    QCOMPARE(state.tripsWithoutVenueCount(), 1);
    QCOMPARE(state.tripsWithoutVenue().first().trip.date, DateTime::local(2025, 6, 20));

    // No filter: the unfiltered list itself, and the month map from it.
    QVERIFY(!state.isActive());
    // Equal data pointers mean that both lists share one buffer, so without a filter nothing is
    // copied. Comparing the contents would not show that.
    QVERIFY(state.filteredTripList().constData() == state.tripList().constData());
    QCOMPARE(int(state.filteredCalendarTrips(2025, 6).size()), 2);

    QSignalSpy filtered(&state, &TripFilterState::filteredChanged);
    state.setSpeciesFilter(QStringLiteral("Pike"));
    QVERIFY(state.isActive());
    QCOMPARE(filtered.count(), 1);
    // Pike was caught on 14 June 2025 and 2 August 2024, so two days remain. In June 2025 the
    // Perch day drops out and one is left.
    QCOMPARE(state.filteredTripList().size(), 2);
    QCOMPARE(int(state.filteredCalendarTrips(2025, 6).size()), 1);
    QCOMPARE(state.filteredCalendarTrips(2025, 6).begin()->first, DateTime::local(2025, 6, 14));

    state.setYearFilter(2024);
    // The filters are combined: of the two Pike days only 2 August 2024 also matches the year.
    QCOMPARE(state.filteredTripList().size(), 1);
    QVERIFY(state.filteredCalendarTrips(2025, 6).empty());
    QCOMPARE(int(state.filteredCalendarTrips(2024, 8).size()), 1);

    // The panel's lists and the count ignore the filter.
    QCOMPARE(state.years(), (QList<int>{2024, 2025}));
    QCOMPARE(state.tripsWithoutVenueCount(), 1);

    // The same value again changes nothing.
    const int before = int(filtered.count());
    state.setYearFilter(2024);
    QCOMPARE(filtered.count(), before);

    // Whoever hears of the change reads the month made anew.
    int seenByWatcher = -1;
    connect(&state, &TripFilterState::filteredChanged, &state,
            [&] { seenByWatcher = int(state.filteredCalendarTrips(2025, 6).size()); });
    state.clearAll();
    QCOMPARE(seenByWatcher, 2);
    QVERIFY(!state.isActive());
    QCOMPARE(state.filteredTripList().size(), 3);
    QCOMPARE(int(state.filteredCalendarTrips(2025, 6).size()), 2);
}

void TestTripFilterState::recomputedOnlyAfterAChange()
{
    // Filled before the state is built, so these additions cannot cause a recomputation between
    // the reads compared below.
    fill();
    TripFilterState state(*m_trips, *m_catches, nullptr, 0);
    state.setVenueFilter(QStringLiteral("Lough Ree"));
    // This copy keeps the old buffer alive. A list made later therefore cannot land at the same
    // address, and the check for a different pointer after the new catch is reliable.
    const QList<TripWithCatches> first = state.filteredTripList();
    // Used only as an address to compare, never read through, so it does not matter that it goes
    // stale once the month is made again.
    const auto *month = state.filteredCalendarTrips(2025, 6).begin()->second.catches.constData();
    // Read again without a change: the very same values.
    QVERIFY(state.filteredTripList().constData() == first.constData());
    QVERIFY(state.filteredCalendarTrips(2025, 6).begin()->second.catches.constData() == month);
    const QStringList venues = state.venueNames();
    QVERIFY(state.venueNames().constData() == venues.constData());

    // A new catch: the list and the month are made again and hold it.
    QSignalSpy tripsChanged(&state, &TripFilterState::tripsChanged);
    // The catch falls on 14 June, the day of the Lough Ree trip, so it passes the venue filter
    // although it has no venue itself. That day then holds two catches, a.jpg and e.jpg.
    blockingWait(m_catches->addCatch(makeCatch(DateTime::local(2025, 6, 14, 9), "e.jpg")));
    QTRY_VERIFY(tripsChanged.count() > 0);
    QVERIFY(state.filteredTripList().constData() != first.constData());
    QCOMPARE(state.filteredTripList().first().catches.size(), 2);
    QCOMPARE(state.filteredCalendarTrips(2025, 6).begin()->second.catches.size(), 2);
}

void TestTripFilterState::qmlSetters()
{
    TripFilterState state(*m_trips, *m_catches, nullptr, 0);
    state.setYear(2025);
    // A QVariant made from an empty QString is still valid, so this sets a filter for the empty
    // name. Only an invalid or null variant takes the filter away.
    state.setVenue(QString());
    state.setSpecies(QStringLiteral("Pike"));
    QCOMPARE(state.yearValue(), QVariant(2025));
    QCOMPARE(state.venueValue(), QVariant(QString())); // an empty venue name is a value
    QVERIFY(state.venueValue().isValid());
    QCOMPARE(state.filters(), (TripFilters{2025, QString(), QStringLiteral("Pike")}));
    state.setVenue(QVariant());
    // A JavaScript null from QML arrives as a variant holding nullptr, which counts as valid in
    // itself. The setter has to treat it like an invalid one and clear the filter.
    state.setSpecies(QVariant::fromValue(nullptr));
    QVERIFY(!state.venueValue().isValid());
    QVERIFY(!state.speciesValue().isValid());
    // The year is still set, and one filter is enough to be active; only clearing that one too
    // ends it.
    QVERIFY(state.isActive());
    state.setYear(QVariant());
    QVERIFY(!state.isActive());
}

// No window is needed, but QTRY_VERIFY and the loads rely on the event loop of the application
// object made here.
QTEST_GUILESS_MAIN(TestTripFilterState)
#include "test_trip_filter_state.moc"
