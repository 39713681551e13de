/*
 * Checks how SettingsNotifier loads preferences from a store, applies a saved library root through
 * callbacks, and writes changes back. A typical test seeds an in-memory store, builds a notifier
 * with a coroutine that hands the store over, waits for isLoaded, then reads the state, the store
 * and the captured log. Seeding must come before the notifier is built, because loading begins
 * without a further call. Where a LogCapture starts decides whether the load's own lines are among
 * those compared.
 */
#include <QtTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include "providers/settings_notifier.h"
#include "services/preference_store.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace {
// Counts writes, so a test can tell that nothing was written.
class CountingStore : public InMemoryPreferenceStore {
public:
    // The call is counted before the value is stored as usual, so seeding the store counts as
    // well, and so does writing an unchanged value.
    void setString(const QString &k, const QString &v) override { ++writes; InMemoryPreferenceStore::setString(k, v); }
    void setBool(const QString &k, bool v) override { ++writes; InMemoryPreferenceStore::setBool(k, v); }
    int writes = 0;
};

// The coroutine has no suspension point of its own, so the store arrives without a wait. Only the
// raw pointer is kept: the test owns the store, which has to outlive the notifier.
SettingsNotifier::StoreSource immediate(PreferenceStore *store)
{
    return [store]() -> QCoro::Task<PreferenceStore *> { co_return store; };
}

QCoro::Task<void> noop(QString) { co_return; }
// The co_return is never reached, but it makes the function a coroutine. The exception is
// therefore kept in the returned task and raised where that is awaited, instead of escaping from
// the call itself.
QCoro::Task<void> fail(QString what) { throw std::runtime_error(what.toStdString()); co_return; }

// Runs the event loop until the load has ended, for at most 5 seconds. isLoaded is expected to
// turn true after a failed load too, so the failure tests also wait here.
void waitLoaded(SettingsNotifier &n)
{
    QTRY_VERIFY_WITH_TIMEOUT(n.state().isLoaded, 5000);
}
} // namespace

class TestSettingsNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    // QtTest finds this by its _data suffix: it is not run as a test but fills the table, and
    // readRules then runs once per row.
    void readRules_data();
    void readRules();
    void savedRootConfiguresInOrder();
    void savedRootThatFailsIsForgotten();
    void undecodableTagsFailTheLoad();
    void settersWriteAndPublish();
    void hintIsWrittenOnce();
    void venueSyncFailureReplacesError();
    void setterBeforeStoreRaises();
    void setLibraryRootPath();
    void emptyRootIsNoRoot();
};

// Compares the whole state with a default-built one in which only isLoaded differs, so with an
// empty store the load must leave the other fields at their defaults.
void TestSettingsNotifier::defaults()
{
    InMemoryPreferenceStore store;
    LogCapture log;
    SettingsNotifier settings(immediate(&store), {});
    waitLoaded(settings);
    SettingsState expected;
    expected.isLoaded = true;
    QVERIFY(settings.state() == expected);
    QCOMPARE(settings.state().homeCountry, QStringLiteral("IE"));
    QVERIFY(log.contains(LogLevel::Info, "Settings", "Settings loaded: libraryRoot=null, unitSystem=UnitSystem.metric"));
}

// Each row stores one key and gives the expected text of both settings; the one not stored shows
// its default, metric or system. Matching is case-sensitive: "imperial" is accepted, while
// "Imperial" falls back to metric.
void TestSettingsNotifier::readRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("theme");
    QTest::newRow("Imperial is metric") << "unit_system" << "Imperial" << "metric" << "system";
    QTest::newRow("imperial") << "unit_system" << "imperial" << "imperial" << "system";
    QTest::newRow("dark") << "theme_mode" << "dark" << "metric" << "dark";
    QTest::newRow("DARK is system") << "theme_mode" << "DARK" << "metric" << "system";
    QTest::newRow("light") << "theme_mode" << "light" << "metric" << "light";
}

