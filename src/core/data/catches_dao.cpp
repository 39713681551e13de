/*
 * Converts catches to journal rows and back, and runs the reads, writes and deletions of the
 * catches table through JournalDatabase. Rows carry no column names, so both converters depend on
 * the column order of JournalDatabase::catches().
 */
#include "data/catches_dao.h"

using namespace journalrow;

// The values stand in the column order of JournalDatabase::catches(), because upsertRows binds
// them by position. A new column must take the same place here, in catchFromRow and in the table.
JournalRow catchToCompanion(const Catch &c)
{
    return {{c.id, c.title, value(c.species), value(c.description), value(c.weightGrams), value(c.lengthMm),
             value(c.method), value(c.bait), value(c.rig), c.latitude, c.longitude, encodeStringList(c.imagePaths),
             c.date.toEpochSeconds()}};
}

// Columns that may not be null are read with the accessors that throw JournalDataError on NULL;
// the column name is passed only for that message.
Catch catchFromRow(const JournalRow &row)
{
    Catch c;
    c.id = text(row, 0, "catches.id");
    c.title = text(row, 1, "catches.title");
    c.species = optionalText(row, 2);
    c.description = optionalText(row, 3);
    c.weightGrams = optionalReal(row, 4);
    c.lengthMm = optionalReal(row, 5);
    c.method = optionalText(row, 6);
    c.bait = optionalText(row, 7);
    c.rig = optionalText(row, 8);
    c.latitude = real(row, 9, "catches.latitude");
    c.longitude = real(row, 10, "catches.longitude");
    c.imagePaths = decodeStringList(text(row, 11, "catches.image_paths_json"), "catches.image_paths_json");
    c.date = DateTime::fromEpochSeconds(integer(row, 12, "catches.date"));
    return c;
}

QList<Catch> CatchesDao::getAll()
{
    const QList<JournalRow> rows = m_db.selectRows(JournalDatabase::catches());
    QList<Catch> out;
    out.reserve(rows.size());
    for (const JournalRow &row : rows)
        out.append(catchFromRow(row));
    return out;
}

void CatchesDao::upsert(const Catch &c)
{
    m_db.upsertRows(JournalDatabase::catches(), {catchToCompanion(c)});
}

void CatchesDao::upsertMany(const QList<Catch> &list)
{
    if (list.isEmpty())
        return;
    QList<JournalRow> rows;
    rows.reserve(list.size());
    for (const Catch &c : list)
        rows.append(catchToCompanion(c));
    // upsertRows opens a savepoint of its own for several rows, which nests in this one. Either
    // the whole list is stored or none of it.
    m_db.transaction([&] { m_db.upsertRows(JournalDatabase::catches(), rows); });
}

void CatchesDao::deleteById(const QString &id)
{
    m_db.deleteWhere(JournalDatabase::catches(), QStringLiteral("id = ?"), {id});
}

void CatchesDao::clearAll()
{
    m_db.deleteWhere(JournalDatabase::catches());
}
