#include <QtTest>

#include "providers/catch_list_model.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_list_model.h"
#include "providers/pending_photo_notifier.h"
#include "providers/poi_list_model.h"
#include "providers/poi_registry.h"
#include "providers/trip_list.h"
#include "providers/trip_list_model.h"
#include "services/database_service.h"
#include "utils/coro.h"

#include <QAbstractItemModelTester>
#include <QTemporaryDir>

namespace {
Catch makeCatch(const DateTime &date, const QString &path)
{
    Catch c;
    c.title = QStringLiteral("Pike");
    c.date = date;
    c.latitude = 53;
    c.longitude = -6;
    c.imagePaths = {path};
    return c;
}

int roleOf(const QAbstractItemModel &model, const QByteArray &name)
{
    return model.roleNames().key(name, -1);
}
} // namespace

class TestJournalListModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void catchesAndTripsFollowTheirHolders();
    void pendingPhotos();
    void poisFollowTheTagFilter();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
};

void TestJournalListModels::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>();
    blockingWait(m_db->configure(m_dir->path()));
}

void TestJournalListModels::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void TestJournalListModels::catchesAndTripsFollowTheirHolders()
{
    CatchNotifier catches(*m_db);
    FishingTripNotifier trips(*m_db);
    TripList tripList(trips, catches);
    CatchListModel catchModel(catches);
    TripListModel tripModel(tripList);
    QAbstractItemModelTester t1(&catchModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester t2(&tripModel, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy counted(&tripModel, &RecordListModel::countChanged);

    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 14, 9), "photos/2025/06/a.jpg")));
    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 15, 9), "photos/2025/06/b.jpg")));
    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 15, 10), "photos/2025/06/c.jpg")));
    QCOMPARE(catchModel.rowCount(), 3);
    QCOMPARE(tripList.value().size(), 2); // current when read
    QCOMPARE(tripModel.rowCount(), 0);    // the views hear of it once, a little later
    QTRY_COMPARE(tripModel.rowCount(), 2);
    QCOMPARE(counted.count(), 1);
    const QModelIndex newest = tripModel.index(0);
    QCOMPARE(newest.data(roleOf(tripModel, "catchCount")).toInt(), 2);
    QCOMPARE(newest.data(roleOf(tripModel, "firstImagePath")).toString(), QStringLiteral("photos/2025/06/b.jpg"));
    QCOMPARE(newest.data(roleOf(tripModel, "isStored")).toBool(), false);
    QVERIFY(!newest.data(roleOf(tripModel, "conditions")).isValid());

    blockingWait(trips.ensureTripForDate(DateTime::local(2025, 6, 15, 9), 53, -6));
    QTRY_COMPARE(tripModel.index(0).data(roleOf(tripModel, "isStored")).toBool(), true);
    QCOMPARE(catchModel.index(1).data(roleOf(catchModel, "date")).toDateTime(),
             DateTime::local(2025, 6, 15, 9).toQDateTime());
    QVERIFY(!catchModel.index(0).data(roleOf(catchModel, "species")).isValid());

    blockingWait(catches.removeCatch(catches.catches().at(0).id));
    QTRY_COMPARE(tripModel.rowCount(), 1);
}

void TestJournalListModels::pendingPhotos()
{
    PendingPhotoNotifier photos(*m_db);
    PendingPhotoListModel model(photos);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    PendingPhoto p;
    p.imagePath = QStringLiteral("photos/pending/a.jpg");
    blockingWait(photos.addPendingPhoto(p));
    QCOMPARE(model.count(), 1);
    QCOMPARE(model.index(0).data(roleOf(model, "imagePath")).toString(), p.imagePath);
    QVERIFY(!model.index(0).data(roleOf(model, "date")).isValid());
}

void TestJournalListModels::poisFollowTheTagFilter()
{
    for (const QStringList &tags : {QStringList{"parking"}, QStringList{"boat"}}) {
        Poi poi;
        poi.venueName = QStringLiteral("Lough Ree");
        poi.type = QStringLiteral("parking");
        poi.tags = tags;
        poi.latitude = 53.5;
        poi.longitude = -7.9;
        poi.createdAt = DateTime::local(2024, 1, 1);
        blockingWait(m_db->savePoi(poi));
    }
    PoiRegistry registry(*m_db);
    PoiListModel model(registry, QStringLiteral("Lough Ree"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_COMPARE(model.rowCount(), 2);
    registry.setPoiTagFilter({QStringLiteral("parking")});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0).data(roleOf(model, "tags")).toStringList(), QStringList{"parking"});
    registry.setPoiTagFilter({});
    QCOMPARE(model.rowCount(), 2);
}

QTEST_MAIN(TestJournalListModels)
#include "test_journal_list_models.moc"
