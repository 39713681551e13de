#pragma once
// PoisDao: the `pois` table.

#include <QList>
#include <QString>

#include "data/journal_database.h"
#include "models/poi.h"

JournalRow poiToCompanion(const Poi &p);
Poi poiFromRow(const JournalRow &row);

class PoisDao {
public:
    explicit PoisDao(JournalDatabase &db) : m_db(db) {}

    // Points of interest whose venue_name equals `name` exactly (case-sensitive), natural order.
    QList<Poi> getByVenueName(const QString &name);
    // Every point of interest of every venue, natural order (for exports and the command-line dump).
    QList<Poi> getAll();
    void upsert(const Poi &p);
    void upsertMany(const QList<Poi> &list);
    void deleteById(const QString &id);
    void clearAll();

private:
    JournalDatabase &m_db;
};
