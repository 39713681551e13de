/*
 * Replaces the rows of list models and checks which insert, remove, move and change signals come
 * out. A small model of text keys covers the row comparison itself, first with written cases and
 * then with seeded random lists. The later slots connect real holders, backed by a fresh database
 * in a temporary folder, to the journal's own models: a holder or the registry is changed, the
 * model follows, and a signal log and a snapshot are compared. An item model tester is attached in
 * each of these tests, so a signal that doesn't fit the rows fails the slot too.
 */
#include <QtTest>

#include "model_snapshot.h"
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
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// Leaves the id empty, so it is filled in when the catch is added. Callers pass a different path
// each time, because addCatch skips a catch that shares a photo path with one already in the list.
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

// Rows written as "a b=2 c": a key and, after '=', a value (0 when left out).
struct Item {
    QString key;
    int value = 0;
    bool operator==(const Item &) const = default;
};

// "a b=2" gives {a, 0} and {b, 2}. Skipping empty parts makes "" an empty list; without it, ""
// would give one row with an empty key.
QList<Item> items(const QString &text)
{
    QList<Item> out;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('='));
        out.append({parts[0], parts.size() > 1 ? parts[1].toInt() : 0});
    }
    return out;
}

// Smallest model that can show a row difference: the key tells which row is which, the value is
// what can change within it.
class ItemModel : public RecordListModelOf<Item> {
public:
    ItemModel() : RecordListModelOf({{Qt::UserRole + 1, "key"}, {Qt::UserRole + 2, "value"}}, nullptr) {}
    void set(QList<Item> next) { setRows(std::move(next)); }
    // Reverse of items(): a value of 0 is left out, so the result can be compared with the text a
    // case was written in.
    QString text() const
    {
        QStringList words;
        for (const Item &item : rows())
            words << (item.value ? item.key + QLatin1Char('=') + QString::number(item.value) : item.key);
        return words.join(QLatin1Char(' '));
    }

protected:
    // Rows with equal keys count as the same row, so going from "b" to "b=1" is a change and not a
    // removal with an insertion.
    QString rowKey(const Item &item) const override { return item.key; }
    QVariant rowValue(const Item &item, int role) const override
    {
        return role == Qt::UserRole + 1 ? QVariant(item.key) : role == Qt::UserRole + 2 ? QVariant(item.value) : QVariant();
    }
};

// Length of a longest increasing subsequence, the slow and obvious way.
int longestIncreasing(const QList<int> &values)
{
    // best[i] is the length of the longest increasing subsequence that ends at i. For 1 2 3 0 it
    // becomes 1 2 3 1, so the result is 3; an empty list gives 0.
    QList<int> best(values.size(), 1);
    int longest = 0;
    for (int i = 0; i < int(values.size()); ++i) {
        for (int j = 0; j < i; ++j) {
            if (values[j] < values[i])
                best[i] = std::max(best[i], best[j] + 1);
        }
        longest = std::max(longest, best[i]);
    }
    return longest;
}
} // namespace

class TestJournalListModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rowChanges_data();
    void rowChanges();
    void randomChangesStayConsistent();
    void catchesAndTripsFollowTheirHolders();
    void pendingPhotos();
    void poisFollowTheTagFilter();

private:
    // Declared before the database, so that the folder is also the last to go when the members are
    // destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
};

// Qt Test calls this before each slot and each data row, so no test sees rows stored by another.
void TestJournalListModels::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>();
    blockingWait(m_db->configure(m_dir->path()));
}

void TestJournalListModels::cleanup()
{
    // The database goes first, since its files lie in the folder that the next line deletes.
    m_db.reset();
    m_dir.reset();
}

