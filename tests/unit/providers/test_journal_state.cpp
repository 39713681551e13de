/*
 * Tests the journal's state: functions that derive trips, months, species groups and tags from
 * plain lists, holders that keep a list in step with the database, and derived values that follow
 * those holders. The first slots call the functions on lists built by hand. The later ones write
 * through a holder and then compare its list, the stored rows and the captured log. Tasks the test
 * starts itself are run to their end with blockingWait, while loads and updates that run on their
 * own are awaited with the QTRY macros. Each slot gets a new database in its own temporary folder.
 */
#include <QtTest>

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/journal_derivations.h"
#include "providers/journal_values.h"
#include "providers/poi_notifier.h"
#include "providers/poi_registry.h"
#include "providers/trip_list.h"
#include "providers/settings_notifier.h"
#include "exceptions/validation_exception.h"
#include "services/database_service.h"
#include "services/preference_store.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QTemporaryDir>

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {
// The id doubles as the title, so ids() can name the catches in an expected list. Slots that add
// to a holder pass an empty id and let saving assign one.
Catch makeCatch(const QString &id, const DateTime &date, QStringList paths = {}, std::optional<QString> species = {})
{
    Catch c;
    c.id = id;
    c.title = id;
    c.date = date;
    c.latitude = 53.3;
    c.longitude = -6.2;
    c.imagePaths = std::move(paths);
    c.species = std::move(species);
    return c;
}

// The position differs from that of makeCatch, so a trip's own coordinates can be told from those
// a placeholder takes from a catch.
FishingTrip makeTrip(const QString &id, const DateTime &date)
{
    FishingTrip t;
    t.id = id;
    t.date = date;
    t.latitude = 1;
    t.longitude = 2;
    return t;
}

// The venue is the same for all, so places made here end up with the "Lough Ree" holder.
Poi makePoi(const QString &id, QStringList tags)
{
    Poi p;
    p.id = id;
    p.venueName = QStringLiteral("Lough Ree");
    p.type = QStringLiteral("parking");
    p.tags = std::move(tags);
    p.latitude = 53.5;
    p.longitude = -7.9;
    p.createdAt = DateTime::local(2024, 1, 1);
    return p;
}

// A holder whose load waits a little and then fails.
class SlowFailingHolder : public JournalHolder {
public:
    // The name given here is the one the failure is logged under.
    explicit SlowFailingHolder(DatabaseService &db) : JournalHolder(db, QStringLiteral("SlowHolder"), nullptr) {}
    QCoro::Task<void> load() override
    {
        // Suspends the load, so that startLoad() has returned to the test before the exception is
        // thrown.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        throw std::runtime_error("disk gone");
    }
};

// Overwrites the stack below the caller, where the frames of the calls it made before lay.
[[gnu::noinline]] void scribbleStack()
{
    // volatile keeps the writes from being dropped as useless, and noinline gives the array a
    // frame of its own below the caller.
    volatile unsigned char junk[16384];
    for (auto &b : junk)
        b = 0xA5;
}

// Takes the answer by value: the coroutine keeps its own copy across the wait, whatever happens to
// the caller's. The delay leaves time to change or remove a trip while the request is out.
QCoro::Task<std::optional<WeatherData>> slowWeather(std::optional<WeatherData> answer)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    co_return answer;
}

QCoro::Task<void> failAfterAWhile()
{
    // Without this wait the task would fail while it is being started, not afterwards.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("lost");
}

// Keeps the order of the list, so comparing the result checks the order as well as the members.
QStringList ids(const QList<Catch> &catches)
{
    QStringList out;
    for (const Catch &c : catches)
        out << c.id;
    return out;
}
} // namespace

