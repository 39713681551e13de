#pragma once
// SyncLock: the library folder's ".lock" file, which keeps two processes from running the venue
// store's bulk operations on one library at the same time. A lock older than five minutes counts
// as abandoned and is taken over. acquire() and release() never throw.

#include <QString>

class SyncLock {
public:
    explicit SyncLock(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    bool acquire();
    void release();

private:
    QString m_path;
};
