#pragma once
// SyncLock: the library folder's ".lock" file, which keeps two processes from running the venue
// store's bulk operations on one library at the same time. A lock older than five minutes counts
// as abandoned and is taken over. acquire() and release() never throw.

#include <QString>

#include <chrono>
#include <memory>

class QTimer;

class SyncLock {
public:
    explicit SyncLock(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    bool acquire();
    void release();
    // Sets the lock file's last-modified time to now, so a lock held for a long run never counts
    // as abandoned. Never throws; false when the file is not there any more.
    bool refresh();

private:
    QString m_path;
};

// Holds the lock for a run that may take longer than the five minutes after which a lock counts as
// abandoned (a folder import): refreshes the file every `refresh` while the thread's event loop
// turns, and releases it when destroyed.
class HeldSyncLock {
public:
    explicit HeldSyncLock(QString path, std::chrono::milliseconds refresh = std::chrono::minutes(1));
    ~HeldSyncLock();
    HeldSyncLock(const HeldSyncLock &) = delete;
    HeldSyncLock &operator=(const HeldSyncLock &) = delete;

    bool acquired() const { return m_held; }

private:
    SyncLock m_lock;
    bool m_held = false;
    std::unique_ptr<QTimer> m_timer;
};
