/*
 * Follows log calls to their two destinations: the captured records and the error reporter. The
 * capture and the reporter are only created as local objects, never passed to Log, and they see
 * the calls made while they exist. Warnings and errors both leave breadcrumbs, but only an error
 * that carries an error object becomes a captured exception. The last test wraps coroutines in the
 * timing helper and checks that results and exceptions pass through it while the duration is
 * logged.
 */
#include <QtTest>

#include <QCoro/QCoroTimer>
#include <QCoro/QCoroTask>

#include "utils/coro.h"
#include "utils/log.h"

class TestLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void levelsAndLines();
    void warnBreadcrumbData();
    void errorCapturesOnlyWithErrorObject();
    void timeLogsSuccessAndFailure();
};

void TestLog::levelsAndLines()
{
    LogCapture capture;
    Log::info("DatabaseService", "Saved trip abc");
    Log::warn("SyncLock", "Lock already held (age: 12s)");
    Log::error("Settings", "Boom", QStringLiteral("disk full"));
    // The line form leaves out the error text: "disk full" appears only in the record's error
    // field.
    QCOMPARE(capture.lines(), QStringList({"info DatabaseService: Saved trip abc",
                                           "warning SyncLock: Lock already held (age: 12s)",
                                           "error Settings: Boom"}));
    // The numeric level values are fixed here, so renumbering or reordering the enum breaks this
    // test.
    QCOMPARE(int(capture.records().at(0).level), 800);
    QCOMPARE(int(capture.records().at(1).level), 900);
    QCOMPARE(int(capture.records().at(2).level), 1000);
    QCOMPARE(capture.records().at(2).error.value(), QStringLiteral("disk full"));
}

void TestLog::warnBreadcrumbData()
{
    RecordingErrorReporter reporter;
    Log::warn("Tag", "no error");
    // An exception object is reduced to its what() text, which becomes the breadcrumb's error
    // data.
    Log::warn("Tag", "with error", std::runtime_error("bad thing"));
    QCOMPARE(reporter.breadcrumbs.size(), 2);
    const Breadcrumb &plain = reporter.breadcrumbs.at(0);
    QCOMPARE(plain.category, QStringLiteral("Tag"));
    QCOMPARE(plain.level, LogLevel::Warning);
    QVERIFY(!plain.errorData.has_value());
    QCOMPARE(plain.timestamp.timeSpec(), Qt::UTC);
    QCOMPARE(reporter.breadcrumbs.at(1).errorData.value(), QStringLiteral("bad thing"));
    // Even the warning that carried an exception stays a breadcrumb.
    QVERIFY(reporter.exceptions.isEmpty());
}

void TestLog::errorCapturesOnlyWithErrorObject()
{
    RecordingErrorReporter reporter;
    Log::error("Tag", "without error");
    QCOMPARE(reporter.breadcrumbs.size(), 1);
    QVERIFY(reporter.exceptions.isEmpty());

    // The log tag turns into the exception's logger, and the optional last argument into its stack
    // trace.
    Log::error("Tag", "with error", std::runtime_error("kaput"), QStringLiteral("#0 main"));
    QCOMPARE(reporter.exceptions.size(), 1);
    const CapturedException &e = reporter.exceptions.first();
    QCOMPARE(e.error, QStringLiteral("kaput"));
    QCOMPARE(e.logger, QStringLiteral("Tag"));
    QCOMPARE(e.message, QStringLiteral("with error"));
    QCOMPARE(e.stackTrace.value(), QStringLiteral("#0 main"));
    // Index 1, because the earlier error without an object has already left a breadcrumb at 0.
    QCOMPARE(reporter.breadcrumbs.at(1).errorData.value(), QStringLiteral("kaput"));
}

void TestLog::timeLogsSuccessAndFailure()
{
    LogCapture capture;
    const int value = blockingWait(Log::time<int>("DatabaseService.configure", []() -> QCoro::Task<int> {
        co_return 7;
    }));
    QCOMPARE(value, 7);
    // Timings are logged under the "Settings" tag, whatever the operation is called; the name
    // appears only in the message.
    QVERIFY(capture.messages(LogLevel::Info, "Settings").first().startsWith("DatabaseService.configure completed in "));
    QVERIFY(capture.messages(LogLevel::Info, "Settings").first().endsWith("ms"));

    // Without this, records().first() below would still be the success message.
    capture.clear();
    bool caught = false;
    try {
        blockingWait(Log::time<void>("syncPopularVenues", []() -> QCoro::Task<void> {
            QTimer timer;
            timer.start(12);
            // Awaiting the timer suspends until it fires, so the failure comes after a real delay
            // and the logged duration has a lower bound of 12 ms to check.
            co_await timer;
            throw std::runtime_error("offline");
        }));
    } catch (const std::runtime_error &e) {
        // The helper must log the failure and still pass the exception on to the caller, with its
        // type and text intact.
        caught = QString::fromUtf8(e.what()) == "offline";
    }
    QVERIFY(caught);
    const QStringList errors = capture.messages(LogLevel::Error, "Settings");
    QCOMPARE(errors.size(), 1);
    static const QRegularExpression re("^syncPopularVenues failed after (\\d+)ms$");
    const auto m = re.match(errors.first());
    QVERIFY2(m.hasMatch(), qPrintable(errors.first()));
    QVERIFY(m.captured(1).toInt() >= 12);
    QCOMPARE(capture.records().first().error.value(), QStringLiteral("offline"));
}

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