class TestJournalState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tripListGroupsByDayWithPlaceholders();
    void tripListLaterTripOfADayWins();
    void calendarMonth();
    void catchesBySpecies();
    void poiTagsAndFilter();

    void holdersWriteThroughAndPublishNewLists();
    void failedSaveLeavesListUnchanged();
    void addCatchSkipsSharedPhotoPath();
    void ensureTripForDateReusesTheDay();
    void ensureTripForDateFindsStoredTrip();
    void fetchWeatherStoresOrLeavesTrip();
    void owedWeatherIsAskedAgainOncePerRun();
    void fetchWeatherKeepsEditsMadeWhileWaiting();
    void failedLoadIsLoggedAfterStartReturned();
    void detachedTaskFailureIsLogged();
    void loadsWhenLibraryRootChanges();
    void poiRegistryGivesSameHolder();
    void derivedValuesFollowTheirHolders();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
};

void TestJournalState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>();
    blockingWait(m_db->configure(m_dir->path()));
}

// The holders are locals of the slots and use the database by reference, so they are gone before
// it is reset here.
void TestJournalState::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestJournalState::tripListGroupsByDayWithPlaceholders()
{
    // The two catches of the 14th are not neighbours, so grouping has to go by day and not by runs
    // in the list.
    const QList<Catch> catches{
        makeCatch("a", DateTime::local(2025, 6, 14, 9)),
        makeCatch("b", DateTime::local(2025, 6, 15, 7)),
        makeCatch("c", DateTime::local(2025, 6, 14, 6)),
    };
    // "lonely" has no catch on its day and must not show up, which is why the list below has two
    // entries for three days.
    const QList<FishingTrip> trips{makeTrip("t14", DateTime::local(2025, 6, 14)),
                                   makeTrip("lonely", DateTime::local(2025, 1, 1))};
    const QList<TripWithCatches> list = tripListProvider(trips, catches);
    QCOMPARE(list.size(), 2);
    // Newest day first; the 15th has no stored trip: placeholder at the first catch's position.
    QCOMPARE(list[0].trip.id, QString());
    // The catch was made at 07:00; a placeholder carries the start of its day.
    QCOMPARE(list[0].trip.date, DateTime::local(2025, 6, 15));
    QCOMPARE(list[0].trip.latitude, 53.3);
    QVERIFY(!list[0].trip.conditions);
    QCOMPARE(ids(list[0].catches), QStringList{"b"});
    QCOMPARE(list[1].trip.id, QStringLiteral("t14"));
    QCOMPARE(ids(list[1].catches), (QStringList{"a", "c"})); // list order, not time order
}

void TestJournalState::tripListLaterTripOfADayWins()
{
    const QList<Catch> catches{makeCatch("a", DateTime::local(2025, 6, 14, 9))};
    // Midnight and noon of one day both match the catch at 09:00, as only the day counts. "second"
    // is the later one both in the list and by hour.
    const QList<FishingTrip> trips{makeTrip("first", DateTime::local(2025, 6, 14)),
                                   makeTrip("second", DateTime::local(2025, 6, 14, 12))};
    QCOMPARE(tripListProvider(trips, catches).at(0).trip.id, QStringLiteral("second"));
    QVERIFY(tripListProvider(trips, {}).isEmpty());
}

void TestJournalState::calendarMonth()
{
    // The first two catches are 40 minutes apart but on either side of the month's start, so only
    // the second belongs to June.
    const QList<Catch> catches{makeCatch("may31", DateTime::local(2025, 5, 31, 23, 30)),
                               makeCatch("jun1", DateTime::local(2025, 6, 1, 0, 10)),
                               makeCatch("jun20", DateTime::local(2025, 6, 20, 12))};
    const auto month = calendarTripsProvider(tripListProvider({}, catches), 2025, 6);
    QCOMPARE(month.size(), size_t(2));
    // The key is the start of the day, although the catch was made at 00:10.
    QVERIFY(month.count(DateTime::local(2025, 6, 1)) == 1);
    QCOMPARE(ids(month.at(DateTime::local(2025, 6, 20)).catches), QStringList{"jun20"});
    // The same month of another year is empty: the year has to match too.
    QVERIFY(calendarTripsProvider(tripListProvider({}, catches), 2024, 6).empty());
}

