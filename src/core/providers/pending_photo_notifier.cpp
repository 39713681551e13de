/*
 * Keeps the in-memory list of pending photos in step with the database. Each coroutine awaits its
 * database call first and only then changes the list and announces it, so a call that throws
 * leaves the list as it was and announces nothing.
 */
#include "providers/pending_photo_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

PendingPhotoNotifier::PendingPhotoNotifier(DatabaseService &db, QObject *parent) : JournalHolder(db, kTag, parent)
{
}

void PendingPhotoNotifier::publish(QList<PendingPhoto> next)
{
    m_photos = std::move(next);
    announce();
}

QCoro::Task<void> PendingPhotoNotifier::loadPendingPhotos()
{
    QCoro::Task<QList<PendingPhoto>> reading = m_db.getAllPendingPhotos();
    QList<PendingPhoto> photos = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 pending photos").arg(photos.size()));
    publish(std::move(photos));
}

QCoro::Task<void> PendingPhotoNotifier::addPendingPhoto(PendingPhoto photo)
{
    QCoro::Task<void> saving = m_db.savePendingPhoto(photo);
    co_await saving;
    m_photos.append(photo);
    announce();
    Log::info(kTag, QStringLiteral("Added pending photo: ") + photo.imagePath);
}

QCoro::Task<void> PendingPhotoNotifier::removePendingPhoto(QString id)
{
    QCoro::Task<void> deleting = m_db.deletePendingPhoto(id);
    co_await deleting;
    // Drops every entry with this id; when none matches, the list stays the same but is still
    // announced.
    m_photos.removeIf([&](const PendingPhoto &p) { return p.id == id; });
    announce();
    Log::info(kTag, QStringLiteral("Removed pending photo: ") + id);
}
