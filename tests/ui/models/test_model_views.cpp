/*
 * Checks that a GridView fed by a TripListModel keeps its scroll position and its delegate objects
 * while rows are inserted above and below the visible ones. Catches stored through CatchNotifier
 * reach the grid by way of TripList and TripListModel, where catches of one day share a cell. The
 * test scrolls to a known row, notes the top delegate, its day and its pixel offset, stores more
 * catches and compares. Row counts are polled, since the model may follow a stored catch later.
 */
#include <QtTest>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUuid>

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/trip_list.h"
#include "providers/trip_list_model.h"
#include "services/database_service.h"
#include "utils/coro.h"

// A grid of journal days, as the trips screen shows them, while a sync stores catches.
class TestModelViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridKeepsItsPlaceWhileRowsArrive();
};

namespace {
Catch catchOn(QDate date)
{
    const int month = date.month();
    const int day = date.day();
    Catch c;
    c.title = QStringLiteral("Perch");
    c.date = DateTime::local(2025, month, day, 9);
    c.latitude = 53;
    c.longitude = -6;
    // The random id gives two catches of one day different photo paths, which the second May 12
    // catch below relies on.
    c.imagePaths = {QStringLiteral("photos/2025/%1/%2-%3.jpg").arg(month).arg(day).arg(QUuid::createUuid().toString(QUuid::Id128))};
    return c;
}

// Three cells of 100 fill the width of 300, so index 18 starts row 18 / 3 = 6, the seventh. With
// cacheBuffer 0 the grid keeps no extra delegates ready beyond the visible area.
const char *kGrid = R"(
import QtQuick
Window {
    width: 300; height: 200; visible: true
    property alias grid: grid
    GridView {
        id: grid
        anchors.fill: parent
        cellWidth: 100; cellHeight: 50
        cacheBuffer: 0
        delegate: Rectangle {
            required property var date
            required property int catchCount
            width: 100; height: 50
        }
    }
}
)";
} // namespace

void TestModelViews::gridKeepsItsPlaceWhileRowsArrive()
{
    // Declared before the database, so the folder is removed only after the database object is
    // destroyed.
    QTemporaryDir dir;
    DatabaseService db;
    blockingWait(db.configure(dir.path()));
    CatchNotifier catches(db);
    FishingTripNotifier trips(db);
    TripList days(trips, catches, nullptr, 0);
    for (int day = 0; day < 60; ++day) // April 1 to May 30
        blockingWait(catches.addCatch(catchOn(QDate(2025, 4, 1).addDays(day))));
    TripListModel model(days);
    QTRY_COMPARE(model.rowCount(), 60);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kGrid, QUrl());
    // Declared after the model and the engine, so the window goes first and never outlives either.
    std::unique_ptr<QObject> root(component.createWithInitialProperties({}));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    QVERIFY(window);
    auto *grid = root->property("grid").value<QQuickItem *>();
    grid->setProperty("model", QVariant::fromValue<QObject *>(&model));
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Scroll so that the seventh row (May 12, 11 and 10; newest first) is at the top.
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, 18), Q_ARG(int, 0 /* GridView.Beginning */));
    // Carries out the pending layout now, so the lookups below see the delegates at their final
    // places.
    QMetaObject::invokeMethod(grid, "forceLayout");
    // indexAt takes content coordinates, hence the added contentY: scrolled to 300, the probe at y
    // 310 falls in row 6, column 0, index 18.
    const auto topIndex = [&] {
        int index = -1;
        QMetaObject::invokeMethod(grid, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, 10),
                                  Q_ARG(qreal, grid->property("contentY").toReal() + 10));
        return index;
    };
    const auto itemAt = [&](int index) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    };
    const int before = topIndex();
    QCOMPARE(before, 18);
    QQuickItem *topItem = itemAt(before);
    QVERIFY(topItem);
    const QDateTime topDay = topItem->property("date").toDateTime();
    const qreal offset = topItem->y() - grid->property("contentY").toReal();

    // The sync: newer days (rows above the visible ones), older days (below), and one more catch
    // on the day at the top.
    for (int day = 1; day <= 6; ++day)
        blockingWait(catches.addCatch(catchOn(QDate(2025, 7, day))));
    QTRY_COMPARE(model.rowCount(), 66);
    for (int day = 1; day <= 6; ++day)
        blockingWait(catches.addCatch(catchOn(QDate(2025, 3, day))));
    blockingWait(catches.addCatch(catchOn(QDate(2025, 5, 12))));
    // 66 days plus six in March make 72; the extra May 12 catch joins a day that already has a
    // row.
    QTRY_COMPARE(model.rowCount(), 72);
    QMetaObject::invokeMethod(grid, "forceLayout");

    const int after = topIndex();
    // Six newer days fill two whole rows of three, so the day moves from index 18 to 24 and stays
    // in the first column.
    QCOMPARE(after, before + 6);
    QQuickItem *stillTop = itemAt(after);
    QCOMPARE(stillTop, topItem); // the same delegate, not a new one
    QCOMPARE(stillTop->property("date").toDateTime(), topDay);
    QCOMPARE(stillTop->property("catchCount").toInt(), 2);
    QCOMPARE(stillTop->y() - grid->property("contentY").toReal(), offset);
}

QTEST_MAIN(TestModelViews)
#include "test_model_views.moc"