void TestJournalState::catchesBySpecies()
{
    // "none" has no species and appears in no group. Of the other three, two are spelled "Pike"
    // and one "pike", so the group is named "Pike".
    const QList<Catch> catches{makeCatch("p1", DateTime::local(2025, 1, 1), {}, QStringLiteral("Pike")),
                               makeCatch("none", DateTime::local(2025, 1, 2)),
                               makeCatch("lp", DateTime::local(2025, 1, 3), {}, QStringLiteral("pike")),
                               makeCatch("p2", DateTime::local(2025, 1, 4), {}, QStringLiteral("Pike"))};
    // Pike and pike are one species, named as most catches spell it.
    const auto groups = catchesBySpeciesProvider(catches);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups[0].first, QStringLiteral("Pike"));
    // The group runs from 4 January back to 1 January, the reverse of the input.
    QCOMPARE(ids(groups[0].second), (QStringList{"p2", "lp", "p1"}));
}

void TestJournalState::poiTagsAndFilter()
{
    const QList<Poi> pois{makePoi("1", {"parking", "toilets"}), makePoi("2", {"Boat"}), makePoi("3", {"parking"}),
                          makePoi("4", {})};
    // "parking" is on two places but listed once, and the place without tags adds nothing.
    QCOMPARE(venuePoiTagsProvider(pois), (QStringList{"Boat", "parking", "toilets"}));
    // No filter lets all four through, the untagged one included.
    QCOMPARE(filteredVenuePoiProvider(pois, {}).size(), 4);
    const QList<Poi> parking = filteredVenuePoiProvider(pois, {"parking"});
    QCOMPARE(parking.size(), 2);
    QCOMPARE(parking[0].id, QStringLiteral("1"));
    QCOMPARE(parking[1].id, QStringLiteral("3"));
}

void TestJournalState::holdersWriteThroughAndPublishNewLists()
{
    LogCapture log;
    CatchNotifier catches(*m_db);
    QSignalSpy changed(&catches, &CatchNotifier::changed);
    const std::optional<Catch> added = blockingWait(catches.addCatch(makeCatch({}, DateTime::local(2025, 6, 14, 9))));
    QVERIFY(added && !added->id.isEmpty());
    // A copy of the list as it is before the edit, kept to show that the update below does not
    // reach into it.
    const QList<Catch> published = catches.catches();
    QCOMPARE(changed.count(), 1);
    QVERIFY(log.contains(LogLevel::Info, "CatchProvider", "Added catch: " + added->title + " (id=" + added->id + ")"));

    Catch edited = *added;
    edited.title = QStringLiteral("Renamed");
    blockingWait(catches.updateCatch(edited));
    QCOMPARE(published.at(0).title, added->title); // the earlier list is not changed in place
    QCOMPARE(catches.catches().at(0).title, QStringLiteral("Renamed"));
    QCOMPARE(blockingWait(m_db->getAllCatches()).at(0).title, QStringLiteral("Renamed"));

    blockingWait(catches.removeCatch(added->id));
    QVERIFY(catches.catches().isEmpty());
    QVERIFY(blockingWait(m_db->getAllCatches()).isEmpty());
    QVERIFY(log.contains(LogLevel::Info, "CatchProvider", "Removed catch: " + added->id));

    PendingPhotoNotifier pending(*m_db);
    PendingPhoto photo;
    photo.imagePath = QStringLiteral("photos/pending/x.jpg");
    blockingWait(pending.addPendingPhoto(photo));
    QCOMPARE(pendingPhotoCountProvider(pending.photos()), 1);
    QVERIFY(log.contains(LogLevel::Info, "PendingPhotoProvider", "Added pending photo: photos/pending/x.jpg"));
    // A second holder on the same database starts empty, so what it shows after loading must have
    // come from storage.
    PendingPhotoNotifier reloaded(*m_db);
    blockingWait(reloaded.loadPendingPhotos());
    QCOMPARE(reloaded.photos().size(), 1);
    QVERIFY(log.contains(LogLevel::Info, "PendingPhotoProvider", "Loaded 1 pending photos"));
}

