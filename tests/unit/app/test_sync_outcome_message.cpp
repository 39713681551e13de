// The message the shell shows when a folder sync ends: what it stored, in words, also when an error
// or the user stopped it.
#include <QtTest>

#include "app/import_actions.h"
#include "providers/sync_notifier.h"
#include "services/raw_sync_service.h"

class TestSyncOutcomeMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void message_data();
    void message();
};

// Each row gives the sync result, then the expected sentence, then the count of unreadable photos,
// which comes last although it is an input.
void TestSyncOutcomeMessage::message_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<int>("catches");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("trips");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("unreadable");

    QTest::newRow("plural") << QString() << false << 7 << 2 << 3 << "Imported 7 catches, 2 pending photos, 3 trips" << 0;
    QTest::newRow("singular") << QString() << false << 1 << 1 << 1 << "Imported 1 catch, 1 pending photo, 1 trip" << 0;
    QTest::newRow("nothing") << QString() << false << 0 << 0 << 0 << "Imported 0 catches, 0 pending photos, 0 trips" << 0;
    // A cancelled import names only the catches; the one pending photo is left out.
    QTest::newRow("cancelled") << QString() << true << 4 << 1 << 0 << "Import cancelled: 4 catches stored" << 0;
    // The list of what was stored appears only if there is something to list, as the next row
    // shows with 3 catches and 1 pending photo.
    QTest::newRow("error, nothing stored") << "disk full" << false << 0 << 0 << 0 << "Import stopped: disk full" << 0;
    QTest::newRow("error after storing")
        << "disk full" << false << 3 << 1 << 0
        << "Import stopped: disk full (stored before the error: 3 catches, 1 pending photo, 0 trips)" << 0;
    // The note on skipped photos follows the counts and has its own singular, checked by the row
    // after this one.
    QTest::newRow("photos that could not be read")
        << QString() << false << 2 << 0 << 1 << "Imported 2 catches, 0 pending photos, 1 trip (2 photos skipped: cannot read)"
        << 2;
    QTest::newRow("one photo that could not be read")
        << QString() << false << 0 << 0 << 0 << "Imported 0 catches, 0 pending photos, 0 trips (1 photo skipped: cannot read)"
        << 1;
}

void TestSyncOutcomeMessage::message()
{
    QFETCH(QString, error);
    QFETCH(bool, cancelled);
    QFETCH(int, catches);
    QFETCH(int, pending);
    QFETCH(int, trips);
    QFETCH(QString, expected);
    QFETCH(int, unreadable);

    SyncState state;
    // The status is done in every row, so an error or a cancellation must be recognised from the
    // other fields.
    state.status = SyncStatus::done;
    // Rows without an error leave the field as SyncState initialises it.
    if (!error.isEmpty())
        state.error = error;
    SyncReport report;
    report.newCatches = catches;
    report.pendingPhotos = pending;
    report.trips = trips;
    report.cancelled = cancelled;
    report.unreadable = unreadable;
    QCOMPARE(syncOutcomeMessage(state, report), expected);
}

// The message is built from plain values, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestSyncOutcomeMessage)
#include "test_sync_outcome_message.moc"
