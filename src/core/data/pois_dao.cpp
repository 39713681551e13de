/*
 * Maps points of interest to positional rows and back, and runs their reads, upserts and deletes
 * through JournalDatabase. poiToCompanion and poiFromRow mirror each other over positions 0 to 7,
 * so a moved or added column must change in both and in the table definition.
 */
#include "data/pois_dao.h"

using namespace journalrow;

JournalRow poiToCompanion(const Poi &p)
{
    return {{p.id, p.venueName, p.type, value(p.label), encodeStringList(p.tags), p.latitude, p.longitude,
             p.createdAt.toEpochSeconds()}};
}

Poi poiFromRow(const JournalRow &row)
{
    Poi p;
    p.id = text(row, 0, "pois.id");
    p.venueName = text(row, 1, "pois.venue_name");
    p.type = text(row, 2, "pois.type");
    p.label = optionalText(row, 3);
    // The tags share one TEXT column as a JSON array. A value of another shape raises an error,
    // which ends the whole read and not just this row.
    p.tags = decodeStringList(text(row, 4, "pois.tags_json"), "pois.tags_json");
    p.latitude = real(row, 5, "pois.latitude");
    p.longitude = real(row, 6, "pois.longitude");
    p.createdAt = DateTime::fromEpochSeconds(integer(row, 7, "pois.created_at"));
    return p;
}

QList<Poi> PoisDao::getByVenueName(const QString &name)
{
    QList<Poi> out;
    for (const JournalRow &row : m_db.selectRows(JournalDatabase::pois(), QStringLiteral("venue_name = ?"), {name}))
        out.append(poiFromRow(row));
    return out;
}

QList<Poi> PoisDao::getAll()
{
    QList<Poi> out;
    for (const JournalRow &row : m_db.selectRows(JournalDatabase::pois()))
        out.append(poiFromRow(row));
    return out;
}

void PoisDao::upsert(const Poi &p)
{
    m_db.upsertRows(JournalDatabase::pois(), {poiToCompanion(p)});
}

void PoisDao::upsertMany(const QList<Poi> &list)
{
    // An empty list returns before a transaction is started.
    if (list.isEmpty())
        return;
    QList<JournalRow> rows;
    rows.reserve(list.size());
    for (const Poi &p : list)
        rows.append(poiToCompanion(p));
    m_db.transaction([&] { m_db.upsertRows(JournalDatabase::pois(), rows); });
}

void PoisDao::deleteById(const QString &id)
{
    m_db.deleteWhere(JournalDatabase::pois(), QStringLiteral("id = ?"), {id});
}

void PoisDao::clearAll()
{
    m_db.deleteWhere(JournalDatabase::pois());
}