void TestJournalState::failedSaveLeavesListUnchanged()
{
    CatchNotifier catches(*m_db);
    Catch invalid = makeCatch({}, DateTime::local(2025, 6, 14, 9));
    invalid.title.clear();
    // Other slots store catches with an empty title, so the latitude is what gets this one
    // refused. The exception reaches the caller, and the list is left without the catch.
    invalid.latitude = 123; // out of range
    QVERIFY_THROWS_EXCEPTION(ValidationException, blockingWait(catches.addCatch(invalid)));
    QVERIFY(catches.catches().isEmpty());

    FishingTripNotifier trips(*m_db);
    FishingTrip unknown = makeTrip("nope", DateTime::local(2025, 6, 14));
    // With one known trip in the list, an update that appended the unknown one would make the size
    // 2.
    blockingWait(trips.addTrip(makeTrip({}, DateTime::local(2025, 6, 13))));
    blockingWait(trips.updateTrip(unknown)); // stored, but no element has that id
    QCOMPARE(trips.trips().size(), 1);
}

void TestJournalState::addCatchSkipsSharedPhotoPath()
{
    LogCapture log;
    CatchNotifier catches(*m_db);
    blockingWait(catches.addCatch(makeCatch({}, DateTime::local(2025, 6, 14, 9), {"photos/2025/06/a.jpg"})));
    // One common path out of two is enough to skip the catch, although the shared one comes
    // second. The warning names the first path of the skipped catch, not the shared one.
    const auto skipped = blockingWait(catches.addCatch(
        makeCatch({}, DateTime::local(2025, 6, 14, 9), {"photos/2025/06/new.jpg", "photos/2025/06/a.jpg"})));
    QVERIFY(!skipped);
    QVERIFY(log.contains(LogLevel::Warning, "CatchProvider", "Duplicate catch skipped: photos/2025/06/new.jpg"));
    // Catches without photos are never duplicates.
    blockingWait(catches.addCatch(makeCatch({}, DateTime::local(2025, 6, 14, 9))));
    // Same as the catch before it. With the first catch that makes three; the skipped one is in
    // neither the list nor the database.
    blockingWait(catches.addCatch(makeCatch({}, DateTime::local(2025, 6, 14, 9))));
    QCOMPARE(catches.catches().size(), 3);
    QCOMPARE(blockingWait(m_db->getAllCatches()).size(), 3);
}

void TestJournalState::ensureTripForDateReusesTheDay()
{
    LogCapture log;
    FishingTripNotifier trips(*m_db);
    const FishingTrip first = blockingWait(trips.ensureTripForDate(DateTime::local(2024, 5, 18, 6, 42), 53.1, -6.1));
    // 21:05 falls on the same day as 06:42, so the first trip is returned although the position is
    // another one.
    const FishingTrip second = blockingWait(trips.ensureTripForDate(DateTime::local(2024, 5, 18, 21, 5), 9, 9));
    QVERIFY(!first.id.isEmpty());
    QCOMPARE(second.id, first.id);
    // The time of day is cut off, so that later calls can find the trip by its day.
    QCOMPARE(first.date, DateTime::local(2024, 5, 18));
    QCOMPARE(first.latitude, 53.1);
    QCOMPARE(trips.trips().size(), 1);
    QCOMPARE(blockingWait(m_db->getAllTrips()).size(), 1);
    QCOMPARE(log.messages("TripProvider"),
             (QStringList{QString::fromUtf8("Created trip for 2024-05-18 00:00:00.000 (no venue \u2014 user picks later)"),
                          "Reused existing trip for 2024-05-18 00:00:00.000"}));
}

