/*
 * Checks the lock file that keeps two sync runs apart: taking it, refusing it, taking it over once
 * it is stale, refreshing it and giving it back. Each test works in its own temporary folder, so
 * no lock file carries over from one to the next. Log output is captured beside the return values,
 * because the wording and order of the messages are part of what is tested. Age is simulated by
 * moving the file's modification time back, which spares the tests any real five-minute wait.
 */
#include <QtTest>

#include "services/sync_lock.h"
#include "test_support.h"
#include "utils/log.h"

class TestSyncLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acquireAndRelease();
    void ageRule_data();
    void ageRule();
    void releaseWithoutLockIsSilent();
    void missingFolderGivesNo();
    void heldLockStaysFresh();

private:
    static void setAge(const QString &path, int seconds)
    {
        QFile f(path);
        // ReadWrite keeps the existing content, whereas WriteOnly alone would truncate it. The
        // file has to be open for setFileTime to work.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    }
};

void TestSyncLock::acquireAndRelease()
{
    QTemporaryDir dir;
    LogCapture log;
    SyncLock lock(dir.filePath(".lock"));
    QVERIFY(lock.acquire());
    QVERIFY(QFile::exists(dir.filePath(".lock")));
    // The content is the acquisition time in the journal's ISO form.
    QVERIFY(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3,6}$)")
                .match(QString::fromUtf8(testsupport::readFile(dir.filePath(".lock"))))
                .hasMatch());
    QVERIFY(!SyncLock(dir.filePath(".lock")).acquire());
    lock.release();
    QVERIFY(!QFile::exists(dir.filePath(".lock")));
    QCOMPARE(log.lines().first(), QStringLiteral("info SyncLock: Lock acquired"));
    QVERIFY(log.lines().at(1).startsWith("warning SyncLock: Lock already held (age: "));
    QCOMPARE(log.lines().last(), QStringLiteral("info SyncLock: Lock released"));
}

void TestSyncLock::ageRule_data()
{
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("warning");
    // The limit is inclusive: 299 s is still held, 300 s is already stale. A refusal reports
    // seconds, a takeover whole minutes, so 3600 s reads as 60m.
    QTest::newRow("4m59s") << 299 << false << "Lock already held (age: 299s)";
    QTest::newRow("5m") << 300 << true << "Removing stale lock (age: 5m)";
    QTest::newRow("1h") << 3600 << true << "Removing stale lock (age: 60m)";
}

void TestSyncLock::ageRule()
{
    QFETCH(int, ageSeconds);
    QFETCH(bool, taken);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path = dir.filePath(".lock");
    // The written time is far in the past in every row, yet the 299 s row is refused. Age
    // therefore comes from the modification time, not from the content.
    QVERIFY(testsupport::writeFile(path, "2024-01-01T00:00:00.000"));
    setAge(path, ageSeconds);
    LogCapture log;
    QCOMPARE(SyncLock(path).acquire(), taken);
    QCOMPARE(log.messages(LogLevel::Warning, "SyncLock"), QStringList{warning});
    if (taken) {
        QVERIFY(log.contains(LogLevel::Info, "SyncLock", "Lock acquired"));
        // Taking over a stale lock must leave a fresh file, or the next run would find it stale
        // again.
        QVERIFY(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
    }
}

void TestSyncLock::releaseWithoutLockIsSilent()
{
    QTemporaryDir dir;
    LogCapture log;
    SyncLock(dir.filePath(".lock")).release();
    QVERIFY(log.records().isEmpty());
}

void TestSyncLock::missingFolderGivesNo()
{
    QTemporaryDir dir;
    LogCapture log;
    QVERIFY(!SyncLock(dir.filePath("missing/.lock")).acquire());
    // A folder that does not exist is reported as one error and a false result, with no exception
    // and no further records.
    QCOMPARE(log.records().size(), 1);
    QVERIFY(log.lines().first().startsWith("error SyncLock: Failed to acquire lock: "));
}

// A run that holds the lock longer than five minutes (a large folder import) keeps it: the file is
// refreshed while the holder lives, and released when it goes.
void TestSyncLock::heldLockStaysFresh()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".lock");
    {
        // The 20 ms refresh interval lets the test see a refresh almost at once.
        HeldSyncLock held(path, std::chrono::milliseconds(20));
        QVERIFY(held.acquired());
        setAge(path, 10 * 60); // as if the run had taken ten minutes
        // QTRY_VERIFY keeps the event loop running while it polls, so timer-driven work can happen
        // during the wait.
        QTRY_VERIFY(QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) < 60);
        // At 600 s the lock would have been up for takeover; the refusal shows that the refresh
        // really protects it.
        QVERIFY(!SyncLock(path).acquire());
        HeldSyncLock second(path);
        QVERIFY(!second.acquired());
    }
    QVERIFY(!QFile::exists(path));
    // With the file gone, refresh reports failure.
    QVERIFY(!SyncLock(path).refresh());
}

QTEST_GUILESS_MAIN(TestSyncLock)
#include "test_sync_lock.moc"
