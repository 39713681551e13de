#include "providers/pending_photo_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

PendingPhotoNotifier::PendingPhotoNotifier(DatabaseService &db, QObject *parent) : JournalHolder(db, kTag, parent)
{
}

void PendingPhotoNotifier::publish(QList<PendingPhoto> next)
{
    m_photos = std::move(next);
    Q_EMIT changed();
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
    QList<PendingPhoto> next = m_photos;
    next.append(photo);
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Added pending photo: ") + photo.imagePath);
}

QCoro::Task<void> PendingPhotoNotifier::removePendingPhoto(QString id)
{
    QCoro::Task<void> deleting = m_db.deletePendingPhoto(id);
    co_await deleting;
    QList<PendingPhoto> next;
    for (const PendingPhoto &p : std::as_const(m_photos)) {
        if (p.id != id)
            next.append(p);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Removed pending photo: ") + id);
}