void TestJournalState::ensureTripForDateFindsStoredTrip()
{
    FishingTrip stored = makeTrip({}, DateTime::local(2024, 5, 18));
    blockingWait(m_db->saveTrip(stored));
    // The holder's own list is empty, so the day has to be looked up in the database; otherwise a
    // second trip would be made. The trip found there joins the list.
    FishingTripNotifier trips(*m_db); // not loaded
    const FishingTrip got = blockingWait(trips.ensureTripForDate(DateTime::local(2024, 5, 18, 10), 0, 0));
    QCOMPARE(got.id, stored.id);
    QCOMPARE(trips.trips().size(), 1);
    QCOMPARE(blockingWait(m_db->getAllTrips()).size(), 1);
}

void TestJournalState::fetchWeatherStoresOrLeavesTrip()
{
    LogCapture log;
    // Empty at first, which stands for a source that has no data. This and the list below are
    // declared before the holder because its lambda refers to them.
    std::optional<WeatherData> answer;
    QList<DateTime> asked;
    FishingTripNotifier trips(*m_db, [&](DateTime date, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        asked << date;
        co_return answer;
    });
    FishingTrip trip = blockingWait(trips.ensureTripForDate(DateTime::local(2024, 5, 18, 7), 53, -6));
    // Set on this copy only, not in storage.
    trip.humidityPercent = 50; // a value the empty result must not reach storage with
    const FishingTrip unchanged = blockingWait(trips.fetchWeatherForTrip(trip));
    // The caller gets back the trip that was passed in, while the stored one keeps its own fields.
    QCOMPARE(unchanged, trip);
    QVERIFY(!blockingWait(m_db->getAllTrips()).at(0).humidityPercent);
    QVERIFY(log.contains(LogLevel::Warning, "TripProvider", "No weather data for trip 2024-05-18 00:00:00.000"));

    WeatherData w;
    w.temperatureHighCelsius = 18.5;
    w.weatherCode = 3;
    w.conditions = QStringLiteral("Overcast");
    answer = w;
    // The copy still says 50 for humidity and the weather has no humidity, so the stored field
    // must end up empty.
    blockingWait(trips.fetchWeatherForTrip(trip));
    const FishingTrip stored = blockingWait(m_db->getAllTrips()).at(0);
    QCOMPARE(stored.temperatureHighCelsius, std::optional<double>(18.5));
    QCOMPARE(stored.conditions, std::optional<QString>("Overcast"));
    QVERIFY(!stored.humidityPercent); // absent values clear the field
    QCOMPARE(trips.trips().at(0).weatherCode, std::optional<int>(3));
    // One request for each call, including the one that got nothing.
    QCOMPARE(asked.size(), 2);
    QVERIFY(log.contains(LogLevel::Info, "TripProvider", "Weather fetched for trip 2024-05-18 00:00:00.000"));
}

