/*
 * Declares the holder whose coroutines go to the database before they touch the list that readers
 * see through photos().
 */
#pragma once
// Photos waiting for the user to make them catches.

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "models/pending_photo.h"
#include "providers/journal_holder.h"

class PendingPhotoNotifier : public JournalHolder {
    Q_OBJECT
public:
    inline static const QString kTag = QStringLiteral("PendingPhotoProvider");
    explicit PendingPhotoNotifier(DatabaseService &db, QObject *parent = nullptr);

    // Refers to the live list, so copy it to keep a snapshot across a change.
    const QList<PendingPhoto> &photos() const { return m_photos; }

    // Lets code that knows only the base class start this load.
    QCoro::Task<void> load() override { return loadPendingPhotos(); }
    QCoro::Task<void> loadPendingPhotos();
    QCoro::Task<void> addPendingPhoto(PendingPhoto photo);
    QCoro::Task<void> removePendingPhoto(QString id);

private:
    void publish(QList<PendingPhoto> next);
    QList<PendingPhoto> m_photos;
};