void TestSettingsNotifier::readRules()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(QString, theme);
    InMemoryPreferenceStore store;
    store.setString(key, value);
    SettingsNotifier settings(immediate(&store), {});
    waitLoaded(settings);
    QCOMPARE(settings.unitSystemText(), unit);
    QCOMPARE(settings.themeModeText(), theme);
}

// Each callback notes its name and path in one shared list, which proves both the order of the
// steps and that each got the saved path unchanged.
void TestSettingsNotifier::savedRootConfiguresInOrder()
{
    InMemoryPreferenceStore store;
    store.setString("library_root_path", "/data/pictures");
    QStringList calls;
    LibraryServices services;
    services.configureJournal = [&calls](QString r) { calls << "journal " + r; return noop(r); };
    services.configurePhotoLibrary = [&calls](QString r) { calls << "photos " + r; };
    services.configureVenueStore = [&calls](QString r) { calls << "venues " + r; return noop(r); };
    LogCapture log;
    SettingsNotifier settings(immediate(&store), services);
    waitLoaded(settings);
    QCOMPARE(calls, QStringList({"journal /data/pictures", "photos /data/pictures", "venues /data/pictures"}));
    QCOMPARE(settings.state().libraryRootPath.value(), QStringLiteral("/data/pictures"));
    QCOMPARE(log.messages(LogLevel::Info, "Settings"),
             QStringList({"Services configured with saved path: /data/pictures",
                          "Settings loaded: libraryRoot=/data/pictures, unitSystem=UnitSystem.metric"}));
}

// A root that cannot be opened does not block the load: the root stays unset and the key is
// removed, so a later load does not try /nope again. The exception's text appears in brackets in
// lastError, while the log names the path.
void TestSettingsNotifier::savedRootThatFailsIsForgotten()
{
    InMemoryPreferenceStore store;
    store.setString("library_root_path", "/nope");
    LibraryServices services;
    services.configureJournal = [](QString) { return fail("Permission denied"); };
    LogCapture log;
    SettingsNotifier settings(immediate(&store), services);
    waitLoaded(settings);
    QVERIFY(!settings.state().libraryRootPath);
    QVERIFY(!store.contains("library_root_path"));
    QCOMPARE(settings.state().lastError.value(),
             QStringLiteral("Could not open your library folder (Permission denied). Please pick it again."));
    QVERIFY(log.contains(LogLevel::Error, "Settings",
                         "Service configuration failed for /nope; clearing saved path so user can re-pick"));
    QVERIFY(log.contains(LogLevel::Info, "Settings", "Settings loaded: libraryRoot=null, unitSystem=UnitSystem.metric"));
}

void TestSettingsNotifier::undecodableTagsFailTheLoad()
{
    InMemoryPreferenceStore store;
    // Valid JSON, but the second element is a number and not a string. One such element fails the
    // load with an error; it is not just skipped.
    store.setString("custom_poi_tags", "[\"Jetty\", 3]");
    store.setString("home_country", "GB");
    LogCapture log;
    SettingsNotifier settings(immediate(&store), {});
    waitLoaded(settings);
    QVERIFY(settings.state().lastError->startsWith("Failed to load settings: "));
    QVERIFY(log.contains(LogLevel::Error, "Settings", "Settings load failed"));
}

