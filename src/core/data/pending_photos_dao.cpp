/*
 * Turns pending photos into positional journal rows and back, and hands those rows to the shared
 * row operations of JournalDatabase. Writes pass through pendingPhotoToCompanion and reads through
 * pendingPhotoFromRow, so both must agree on the positions: id 0, image path 1, date 2.
 */
#include "data/pending_photos_dao.h"

using namespace journalrow;

JournalRow pendingPhotoToCompanion(const PendingPhoto &p)
{
    // A photo without a date is stored as NULL, so it stays distinct from a photo dated at second
    // 0.
    const SqlValue date = p.date ? SqlValue(p.date->toEpochSeconds()) : SqlValue(std::monostate{});
    return {{p.id, p.imagePath, date}};
}

PendingPhoto pendingPhotoFromRow(const JournalRow &row)
{
    PendingPhoto p;
    p.id = text(row, 0, "pending_photos.id");
    p.imagePath = text(row, 1, "pending_photos.image_path");
    if (const auto seconds = optionalInteger(row, 2))
        p.date = DateTime::fromEpochSeconds(*seconds);
    return p;
}

QList<PendingPhoto> PendingPhotosDao::getAll()
{
    const QList<JournalRow> rows = m_db.selectRows(JournalDatabase::pendingPhotos());
    QList<PendingPhoto> out;
    out.reserve(rows.size());
    for (const JournalRow &row : rows)
        out.append(pendingPhotoFromRow(row));
    return out;
}

void PendingPhotosDao::upsert(const PendingPhoto &p)
{
    m_db.upsertRows(JournalDatabase::pendingPhotos(), {pendingPhotoToCompanion(p)});
}

void PendingPhotosDao::upsertMany(const QList<PendingPhoto> &list)
{
    if (list.isEmpty())
        return;
    QList<JournalRow> rows;
    rows.reserve(list.size());
    for (const PendingPhoto &p : list)
        rows.append(pendingPhotoToCompanion(p));
    // One transaction makes the list all or nothing: an exception undoes the rows already written.
    m_db.transaction([&] { m_db.upsertRows(JournalDatabase::pendingPhotos(), rows); });
}

void PendingPhotosDao::deleteById(const QString &id)
{
    m_db.deleteWhere(JournalDatabase::pendingPhotos(), QStringLiteral("id = ?"), {id});
}

void PendingPhotosDao::clearAll()
{
    m_db.deleteWhere(JournalDatabase::pendingPhotos());
}