// A fetch that gets nothing marks the stored trip; the next run asks again for the marked trips
// only, once, and a trip that gets its weather loses the mark.
void TestJournalState::owedWeatherIsAskedAgainOncePerRun()
{
    std::optional<WeatherData> answer;
    QList<DateTime> asked;
    const auto source = [&](DateTime date, double, double) -> QCoro::Task<std::optional<WeatherData>> {
        asked << date;
        const std::optional<WeatherData> copy = answer; // GCC 12 moves a captured reference on co_return
        co_return copy;
    };
    {
        // Stands for one run of the program. The holder ends with the block, so the marks have to
        // reach the next one through the database.
        FishingTripNotifier first(*m_db, source);
        for (int day : {1, 2, 3})
            blockingWait(first.ensureTripForDate(DateTime::local(2024, 6, day, 7), 53, -6));
        // The source has nothing to give yet, so days 1 and 2 get marked. Day 3 is not asked for
        // and stays unmarked.
        for (int day : {1, 2})
            blockingWait(first.fetchWeatherForTrip(*first.getTripByDateFromState(DateTime::local(2024, 6, day))));
        QCOMPARE(first.getTripByDateFromState(DateTime::local(2024, 6, 1))->weatherRetryDue, true);
        QCOMPARE(first.getTripByDateFromState(DateTime::local(2024, 6, 3))->weatherRetryDue, false);
        QVERIFY(!first.getTripByDateFromState(DateTime::local(2024, 6, 1))->conditions);
    }
    // Cleared so that the counts below cover the second run alone.
    asked.clear();
    WeatherData w;
    w.weatherCode = 3;
    w.conditions = QStringLiteral("Overcast");
    answer = w;
    FishingTripNotifier next(*m_db, source);
    QCOMPARE(blockingWait(next.retryDueWeather()), 0); // not loaded yet: nothing to go by
    // Returns before the trips are there, hence the wait. The call made before loading does not
    // use up the one retry of this run, as the next one still asks for two trips.
    next.startLoad();
    QTRY_VERIFY(next.isLoaded());
    QCOMPARE(blockingWait(next.retryDueWeather()), 2);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(blockingWait(next.retryDueWeather()), 0); // once per run
    QCOMPARE(asked.size(), 2);
    // Both marked trips got their weather, so no mark is left in the database for a further run.
    for (const FishingTrip &t : blockingWait(m_db->getAllTrips()))
        QVERIFY(!t.weatherRetryDue);
    QCOMPARE(next.getTripByDateFromState(DateTime::local(2024, 6, 2))->conditions, std::optional<QString>("Overcast"));
    QVERIFY(!next.getTripByDateFromState(DateTime::local(2024, 6, 3))->conditions); // never owed, never asked
}

void TestJournalState::fetchWeatherKeepsEditsMadeWhileWaiting()
{
    WeatherData w;
    w.temperatureHighCelsius = 21;
    w.conditions = QStringLiteral("Clear sky");
    FishingTripNotifier trips(*m_db, [w](DateTime, double, double) { return slowWeather(w); });
    const FishingTrip asked = blockingWait(trips.ensureTripForDate(DateTime::local(2024, 5, 18, 7), 53, -6));
    const FishingTrip other = blockingWait(trips.ensureTripForDate(DateTime::local(2024, 5, 19, 7), 53, -6));

    // The venue is picked while the weather request is out.
    QCoro::Task<FishingTrip> fetching = trips.fetchWeatherForTrip(asked);
    // Built from the trip as it was when the request went out. The update finishes during the 30
    // ms wait, so the weather comes back to a trip that has changed meanwhile.
    FishingTrip edited = asked;
    edited.venueName = QStringLiteral("Lough Ree");
    blockingWait(trips.updateTrip(edited));
    const FishingTrip result = blockingWait(std::move(fetching));
    // Has both the venue and the weather. Writing back the copy the fetch was started with would
    // have lost the venue.
    const FishingTrip stored = *blockingWait(m_db->getTripByDate(asked.date));
    QCOMPARE(stored.venueName, std::optional<QString>("Lough Ree"));
    QCOMPARE(stored.conditions, std::optional<QString>("Clear sky"));
    QCOMPARE(result, stored);
    QCOMPARE(trips.trips().at(0), stored);

    // A trip removed while its weather was on the way is not written back.
    LogCapture log;
    QCoro::Task<FishingTrip> lost = trips.fetchWeatherForTrip(other);
    // Removed while the request is still waiting for its answer.
    blockingWait(trips.removeTrip(other.id));
    // The fetch has to run to its end first; checked earlier, the trip would be absent whether or
    // not the fetch writes it back.
    blockingWait(std::move(lost));
    QVERIFY(!blockingWait(m_db->getTripByDate(other.date)));
    QCOMPARE(trips.trips().size(), 1);
    QVERIFY(!log.contains(LogLevel::Info, "TripProvider", "Weather fetched for trip 2024-05-19 00:00:00.000"));
}