// Steps are expected in a fixed order: removals from the end, moves, insertions from the front,
// then changes. Each row number holds for the list as it stands at that step, and a move names the
// row where the item ends up.
void TestJournalListModels::rowChanges_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("first rows") << "" << "a b" << QStringList{"insert 0-1"};
    QTest::newRow("appended") << "a b" << "a b c" << QStringList{"insert 2-2"};
    QTest::newRow("above and below") << "c d" << "a b c d e" << QStringList{"insert 0-1", "insert 4-4"};
    QTest::newRow("all gone") << "a b" << "" << QStringList{"remove 0-1"};
    // Going from the end keeps the lower numbers valid: e leaves row 4, c row 2 and a row 0.
    QTest::newRow("runs removed from the end") << "a b c d e" << "b d"
                                               << QStringList{"remove 4-4", "remove 2-2", "remove 0-0"};
    QTest::newRow("one value changed") << "a b c" << "a b=1 c" << QStringList{"change 1-1"};
    QTest::newRow("neighbours changed together") << "a b c d" << "a=1 b=1 c d=1"
                                                 << QStringList{"change 0-1", "change 3-3"};
    QTest::newRow("nothing changed") << "a b=3" << "a b=3" << QStringList{};
    // a b c keep their order among themselves, so d alone has to move.
    QTest::newRow("last to front: one move") << "a b c d" << "d a b c" << QStringList{"move 3->0"};
    QTest::newRow("first to back: one move") << "a b c d" << "b c d a" << QStringList{"move 0->3"};
    // The list goes a b d c, then a d c b, then d c b a. Only one row can stay put, hence three
    // moves for four rows.
    QTest::newRow("reversed: three moves") << "a b c d" << "d c b a"
                                           << QStringList{"move 2->3", "move 1->3", "move 0->3"};
    // Removing d and b leaves a c, the move gives c a, the insertions give e c a f, and c then
    // changes at row 1.
    QTest::newRow("all at once") << "a b c d" << "e c=1 a f"
                                 << QStringList{"remove 3-3", "remove 1-1", "move 0->1", "insert 0-0", "insert 3-3",
                                                "change 1-1"};
    // Equal keys are paired in order: the first a stays and the second moves behind b.
    QTest::newRow("repeated keys") << "a a b" << "a b a" << QStringList{"move 1->2"};
}

void TestJournalListModels::rowChanges()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, steps);
    ItemModel model;
    // Filled before the tester and the log are attached, so the log holds the steps of the second
    // set() alone.
    model.set(items(before));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    QSignalSpy counted(&model, &RecordListModel::countChanged);
    model.set(items(after));
    QCOMPARE(log.take(), steps);
    QCOMPARE(model.text(), after);
    // The count is announced once for a whole update, and only if the size differs. "all at once"
    // has four rows before and after, so it expects 0 despite its removals and insertions.
    QCOMPARE(counted.count(), items(before).size() == items(after).size() ? 0 : 1);
}

