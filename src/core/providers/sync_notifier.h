#pragma once
// The one folder sync of the application and its published state.

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "services/raw_sync_service.h"

#include <chrono>

class CatchNotifier;
class FishingTripNotifier;
class PendingPhotoNotifier;

enum class SyncStatus { idle, syncing, done };

struct SyncState {
    SyncStatus status = SyncStatus::idle;
    int total = 0;
    int processed = 0;
    QString currentFile;
    // Set when the last run was ended by an error of the library; cleared when a run starts.
    std::optional<QString> error;
    // What the last run stored (after an error: what it had stored by then); cleared when a run starts.
    std::optional<SyncReport> report;

    SyncState copyWith(std::optional<SyncStatus> status = {}, std::optional<int> total = {},
                       std::optional<int> processed = {}, std::optional<QString> currentFile = {}) const;
    bool operator==(const SyncState &) const = default;
};

class SyncNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncing READ isSyncing NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY stateChanged)
    Q_PROPERTY(int processed READ processed NOTIFY stateChanged)
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY stateChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString report READ reportText NOTIFY stateChanged)
public:
    inline static const QString kTag = QStringLiteral("SyncProvider");

    explicit SyncNotifier(RawSyncService &service, QObject *parent = nullptr);

    const SyncState &state() const { return m_state; }
    const SyncReport &lastReport() const { return m_report; }

    // Runs one sync of `folder` (with `recursive`, of its whole tree); dropped when one is running
    // already.
    QCoro::Task<void> startSync(CatchNotifier *catches, QString folder, PendingPhotoNotifier *pending,
                                FishingTripNotifier *trips, bool recursive = false);
    // Stops the running sync at its next file.
    Q_INVOKABLE void cancel() { m_cancelRequested = true; }
    // Stops the running sync and runs the event loop until it has ended (its last writes stored),
    // for at most `limit`. True when no sync is running any more. Used when the services go away:
    // a sync left running would resume on a database that no longer exists.
    bool stopAndWait(std::chrono::milliseconds limit);

    bool isSyncing() const { return m_state.status == SyncStatus::syncing; }
    int total() const { return m_state.total; }
    int processed() const { return m_state.processed; }
    QString currentFile() const { return m_state.currentFile; }
    QString errorText() const { return m_state.error.value_or(QString()); }
    // The last run's summary (syncReportSummary), or empty before the first run ends.
    QString reportText() const;

    // "Import stopped: " + error, or empty when the last run was not stopped by an error.
    QString stoppedMessage() const;

Q_SIGNALS:
    void stateChanged();

private:
    void publish(SyncState next);
    RawSyncService &m_service;
    SyncState m_state;
    SyncReport m_report;
    bool m_cancelRequested = false;
};
