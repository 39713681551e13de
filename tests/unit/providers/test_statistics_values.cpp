/*
 * Checks that the statistics follow the journal: catches and trips are added or removed through
 * their notifiers, and the figures are read back from a StatisticsValues built on both. Each test
 * gets a fresh database in a temporary directory, opened before it and closed after it. The
 * notifiers and statistics are locals of the test, so they are gone before cleanup destroys the
 * database they refer to.
 */
#include <QtTest>

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/statistics_values.h"
#include "services/database_service.h"
#include "utils/coro.h"

#include <QTemporaryDir>

namespace {
// The photo name serves as title and image path, which tells the catches apart. Place and species
// are fixed, so the catches compete for one personal best, and the default hour of 9 decides their
// bar in the hour chart.
Catch pike(const QString &photo, std::optional<double> grams, const DateTime &date = DateTime::local(2025, 5, 18, 9))
{
    Catch c;
    c.title = photo;
    c.species = QStringLiteral("Pike");
    c.weightGrams = grams;
    c.date = date;
    c.latitude = 53.3;
    c.longitude = -6.2;
    c.imagePaths = {photo};
    return c;
}
} // namespace

class TestStatisticsValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void valuesFollowTheCatches();
    void changesAreAnnouncedOncePerBurst();
    void monthChartMovesWithTheClock();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
};

void TestStatisticsValues::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>();
    blockingWait(m_db->configure(m_dir->path()));
}

void TestStatisticsValues::cleanup()
{
    // The database goes first, because destroying the QTemporaryDir deletes the directory that
    // holds its files.
    m_db.reset();
    m_dir.reset();
}

void TestStatisticsValues::valuesFollowTheCatches()
{
    CatchNotifier catches(*m_db);
    FishingTripNotifier trips(*m_db);
    StatisticsValues stats(catches, trips, nullptr, 0);

    // Read once while the journal is empty, so a result kept from this moment would show up in the
    // checks after the first catch.
    QVERIFY(stats.pbBySpeciesProvider()->value().isEmpty());
    const Catch first = *blockingWait(catches.addCatch(pike("a.jpg", 3000)));
    DerivedValue<bool> *firstIsPb = stats.isCatchPbProvider(first.id);
    QCOMPARE(stats.isCatchPbProvider(first.id), firstIsPb); // one value per id
    QVERIFY(firstIsPb->value());
    QCOMPARE(stats.pbCatchIds(), QStringList{first.id});

    QSignalSpy pbChanged(firstIsPb, &DerivedValueBase::changed);
    const Catch heavier = *blockingWait(catches.addCatch(pike("b.jpg", 4000, DateTime::local(2025, 5, 19, 9))));
    QVERIFY(pbChanged.count() > 0);
    QVERIFY(!firstIsPb->value());
    QVERIFY(stats.isCatchPb(heavier.id));
    QCOMPARE(stats.speciesStatsProvider()->value().size(), 1);
    QCOMPARE(stats.speciesStatsProvider()->value().at(0).count, 2);
    QCOMPARE(stats.speciesStatsProvider()->value().at(0).heaviest->id, heavier.id);
    QCOMPARE(stats.catchesBySpecies()->value().at(0).second.at(0).id, heavier.id); // newest first
    QCOMPARE(stats.charts().byHour.bars.at(9).count, 2);

    // With the 4000 g catch gone, the 3000 g one is the best again, seen through the same pointer
    // as before.
    blockingWait(catches.removeCatch(heavier.id));
    QVERIFY(firstIsPb->value());
    QCOMPARE(stats.speciesStatsProvider()->value().at(0).count, 1);
    QCOMPARE(stats.charts().byHour.total, 1);

    // Weather stored on the trip reaches the charts.
    QCOMPARE(stats.charts().byPressure.emptyText, QStringLiteral("No weather recorded yet"));
    FishingTrip trip;
    // The same day as the remaining catch, 18 May, so the trip's pressure can be counted for that
    // catch.
    trip.date = DateTime::local(2025, 5, 18);
    trip.pressureHpa = 1015;
    blockingWait(trips.addTrip(trip));
    QCOMPARE(stats.charts().byPressure.bars.at(2).count, 1);
}

void TestStatisticsValues::changesAreAnnouncedOncePerBurst()
{
    CatchNotifier catches(*m_db);
    FishingTripNotifier trips(*m_db);
    StatisticsValues stats(catches, trips, nullptr, 50);
    QSignalSpy changed(&stats, &StatisticsValues::changed);
    for (int i = 0; i < 5; ++i)
        blockingWait(catches.addCatch(pike(QStringLiteral("%1.jpg").arg(i), 1000 + i)));
    QTRY_COMPARE(changed.count(), 1);
    // Waits well beyond the 50 given above, so that a late second signal would be counted.
    QTest::qWait(120);
    QCOMPARE(changed.count(), 1);
    // Read after the burst: every catch is there.
    QCOMPARE(stats.speciesStatsProvider()->value().at(0).count, 5);
}

void TestStatisticsValues::monthChartMovesWithTheClock()
{
    CatchNotifier catches(*m_db);
    FishingTripNotifier trips(*m_db);
    StatisticsValues stats(catches, trips, nullptr, 0);
    DateTime now = DateTime::local(2025, 5, 31, 23);
    // The clock captures now by reference, so assigning to now later moves the time without
    // telling the statistics. The next read has to notice the new month by itself.
    stats.setClock([&now] { return now; });
    blockingWait(catches.addCatch(pike("a.jpg", 1000, DateTime::local(2025, 6, 1, 10))));
    // A catch after the clock's month is outside the chart, which ends with the clock's month.
    QCOMPARE(stats.charts().perMonth.bars.last().label, QStringLiteral("May 2025"));
    QCOMPARE(stats.charts().perMonth.total, 0);
    // No catch changed, but a new month began: the window reaches the catch.
    now = DateTime::local(2025, 6, 1, 12);
    QCOMPARE(stats.charts().perMonth.bars.last().label, QStringLiteral("Jun 2025"));
    QCOMPARE(stats.charts().perMonth.total, 1);
}

QTEST_GUILESS_MAIN(TestStatisticsValues)
#include "test_statistics_values.moc"