void TestJournalState::failedLoadIsLoggedAfterStartReturned()
{
    LogCapture log;
    SlowFailingHolder holder(*m_db);
    // The load is now waiting in its sleep, and the calls that started it have returned.
    // Overwriting their old stack space next turns into junk whatever the load might still refer
    // to there.
    holder.startLoad();
    scribbleStack();
    QTRY_VERIFY(log.contains(LogLevel::Error, "SlowHolder", "Load failed"));
    QVERIFY(holder.isLoaded()); // finished, if empty: views may say so
}

void TestJournalState::detachedTaskFailureIsLogged()
{
    LogCapture log;
    // A plain QObject, so the failure is logged under that class name. It has to outlive the wait
    // below, since the task fails only after startDetached() has returned.
    QObject context;
    startDetached(&context, failAfterAWhile());
    QTRY_VERIFY(log.contains(LogLevel::Error, "QObject", "Background task failed"));
}

void TestJournalState::loadsWhenLibraryRootChanges()
{
    Catch c = makeCatch({}, DateTime::local(2025, 6, 14, 9));
    blockingWait(m_db->saveCatch(c));

    InMemoryPreferenceStore store;
    // Set before the settings are read, so they start with the folder that init() gave the
    // database.
    store.setString(QStringLiteral("library_root_path"), m_dir->path());
    // Hands out a pointer to the local store, which is declared first and so outlives the
    // settings.
    SettingsNotifier settings([&]() -> QCoro::Task<PreferenceStore *> { co_return &store; }, {});
    QTRY_VERIFY(settings.state().isLoaded);

    LogCapture log;
    CatchNotifier catches(*m_db);
    // No load is started by hand in this slot: following the settings is what brings the catches
    // in.
    catches.followSettings(&settings);
    QVERIFY(catches.catches().isEmpty()); // scheduled, not run inside the constructor step
    QVERIFY(!catches.isLoaded());
    QTRY_COMPARE(catches.catches().size(), 1);
    QVERIFY(catches.isLoaded());
    QVERIFY(log.contains(LogLevel::Info, "CatchProvider", "Loaded 1 catches"));

    // Another root reloads, not loaded until its lists are read; the same root again does not.
    QTemporaryDir other;
    // The database is moved before the setting changes, so the reload that follows reads the new,
    // empty one.
    blockingWait(m_db->configure(other.path()));
    QList<bool> loadedSeen;
    connect(&catches, &JournalHolder::loadedChanged, this, [&] { loadedSeen << catches.isLoaded(); });
    blockingWait(settings.setLibraryRootPath(other.path()));
    QTRY_VERIFY(catches.catches().isEmpty());
    // The holder reports not loaded when the reload begins and loaded when it ends, once each.
    QTRY_COMPARE(loadedSeen, (QList<bool>{false, true}));
    log.clear();
    // Changes the settings but not the root, so it must not set off a load.
    blockingWait(settings.setUnitSystem(UnitSystem::imperial));
    // Gives a wrongly scheduled reload time to run and write to the log; checked at once, the log
    // would be empty in either case.
    QTest::qWait(20);
    QVERIFY(log.messages("CatchProvider").isEmpty());
}

void TestJournalState::poiRegistryGivesSameHolder()
{
    Poi stored = makePoi({}, {"parking"});
    blockingWait(m_db->savePoi(stored));
    PoiRegistry registry(*m_db);
    // Made on first request and handed out again for the same venue, so callers share one list.
    // Its load starts on its own, which is why the size is awaited below.
    PoiNotifier *a = registry.venuePoiProvider(QStringLiteral("Lough Ree"));
    QCOMPARE(registry.venuePoiProvider(QStringLiteral("Lough Ree")), a);
    QVERIFY(registry.venuePoiProvider(QStringLiteral("Other")) != a);
    QTRY_COMPARE(a->pois().size(), 1);
    blockingWait(a->addPoi(makePoi({}, {"boat"})));
    QCOMPARE(blockingWait(m_db->getPoisForVenue("Lough Ree")).size(), 2);
    // Takes away the place that came from storage and leaves the one added through the holder.
    blockingWait(a->removePoi(stored.id));
    QCOMPARE(a->pois().size(), 1);
    QCOMPARE(a->pois().at(0).tags, QStringList{"boat"});
}

