/*
 * Uses the existence of one file as a lock between processes and the file's modification time as
 * the sign that its holder is still active. acquire() creates the file, refresh() moves its time
 * forward and release() deletes it. HeldSyncLock ties these to an object's lifetime: it tries once
 * to acquire, refreshes from a timer and releases on destruction.
 */
#include "services/sync_lock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "utils/dates.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("SyncLock");
constexpr qint64 kStaleMinutes = 5;
} // namespace

bool SyncLock::acquire()
{
    // The file is created exclusively, so two processes cannot both take it. When another process
    // creates it between our check and our create, the check runs once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QFileInfo info(m_path);
        if (info.exists()) {
            const qint64 ageMs = info.lastModified().msecsTo(QDateTime::currentDateTime());
            const qint64 ageSeconds = ageMs / 1000;
            // Whole minutes, rounded down: an age of 299999 ms gives 4 and the lock still holds,
            // 300000 ms gives 5 and it is taken over. A modification time in the future gives a
            // negative age and also counts as held.
            const qint64 ageMinutes = ageMs / 60000;
            if (ageMinutes < kStaleMinutes) {
                Log::warn(kTag, QStringLiteral("Lock already held (age: %1s)").arg(ageSeconds));
                return false;
            }
            Log::warn(kTag, QStringLiteral("Removing stale lock (age: %1m)").arg(ageMinutes));
            QFile::remove(m_path);
        }

        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const QByteArray content = DateTime::now().toIso8601().toUtf8();
            if (file.write(content) != content.size()) {
                // Read before close() and remove(), which can reset the error text. The incomplete
                // file is then deleted, or it would block later attempts until it became stale.
                const QString error = file.errorString();
                file.close();
                file.remove();
                Log::error(kTag, QStringLiteral("Failed to acquire lock: ") + error);
                return false;
            }
            file.close();
            Log::info(kTag, QStringLiteral("Lock acquired"));
            return true;
        }
        // If the file still does not exist, the failure was no race but something like a missing
        // folder or permission, and trying again would not help.
        if (!QFileInfo::exists(m_path) || attempt == 1) {
            Log::error(kTag, QStringLiteral("Failed to acquire lock: ") + file.errorString());
            return false;
        }
    }
    return false;
}

void SyncLock::release()
{
    if (!QFileInfo::exists(m_path))
        return;
    QFile file(m_path);
    if (!file.remove()) {
        Log::error(kTag, QStringLiteral("Failed to release lock: ") + file.errorString());
        return;
    }
    Log::info(kTag, QStringLiteral("Lock released"));
}

bool SyncLock::refresh()
{
    QFile file(m_path);
    // ExistingOnly keeps a refresh from recreating a lock that has been removed.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return false;
    return file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

HeldSyncLock::HeldSyncLock(QString path, std::chrono::milliseconds refresh) : m_lock(std::move(path))
{
    m_held = m_lock.acquire();
    // No timer is started after a refusal, since it would keep another holder's lock fresh.
    if (!m_held)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(refresh);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { m_lock.refresh(); });
    m_timer->start();
}

HeldSyncLock::~HeldSyncLock()
{
    m_timer.reset();
    // After a refusal the file belongs to another holder and must stay.
    if (m_held)
        m_lock.release();
}