void TestJournalListModels::randomChangesStayConsistent()
{
    // Each step keeps some keys (shuffled, some with new values), drops the rest and adds new ones;
    // the tester checks every signal against the rows, and the moves must be as few as possible.
    QRandomGenerator random(20250614);
    ItemModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    // Numbers are not reused, so keys stay unique and a dropped key can't come back as an old row.
    int nextKey = 0;
    for (int step = 0; step < 300; ++step) {
        QList<Item> next;
        for (const Item &item : model.rows()) {
            if (random.bounded(4) != 0)
                next.append({item.key, random.bounded(3) == 0 ? item.value + 1 : item.value});
        }
        std::shuffle(next.begin(), next.end(), random);
        if (random.bounded(2) == 0)
            std::sort(next.begin(), next.end(), [](const Item &a, const Item &b) { return a.key < b.key; });
        // Adds zero to four rows. The bound is exclusive, so size() + 1 allows the end and also
        // works for an empty list.
        for (int n = random.bounded(5); n > 0; --n)
            next.insert(random.bounded(next.size() + 1), Item{QString::number(nextKey++), 0});

        QHash<QString, int> target;
        for (int i = 0; i < int(next.size()); ++i)
            target.insert(next[i].key, i);
        // New positions of the kept rows, in their old order. From a b c d to d a b c this is 1 2
        // 3 0.
        QList<int> keptOrder;
        for (const Item &item : model.rows()) {
            if (target.contains(item.key))
                keptOrder.append(target[item.key]);
        }
        log.take();
        model.set(next);
        const QStringList steps = log.take();
        const auto moves = std::count_if(steps.cbegin(), steps.cend(), [](const QString &s) { return s.startsWith("move"); });
        // Rows on a longest increasing subsequence can stay and each other kept row needs one
        // move: for 1 2 3 0 that is 4 - 3 = 1.
        QCOMPARE(int(moves), int(keptOrder.size()) - longestIncreasing(keptOrder));
        QCOMPARE(model.rows(), next);
        // A reset would also end with the right rows, so the checks on moves and rows alone could
        // miss it.
        QVERIFY(!steps.contains(QStringLiteral("reset")));
    }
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
    ModelSignalLog tripSignals(&tripModel);

    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 14, 9), "photos/2025/06/a.jpg")));
    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 15, 9), "photos/2025/06/b.jpg")));
    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 15, 10), "photos/2025/06/c.jpg")));
    QCOMPARE(catchModel.rowCount(), 3);
    QCOMPARE(tripList.value().size(), 2); // current when read
    QCOMPARE(tripModel.rowCount(), 0);    // the views hear of it once, a little later
    QTRY_COMPARE(tripModel.rowCount(), 2);
    // Three catches were added over two days, yet the size was announced once.
    QCOMPARE(counted.count(), 1);
    COMPARE_MODEL_SNAPSHOT(tripModel, R"([
        {"date": "2025-06-15T00:00:00.000", "catchCount": 2, "firstImagePath": "photos/2025/06/b.jpg",
         "isStored": false, "conditions": null},
        {"date": "2025-06-14T00:00:00.000", "catchCount": 1, "firstImagePath": "photos/2025/06/a.jpg",
         "isStored": false, "conditions": null}
    ])");
    QCOMPARE(tripSignals.take(), QStringList{"insert 0-1"});

    // A trip stored for a day changes that row in place; a newer day arrives above it.
    blockingWait(trips.ensureTripForDate(DateTime::local(2025, 6, 15, 9), 53, -6));
    blockingWait(catches.addCatch(makeCatch(DateTime::local(2025, 6, 16, 7), "photos/2025/06/d.jpg")));
    QTRY_COMPARE(tripModel.rowCount(), 3);
    // The new day is inserted first, which pushes the 15th from row 0 to row 1, where its change
    // is then reported.
    QCOMPARE(tripSignals.take(), (QStringList{"insert 0-0", "change 1-1"}));
    COMPARE_MODEL_SNAPSHOT(tripModel, R"([
        {"date": "2025-06-16T00:00:00.000", "isStored": false},
        {"date": "2025-06-15T00:00:00.000", "isStored": true},
        {"date": "2025-06-14T00:00:00.000", "isStored": false}
    ])");
    COMPARE_MODEL_SNAPSHOT(catchModel, R"([
        {"title": "Pike", "date": "2025-06-14T09:00:00.000", "species": null, "imagePath": "photos/2025/06/a.jpg"},
        {"title": "Pike", "date": "2025-06-15T09:00:00.000", "species": null, "imagePath": "photos/2025/06/b.jpg"},
        {"title": "Pike", "date": "2025-06-15T10:00:00.000", "species": null, "imagePath": "photos/2025/06/c.jpg"},
        {"title": "Pike", "date": "2025-06-16T07:00:00.000", "species": null, "imagePath": "photos/2025/06/d.jpg"}
    ])");

    ModelSignalLog catchSignals(&catchModel);
    // This is the only catch of the 14th, and no trip is stored for that day, so its placeholder
    // row has to vanish as well.
    blockingWait(catches.removeCatch(catches.catches().at(0).id));
    QCOMPARE(catchSignals.take(), QStringList{"remove 0-0"});
    QTRY_COMPARE(tripModel.rowCount(), 2);
    QCOMPARE(tripSignals.take(), QStringList{"remove 2-2"});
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
    COMPARE_MODEL_SNAPSHOT(model, R"([{"imagePath": "photos/pending/a.jpg", "date": null}])");
}

void TestJournalListModels::poisFollowTheTagFilter()
{
    // All three have the type "parking" and differ in their tags, which shows that the filter goes
    // by tags and not by type.
    for (const QStringList &tags : {QStringList{"parking"}, QStringList{"boat"}, QStringList{"parking", "boat"}}) {
        Poi poi;
        poi.venueName = QStringLiteral("Lough Ree");
        poi.type = QStringLiteral("parking");
        poi.label = tags.join(QLatin1Char('+'));
        poi.tags = tags;
        poi.latitude = 53.5;
        poi.longitude = -7.9;
        poi.createdAt = DateTime::local(2024, 1, 1);
        // Saved straight to the database before the registry exists, so the model gets these rows
        // by loading and the test has to wait for them.
        blockingWait(m_db->savePoi(poi));
    }
    PoiRegistry registry(*m_db);
    PoiListModel model(registry, QStringLiteral("Lough Ree"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_COMPARE(model.rowCount(), 3);
    ModelSignalLog log(&model);
    registry.setPoiTagFilter({QStringLiteral("parking")});
    COMPARE_MODEL_SNAPSHOT(model, R"([{"label": "parking", "tags": ["parking"]},
                                      {"label": "parking+boat", "tags": ["parking", "boat"]}])");
    QCOMPARE(log.take(), QStringList{"remove 1-1"});
    // An empty filter shows all places again, and "boat" returns to its old row between the other
    // two.
    registry.setPoiTagFilter({});
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(log.take(), QStringList{"insert 1-1"});
}

QTEST_MAIN(TestJournalListModels)
#include "test_journal_list_models.moc"
