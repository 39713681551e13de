/*
 * Moves venues between memory and two tables kept in step: `venues`, and `venues_rtree`, whose id
 * is the rowid of the venue it boxes. Reads go through readVenueRows, which leaves out rows it
 * cannot decode; the instance methods log those at once, while the static reader hands them to its
 * caller. Writes that touch both tables run in one transaction, so a failure part way changes
 * neither.
 */
#include "venues/data/venues_dao.h"

#include <SQLiteCpp/Transaction.h>

#include "data/journal_database.h"

namespace {

// Updating in place keeps the rowid that the spatial entry refers to; INSERT OR REPLACE would
// delete and reinsert the row and could strand that entry under the old rowid. The placeholders
// follow venueToCompanion's binding order.
constexpr const char *kUpsert =
    "INSERT INTO venues (id, name, type, region, country, latitude, longitude, description, fish_species_json, "
    "boundary_points_json, hidden, visibility, published_by, published_at, published_version, is_downloaded, "
    "image_paths_json, ranking) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET id = excluded.id, name = excluded.name, type = excluded.type, "
    "region = excluded.region, country = excluded.country, latitude = excluded.latitude, "
    "longitude = excluded.longitude, description = excluded.description, "
    "fish_species_json = excluded.fish_species_json, boundary_points_json = excluded.boundary_points_json, "
    "hidden = excluded.hidden, visibility = excluded.visibility, published_by = excluded.published_by, "
    "published_at = excluded.published_at, published_version = excluded.published_version, "
    "is_downloaded = excluded.is_downloaded, image_paths_json = excluded.image_paths_json, "
    "ranking = excluded.ranking";

// The rowid is looked up by the venue's text id, so the venue's row must already be in `venues`
// when this runs.
constexpr const char *kUpsertRtree = "INSERT OR REPLACE INTO venues_rtree(id, min_lat, max_lat, min_lng, max_lng) "
                                     "VALUES ((SELECT rowid FROM venues WHERE id = ?), ?, ?, ?, ?)";

// Two ranges overlap when each one's upper end reaches the other's lower end. A venue spanning
// latitudes 51 to 52 matches a query from 52 to 53, because 52 >= 52 and 51 <= 53.
constexpr const char *kInBounds = "SELECT v.* FROM venues v JOIN venues_rtree r ON v.rowid = r.id "
                                  "WHERE r.max_lat >= ? AND r.min_lat <= ?   AND r.max_lng >= ? AND r.min_lng <= ?";

void bindBox(SQLite::Statement &s, const Venue &v)
{
    const auto box = bboxForVenue(v);
    s.bind(1, v.id.toStdString());
    s.bind(2, box.minLat);
    s.bind(3, box.maxLat);
    s.bind(4, box.minLng);
    s.bind(5, box.maxLng);
}

// `expected`: room made ahead (venues are large to move when the list grows).
QList<Venue> readAll(SQLite::Statement &s, QStringList &skipped, qsizetype expected = 0)
{
    return readVenueRows(s, skipped, expected);
}

QList<Venue> selectAll(SQLite::Database &db, QStringList &skipped)
{
    const int count = db.execAndGet("SELECT COUNT(*) FROM venues").getInt();
    SQLite::Statement s(db, "SELECT * FROM venues");
    return readAll(s, skipped, count);
}

} // namespace

QList<Venue> VenuesDao::getAll()
{
    QStringList skipped;
    QList<Venue> out = selectAll(m_db, skipped);
    logSkippedVenueRows(skipped);
    return out;
}

QList<Venue> VenuesDao::readAllFrom(const QString &path, QStringList &skipped)
{
    // Opening read-only does not create a missing file; it throws instead.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY, JournalDatabase::kBusyTimeoutMs);
    return selectAll(db, skipped);
}

QList<Venue> VenuesDao::findInBounds(double north, double east, double south, double west)
{
    if (!m_inBounds)
        m_inBounds = std::make_unique<SQLite::Statement>(m_db, kInBounds);
    SQLite::Statement &s = *m_inBounds;
    // If an earlier call threw while reading, the kept statement is still part way through its
    // rows, and SQLite refuses new bindings until it is reset.
    s.reset();
    s.bind(1, south);
    s.bind(2, north);
    s.bind(3, west);
    s.bind(4, east);
    QStringList skipped;
    QList<Venue> out = readAll(s, skipped);
    s.reset();
    logSkippedVenueRows(skipped);
    return out;
}

QList<IdAndVersion> VenuesDao::allIdsAndVersions()
{
    SQLite::Statement s(m_db, "SELECT id, published_version FROM venues");
    QList<IdAndVersion> out;
    while (s.executeStep()) {
        IdAndVersion iv{QString::fromStdString(s.getColumn(0).getString()), std::nullopt};
        // A NULL version stays empty, so it cannot be mistaken for version 0.
        if (!s.getColumn(1).isNull())
            iv.version = s.getColumn(1).getInt64();
        out.append(iv);
    }
    return out;
}

void VenuesDao::upsert(const Venue &venue)
{
    upsertMany({venue});
}

void VenuesDao::upsertMany(const QList<Venue> &venues)
{
    if (venues.isEmpty())
        return;
    // Leaving without commit rolls back: if the third venue's country is refused, the first two
    // are not stored either.
    SQLite::Transaction transaction(m_db);
    SQLite::Statement row(m_db, kUpsert);
    for (const auto &v : venues) {
        checkVenueCountry(v.country);
        venueToCompanion(v, row);
        row.exec();
        row.reset();
        row.clearBindings();
    }
    // A second pass, because the rowid lookup needs the rows written above. Bindings are not
    // cleared here since bindBox sets all five each time.
    SQLite::Statement box(m_db, kUpsertRtree);
    for (const auto &v : venues) {
        bindBox(box, v);
        box.exec();
        box.reset();
    }
    transaction.commit();
}

void VenuesDao::deleteByName(const QString &name)
{
    SQLite::Transaction transaction(m_db);
    // The spatial entries must go first: their rowids are found through `venues`, and once those
    // rows are deleted the subquery would match nothing.
    SQLite::Statement rtree(m_db, "DELETE FROM venues_rtree WHERE id IN (SELECT rowid FROM venues WHERE name = ?)");
    rtree.bind(1, name.toStdString());
    rtree.exec();
    SQLite::Statement rows(m_db, "DELETE FROM venues WHERE name = ?");
    rows.bind(1, name.toStdString());
    rows.exec();
    transaction.commit();
}

std::optional<QString> VenuesDao::getMigrationState()
{
    SQLite::Statement s(m_db, "SELECT value FROM migration_states WHERE \"key\" = ?");
    s.bind(1, kMigrationKey);
    if (!s.executeStep())
        return std::nullopt;
    return QString::fromStdString(s.getColumn(0).getString());
}

void VenuesDao::setMigrationState()
{
    SQLite::Statement s(m_db, "INSERT INTO migration_states (\"key\", value) VALUES (?, 'done') "
                              "ON CONFLICT(\"key\") DO UPDATE SET value = excluded.value");
    s.bind(1, kMigrationKey);
    s.exec();
}
