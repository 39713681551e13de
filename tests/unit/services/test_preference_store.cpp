/*
 * Runs one set of checks over both preference stores, in memory and in an INI file, through their
 * common interface, so the two must behave alike.
 */
#include <QtTest>

#include "services/preference_store.h"

class TestPreferenceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stores_data();
    void stores();
};

void TestPreferenceStore::stores_data()
{
    QTest::addColumn<bool>("ini");
    QTest::newRow("in memory") << false;
    QTest::newRow("ini file") << true;
}

void TestPreferenceStore::stores()
{
    QFETCH(bool, ini);
    // Declared before the store, so the store is destroyed before the directory and its file are
    // deleted.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    if (ini)
        store = std::make_unique<QSettingsPreferenceStore>(dir.filePath("prefs.ini"));
    else
        store = std::make_unique<InMemoryPreferenceStore>();

    QVERIFY(!store->getString("home_country"));
    QVERIFY(!store->getBool("map_tiles_enabled"));
    store->setString("home_country", "GB");
    store->setBool("map_tiles_enabled", false);
    QCOMPARE(store->getString("home_country").value(), QStringLiteral("GB"));
    // A stored false must come back as a present value, distinct from the empty result of a key
    // that was not set.
    QCOMPARE(store->getBool("map_tiles_enabled").value(), false);
    QVERIFY(store->contains("home_country"));
    store->remove("home_country");
    QVERIFY(!store->contains("home_country"));

    if (ini) {
        // Values survive a new store over the same file.
        QSettingsPreferenceStore again(dir.filePath("prefs.ini"));
        QCOMPARE(again.getBool("map_tiles_enabled").value(), false);
        // The removal has to reach the file as well, not just the first store's view of it.
        QVERIFY(!again.getString("home_country"));
    }
}

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "test_preference_store.moc"