void TestSettingsNotifier::settersWriteAndPublish()
{
    InMemoryPreferenceStore store;
    SettingsNotifier settings(immediate(&store), {});
    waitLoaded(settings);
    // Started after the load, so the exact list below holds only what the setters log. Map tiles
    // and tags add no Info line.
    LogCapture log;
    blockingWait(settings.setHomeCountry("NZ"));
    blockingWait(settings.setThemeMode(ThemeMode::dark));
    blockingWait(settings.setUnitSystem(UnitSystem::imperial));
    blockingWait(settings.toggleMapTiles(false));
    blockingWait(settings.addCustomPoiTag("Jetty"));
    // A repeated tag is not filtered out: the state and the stored array both hold Jetty twice.
    blockingWait(settings.addCustomPoiTag("Jetty"));
    QCOMPARE(log.messages(LogLevel::Info, "Settings"),
             QStringList({"Home country set to NZ", "Theme mode set to dark", "Unit system set to imperial"}));
    QCOMPARE(store.getString("home_country").value(), QStringLiteral("NZ"));
    QCOMPARE(store.getString("theme_mode").value(), QStringLiteral("dark"));
    QCOMPARE(store.getString("unit_system").value(), QStringLiteral("imperial"));
    QCOMPARE(store.getBool("map_tiles_enabled").value(), false);
    QCOMPARE(store.getString("custom_poi_tags").value(), QStringLiteral("[\"Jetty\",\"Jetty\"]"));
    QCOMPARE(settings.state().customPoiTags, QStringList({"Jetty", "Jetty"}));
    QVERIFY(settings.state().unitSystem == UnitSystem::imperial);

    // A new notifier over the same store reads the same choices back.
    SettingsNotifier again(immediate(&store), {});
    waitLoaded(again);
    QCOMPARE(again.state().customPoiTags, QStringList({"Jetty", "Jetty"}));
    QVERIFY(again.state().themeMode == ThemeMode::dark);
    QVERIFY(!again.state().mapTilesEnabled);
}

void TestSettingsNotifier::hintIsWrittenOnce()
{
    CountingStore store;
    SettingsNotifier settings(immediate(&store), {});
    waitLoaded(settings);
    blockingWait(settings.markPhotoSwipeHintSeen());
    // A count of 1 after the load and the first mark also shows that loading writes no string or
    // bool itself.
    QCOMPARE(store.writes, 1);
    blockingWait(settings.markPhotoSwipeHintSeen());
    QCOMPARE(store.writes, 1);
    QVERIFY(settings.state().hasSeenPhotoSwipeHint);
}

void TestSettingsNotifier::venueSyncFailureReplacesError()
{
    InMemoryPreferenceStore store;
    store.setString("library_root_path", "/nope");
    QString syncedCountry;
    LibraryServices services;
    services.configureJournal = [](QString) { return fail("gone"); };
    services.syncPopularVenues = [&syncedCountry](QString c) { syncedCountry = c; return fail("HTTP 503"); };
    SettingsNotifier settings(immediate(&store), services);
    waitLoaded(settings);
    QVERIFY(settings.state().lastError.has_value());
    settings.clearError();
    QVERIFY(!settings.state().lastError.has_value());
    // Must start after the load: the failed journal step logs an Error line too, which would
    // otherwise be the first() one checked below.
    LogCapture log;
    blockingWait(settings.syncPopularVenuesNow()); // never raises
    QCOMPARE(syncedCountry, QStringLiteral("IE"));
    QCOMPARE(settings.state().lastError.value(), QStringLiteral("Venue sync failed: HTTP 503"));
    QVERIFY(log.contains(LogLevel::Warning, "Settings", "Venue sync failed"));
    QVERIFY(log.messages(LogLevel::Error, "Settings").first().startsWith("syncPopularVenues failed after "));
}

// Holds the store back with a timer, so the setters run while the notifier has none. They must
// raise and leave no trace: after the load the country is still IE.
void TestSettingsNotifier::setterBeforeStoreRaises()
{
    InMemoryPreferenceStore store;
    QTimer gate;
    gate.setSingleShot(true);
    SettingsNotifier::StoreSource slow = [&store, &gate]() -> QCoro::Task<PreferenceStore *> {
        // The timer has to be running before it is awaited, as QCoro does not suspend on an
        // inactive one. Both setter calls below must come before it fires.
        gate.start(100);
        co_await gate;
        co_return &store;
    };
    LogCapture log;
    SettingsNotifier settings(slow, {});
    QString message;
    try {
        blockingWait(settings.setHomeCountry("GB"));
    } catch (const SettingsNotLoadedError &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, QStringLiteral("Settings not yet loaded. Wait for isLoaded to be true before calling settings methods."));
    QVERIFY(log.contains(LogLevel::Info, "Settings", "Home country set to GB")); // logged before the check
    QVERIFY_THROWS_EXCEPTION(SettingsNotLoadedError, blockingWait(settings.toggleMapTiles(false)));
    waitLoaded(settings);
    QCOMPARE(settings.state().homeCountry, QStringLiteral("IE"));
    QVERIFY(!store.contains("home_country"));
}

