#pragma once
// VenuesDao: every query the venue store runs against venue.db. Calls complete when SQLite is done.

#include "venues/data/venue_database.h"

#include <memory>
#include <optional>

class VenuesDao {
public:
    explicit VenuesDao(VenueDatabase &database) : m_db(database.db()) {}

    QList<Venue> getAll();
    // Every venue of the file at `path`, through a read-only connection of its own: for a worker
    // thread (writers on the UI thread's connection wait for it; see the busy timeout). Rows that
    // cannot be read are left out and described in `skipped`, for the caller to log.
    static QList<Venue> readAllFrom(const QString &path, QStringList &skipped);
    // Venues whose bounding box overlaps the box, edges included.
    QList<Venue> findInBounds(double north, double east, double south, double west);
    QList<IdAndVersion> allIdsAndVersions();
    void upsert(const Venue &venue);
    // Runs no SQL at all for an empty list; otherwise one transaction for the whole batch.
    void upsertMany(const QList<Venue> &venues);
    // Every venue of that name goes, with its spatial entry, whatever its id.
    void deleteByName(const QString &name);
    std::optional<QString> getMigrationState();
    void setMigrationState();

    static constexpr const char *kMigrationKey = "json_import_v1";

private:
    SQLite::Database &m_db;
    std::unique_ptr<SQLite::Statement> m_inBounds; // prepared once: the map asks on every pan

};