void TestJournalState::derivedValuesFollowTheirHolders()
{
    FishingTripNotifier trips(*m_db);
    CatchNotifier catches(*m_db);
    PendingPhotoNotifier pending(*m_db);
    PoiRegistry pois(*m_db);
    TripList tripList(trips, catches, nullptr, 0);
    JournalValues values(tripList, catches, pending, pois);

    // Made once per key; read before and after a change.
    DerivedValue<JournalValues::CalendarMonth> *may = values.calendarTrips(2025, 5);
    // The same object for the same month, so a pointer can be kept and goes on following the
    // holders.
    QCOMPARE(values.calendarTrips(2025, 5), may);
    QVERIFY(values.calendarTrips(2025, 6) != may);
    // Read while still empty, so that a value kept from this first read would fail the checks
    // after the change.
    QVERIFY(may->value().empty());
    QSignalSpy mayChanged(may, &DerivedValueBase::changed);
    blockingWait(catches.addCatch(makeCatch({}, DateTime::local(2025, 5, 18, 9), {"a.jpg"}, QStringLiteral("Pike"))));
    blockingWait(catches.addCatch(makeCatch({}, DateTime::local(2025, 6, 2, 9), {"b.jpg"}, QStringLiteral("Perch"))));
    // Waits for at least one signal; how many arrive for the two catches is left open.
    QTRY_VERIFY(mayChanged.count() > 0);
    // Only the catch of 18 May counts here. The one of 2 June shows up in the June value.
    QCOMPARE(int(may->value().size()), 1);
    QCOMPARE(may->value().begin()->first, DateTime::local(2025, 5, 18));
    QCOMPARE(int(values.calendarTrips(2025, 6)->value().size()), 1);

    QCOMPARE(values.catchesBySpecies()->value().size(), 2);
    // With one catch each, Pike comes first although Perch precedes it by name and is the newer
    // catch.
    QCOMPARE(values.catchesBySpecies()->value().at(0).first, QStringLiteral("Pike"));

    QCOMPARE(values.pendingPhotoCount()->value(), 0);
    PendingPhoto photo;
    photo.imagePath = QStringLiteral("photos/pending/x.jpg");
    blockingWait(pending.addPendingPhoto(photo));
    QCOMPARE(values.pendingPhotoCount()->value(), 1);

    // Both values are requested before the test asks for the holder, yet they follow it, because
    // the registry gives one holder per venue.
    DerivedValue<QStringList> *tags = values.venuePoiTags(QStringLiteral("Lough Ree"));
    DerivedValue<QList<Poi>> *shown = values.filteredVenuePois(QStringLiteral("Lough Ree"));
    PoiNotifier *holder = pois.venuePoiProvider(QStringLiteral("Lough Ree"));
    blockingWait(holder->addPoi(makePoi({}, {"parking", "boat"})));
    blockingWait(holder->addPoi(makePoi({}, {"access"})));
    QCOMPARE(tags->value(), QStringList({"access", "boat", "parking"}));
    QCOMPARE(shown->value().size(), 2);
    // Set on the registry, not on the value: the place tagged "access" drops out and the other one
    // stays.
    pois.setPoiTagFilter({QStringLiteral("boat")});
    QCOMPARE(shown->value().size(), 1);
    // A place keeps its tags in the order given, while the venue's tag list above is sorted.
    QCOMPARE(shown->value().at(0).tags, QStringList({"parking", "boat"}));
}

QTEST_MAIN(TestJournalState)
#include "test_journal_state.moc"
