/*
 * Declares the row conversions for pending photos and the accessor that reads, writes and deletes
 * them. The accessor holds only a reference, so the database must outlive it.
 */
#pragma once
// PendingPhotosDao: the `pending_photos` table.

#include <QList>
#include <QString>

#include "data/journal_database.h"
#include "models/pending_photo.h"

JournalRow pendingPhotoToCompanion(const PendingPhoto &p);
PendingPhoto pendingPhotoFromRow(const JournalRow &row);

class PendingPhotosDao {
public:
    explicit PendingPhotosDao(JournalDatabase &db) : m_db(db) {}

    QList<PendingPhoto> getAll();
    void upsert(const PendingPhoto &p);
    void upsertMany(const QList<PendingPhoto> &list);
    void deleteById(const QString &id);
    void clearAll();

private:
    JournalDatabase &m_db;
};
