#pragma once
// TripsDao: the `trips` table. `normalized_date` (local midnight of the trip's day) is computed
// on every write and never read back.

#include <QList>
#include <QString>

#include <optional>

#include "data/journal_database.h"
#include "models/fishing_trip.h"

JournalRow tripToCompanion(const FishingTrip &t);
FishingTrip tripFromRow(const JournalRow &row);

class TripsDao {
public:
    explicit TripsDao(JournalDatabase &db) : m_db(db) {}

    QList<FishingTrip> getAll();
    // The trip of `date`'s local day; JournalDataError when more than one row matches.
    std::optional<FishingTrip> getByDate(const DateTime &date);
    void upsert(const FishingTrip &t);
    void upsertMany(const QList<FishingTrip> &list);
    void deleteById(const QString &id);
    void clearAll();

private:
    JournalDatabase &m_db;
};
