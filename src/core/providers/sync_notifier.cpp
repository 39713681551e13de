/*
 * Runs one folder sync at a time as a coroutine and shows it to watchers as a series of SyncState
 * values, each put in place whole and announced by stateChanged. startSync goes from syncing to
 * done; between them the progress callback handed to the service publishes the counts and answers
 * whether to go on. That answer is how the cancel flag reaches the run, and stopAndWait relies on
 * it too.
 */
#include "providers/sync_notifier.h"

#include "utils/log.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

// An empty argument keeps the field, so this cannot clear anything, and error and report are not
// covered: startSync sets or resets those two on the copy.
SyncState SyncState::copyWith(std::optional<SyncStatus> status_, std::optional<int> total_,
                              std::optional<int> processed_, std::optional<QString> currentFile_) const
{
    SyncState next = *this;
    if (status_)
        next.status = *status_;
    if (total_)
        next.total = *total_;
    if (processed_)
        next.processed = *processed_;
    if (currentFile_)
        next.currentFile = *currentFile_;
    return next;
}

SyncNotifier::SyncNotifier(RawSyncService &service, QObject *parent) : QObject(parent), m_service(service) {}

void SyncNotifier::publish(SyncState next)
{
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

QString SyncNotifier::reportText() const
{
    return m_state.report ? syncReportSummary(*m_state.report) : QString();
}

QString SyncNotifier::stoppedMessage() const
{
    return m_state.error ? QStringLiteral("Import stopped: ") + *m_state.error : QString();
}

bool SyncNotifier::stopAndWait(std::chrono::milliseconds limit)
{
    if (!isSyncing())
        return true;
    // The flag is read at the next progress event, so the event loop below has to run for the sync
    // to get there and end.
    cancel();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With the loop as context object, the connection ends when the loop goes out of scope, so the
    // captured reference cannot outlive it.
    connect(this, &SyncNotifier::stateChanged, &loop, [this, &loop] {
        if (!isSyncing())
            loop.quit();
    });
    deadline.start(limit);
    loop.exec();
    if (isSyncing())
        Log::warn(kTag, QStringLiteral("The running sync did not stop in time"));
    return !isSyncing();
}

QCoro::Task<void> SyncNotifier::startSync(CatchNotifier *catches, QString folder, PendingPhotoNotifier *pending,
                                          FishingTripNotifier *trips, bool recursive)
{
    if (m_state.status == SyncStatus::syncing)
        co_return;
    Log::info(kTag, QStringLiteral("Sync started: ") + folder);
    // Cleared before the first publish, so a cancel from a watcher of the starting state still
    // counts.
    m_cancelRequested = false;
    SyncState starting = m_state.copyWith(SyncStatus::syncing);
    starting.error.reset();
    starting.report.reset();
    publish(std::move(starting));

    // The notifier may be destroyed while the run is suspended; the pointer then turns null, and
    // the callback and the code after the wait check it before they touch a member.
    QPointer<SyncNotifier> self(this);
    RawSyncService &service = m_service;
    RawSyncService::ProgressSink onProgress = [self](const SyncProgress &event) {
        if (!self || self->m_cancelRequested)
            return false;
        self->publish(self->m_state.copyWith(std::nullopt, event.total, event.processed, event.currentFile));
        Log::info(kTag, QStringLiteral("Sync progress: ") + QString::number(event.processed) + QLatin1Char('/') +
                            QString::number(event.total));
        // A cancel asked for by a watcher of this very progress stops the run before the file.
        return self && !self->m_cancelRequested;
    };
    std::optional<QString> failure;
    SyncReport report;
    try {
        QCoro::Task<SyncReport> running = service.sync(catches, folder, pending, trips, onProgress, recursive);
        report = co_await running;
    } catch (const SyncError &e) {
        // What the run stored before the error stays stored, and is told.
        failure = ::errorText(e);
        report = e.report();
        Log::error(kTag, QStringLiteral("Sync failed"), e);
    } catch (const std::exception &e) {
        failure = ::errorText(e);
        Log::error(kTag, QStringLiteral("Sync failed"), e);
    }
    if (!self)
        co_return;
    // Set before publishing, so a watcher of the done state already reads this run's lastReport. A
    // failed run ends as done too; its error tells it apart.
    m_report = report;
    SyncState finished = m_state.copyWith(SyncStatus::done);
    finished.error = failure;
    finished.report = report;
    publish(std::move(finished));
    Log::info(kTag, QStringLiteral("Sync complete: ") + QString::number(m_state.total) + QStringLiteral(" files processed"));
}