// The path is saved before the services are configured and published only afterwards, so a failure
// in between leaves /lib/two in the store and /lib/one in the state. A failure during the load
// differs: there the key is removed.
void TestSettingsNotifier::setLibraryRootPath()
{
    InMemoryPreferenceStore store;
    bool journalFails = false;
    QStringList calls;
    LibraryServices services;
    // Captured by reference, so setting journalFails later makes this same callback fail on the
    // next pick.
    services.configureJournal = [&](QString r) { calls << "journal"; return journalFails ? fail("disk full") : noop(r); };
    services.configurePhotoLibrary = [&](QString) { calls << "photos"; };
    services.configureVenueStore = [&](QString r) { calls << "venues"; return noop(r); };
    SettingsNotifier settings(immediate(&store), services);
    waitLoaded(settings);

    LogCapture log;
    blockingWait(settings.setLibraryRootPath("/lib/one"));
    QCOMPARE(calls, QStringList({"journal", "photos", "venues"}));
    QCOMPARE(settings.state().libraryRootPath.value(), QStringLiteral("/lib/one"));
    const QStringList lines = log.messages(LogLevel::Info, "Settings");
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("Library root set to /lib/one"));
    QVERIFY(lines.at(1).startsWith("DatabaseService.configure completed in "));
    QCOMPARE(lines.at(2), QStringLiteral("Services configured"));

    // A failing journal propagates; the key is saved but the published root stays.
    journalFails = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, blockingWait(settings.setLibraryRootPath("/lib/two")));
    QCOMPARE(store.getString("library_root_path").value(), QStringLiteral("/lib/two"));
    QCOMPARE(settings.state().libraryRootPath.value(), QStringLiteral("/lib/one"));
    QVERIFY(log.messages(LogLevel::Error, "Settings").first().startsWith("DatabaseService.configure failed after "));
}

void TestSettingsNotifier::emptyRootIsNoRoot()
{
    CountingStore store;
    store.setString("library_root_path", "");
    // Seeding went through the counting override and made this 1. From zero, the final check
    // covers the load and both refused calls.
    store.writes = 0;
    QStringList calls;
    LibraryServices services;
    services.configureJournal = [&](QString r) { calls << "journal " + r; return noop(r); };
    services.configurePhotoLibrary = [&](QString r) { calls << "photos " + r; };
    services.configureVenueStore = [&](QString r) { calls << "venues " + r; return noop(r); };
    LogCapture log;
    SettingsNotifier settings(immediate(&store), services);
    waitLoaded(settings);
    QVERIFY(!settings.state().libraryRootPath); // the wizard shows, nothing is opened
    QVERIFY(!settings.state().lastError);
    QVERIFY(log.contains(LogLevel::Info, "Settings", "Settings loaded: libraryRoot=null, unitSystem=UnitSystem.metric"));

    // Picking an empty path is refused before anything is saved or configured.
    QVERIFY_THROWS_EXCEPTION(EmptyLibraryRootError, blockingWait(settings.setLibraryRootPath(QString())));
    QVERIFY_THROWS_EXCEPTION(EmptyLibraryRootError, blockingWait(settings.configureServices(QString())));
    QCOMPARE(store.writes, 0);
    QVERIFY(calls.isEmpty());
    QVERIFY(!settings.state().libraryRootPath);
}

// Gives the tests a QCoreApplication, whose event loop serves timers and tasks without a display.
// The moc file is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsNotifier)
#include "test_settings_notifier.moc"
