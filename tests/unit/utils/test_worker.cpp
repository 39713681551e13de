/*
 * Checks that work handed to runOnWorker runs on another thread, and that its result or its
 * exception comes back to the caller, which blocks in blockingWait.
 */
#include <QtTest>

#include <QThread>

#include <stdexcept>

#include "utils/coro.h"
#include "utils/worker.h"

class TestWorker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOffTheCallingThreadAndGivesTheResult();
    void rethrowsInTheCaller();
};

void TestWorker::runsOffTheCallingThreadAndGivesTheResult()
{
    QThread *caller = QThread::currentThread();
    QThread *ranOn = blockingWait(runOnWorker([] { return QThread::currentThread(); }));
    // The null check matters, since a null pointer would also differ from the caller.
    QVERIFY(ranOn && ranOn != caller);
    QCOMPARE(blockingWait(runOnWorker([] { return QStringLiteral("done"); })), QStringLiteral("done"));
}

void TestWorker::rethrowsInTheCaller()
{
    bool caught = false;
    try {
        // The explicit int return type is needed because a lambda that only throws would be
        // deduced as void.
        blockingWait(runOnWorker([]() -> int { throw std::runtime_error("disk full"); }));
    } catch (const std::runtime_error &e) {
        caught = QString::fromUtf8(e.what()) == QStringLiteral("disk full");
    }
    QVERIFY(caught);
}

QTEST_GUILESS_MAIN(TestWorker)
#include "test_worker.moc"
