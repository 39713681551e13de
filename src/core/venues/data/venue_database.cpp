/*
 * Creates or upgrades the SQLite file of venues and translates between its rows and Venue objects.
 * forPath opens the file and brings its schema up to date before handing it out. Reading goes from
 * readVenueRows through venueFromRow, which turns a decoding failure into a VenueFormatError, so
 * that one bad row is skipped and reported while the rest are still read. Writing goes through
 * venueToCompanion, which fills in a statement and leaves running it to the caller. Both
 * directions rely on the column order of the venues table.
 */
#include "venues/data/venue_database.h"

#include <SQLiteCpp/Transaction.h>

#include "data/journal_database.h"
#include "utils/log.h"

namespace {

// The column order is a contract: venueFromRowUnchecked reads by position and venueToCompanion
// numbers its parameters in the same order. A column that is added or moved here must be changed
// in both.
constexpr const char *kCreateVenues = R"(CREATE TABLE venues (
  id TEXT NOT NULL,
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  region TEXT NOT NULL,
  country TEXT NOT NULL,
  latitude REAL NOT NULL,
  longitude REAL NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  fish_species_json TEXT NOT NULL DEFAULT '[]',
  boundary_points_json TEXT NULL,
  hidden INTEGER NOT NULL DEFAULT 0 CHECK ("hidden" IN (0, 1)),
  visibility TEXT NOT NULL,
  published_by TEXT NULL,
  published_at INTEGER NULL,
  published_version INTEGER NULL,
  is_downloaded INTEGER NOT NULL DEFAULT 0 CHECK ("is_downloaded" IN (0, 1)),
  image_paths_json TEXT NOT NULL DEFAULT '[]',
  ranking INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (id)
))";

constexpr const char *kCreateMigrationStates = R"(CREATE TABLE migration_states (
  "key" TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY ("key")
))";

// Lets the venues of one country be read by falling ranking, then by name, straight from the
// index.
constexpr const char *kCreateCountryIndex =
    "CREATE INDEX idx_venues_country_ranking ON venues(country, ranking DESC, name)";
constexpr const char *kCreateNameIndex = "CREATE INDEX idx_venues_name ON venues(name)";
constexpr const char *kCreateRtree =
    "CREATE VIRTUAL TABLE venues_rtree USING rtree(id, min_lat, max_lat, min_lng, max_lng)";
constexpr const char *kCreateRtreeIfMissing =
    "CREATE VIRTUAL TABLE IF NOT EXISTS venues_rtree USING rtree(id, min_lat, max_lat, min_lng, max_lng)";
// An R-tree is keyed by an integer while venue ids are text, so the entry takes the rowid of the
// venue. The venue row must therefore exist before its box is inserted.
constexpr const char *kFillRtree = "INSERT INTO venues_rtree(id, min_lat, max_lat, min_lng, max_lng) "
                                   "VALUES ((SELECT rowid FROM venues WHERE id = ?), ?, ?, ?, ?)";

std::string text(const QString &s)
{
    return s.toStdString();
}

} // namespace

VenueBoundingBox bboxForVenue(const Venue &venue)
{
    // The box starts as the venue's own point and only grows, so it contains that point even if
    // the boundary does not. Latitude 50 with boundary latitudes 51 and 52 gives 50 to 52; without
    // a boundary the box has no extent.
    VenueBoundingBox box{venue.latitude, venue.latitude, venue.longitude, venue.longitude};
    if (venue.boundaryPoints) {
        for (const auto &p : *venue.boundaryPoints) {
            if (p[0] < box.minLat)
                box.minLat = p[0];
            if (p[0] > box.maxLat)
                box.maxLat = p[0];
            if (p[1] < box.minLng)
                box.minLng = p[1];
            if (p[1] > box.maxLng)
                box.maxLng = p[1];
        }
    }
    return box;
}

VenueDatabase::VenueDatabase(const QString &path)
    : m_path(path), m_db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, JournalDatabase::kBusyTimeoutMs)
{
}

std::unique_ptr<VenueDatabase> VenueDatabase::forPath(const QString &path)
{
    // The constructor only opens the file, so the schema step has to follow before anyone uses the
    // database. If that step throws, the unique_ptr closes the connection.
    std::unique_ptr<VenueDatabase> database(new VenueDatabase(path));
    database->createOrUpgrade();
    return database;
}

int VenueDatabase::schemaVersion()
{
    // SQLite reports 0 for a file where this was never set, which createOrUpgrade takes to mean a
    // new database.
    return m_db.execAndGet("PRAGMA user_version").getInt();
}

void VenueDatabase::createOrUpgrade()
{
    const int version = schemaVersion();
    // A file with a higher version than this code knows is also left as it is.
    if (version >= kSchemaVersion)
        return;
    // Tables, index entries and the version number are committed together. An exception before
    // commit rolls them all back, so the file keeps its old version and the step runs again at the
    // next opening.
    SQLite::Transaction transaction(m_db);
    if (version == 0) {
        m_db.exec(kCreateVenues);
        m_db.exec(kCreateMigrationStates);
        m_db.exec(kCreateCountryIndex);
        m_db.exec(kCreateNameIndex);
        m_db.exec(kCreateRtree);
    } else {
        // Files of schema 1 have the tables and indexes but no spatial index yet.
        m_db.exec(kCreateRtreeIfMissing);
        SQLite::Statement all(m_db, "SELECT * FROM venues");
        QStringList skipped;
        // Rows that cannot be decoded are logged and get no entry in the spatial index; they do
        // not stop the upgrade.
        const QList<Venue> venues = readVenueRows(all, skipped);
        logSkippedVenueRows(skipped);
        if (!venues.isEmpty()) {
            SQLite::Statement insert(m_db, kFillRtree);
            for (const auto &v : venues) {
                const auto box = bboxForVenue(v);
                insert.bind(1, text(v.id));
                insert.bind(2, box.minLat);
                insert.bind(3, box.maxLat);
                insert.bind(4, box.minLng);
                insert.bind(5, box.maxLng);
                insert.exec();
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                insert.reset();
            }
        }
    }
    m_db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    transaction.commit();
}

namespace {

// Reads the row the statement currently stands on. Extra columns in a join are harmless as long as
// the venue columns come first, because positions count from 0.
Venue venueFromRowUnchecked(SQLite::Statement &row)
{
    // Columns in table order (SELECT * and v.* of the venues table).
    enum Column { Id, Name, Type, Region, Country, Lat, Lng, Description, Species, Boundary, Hidden, Visibility,
                  PublishedBy, PublishedAt, PublishedVersion, IsDownloaded, Images, Ranking };
    auto text = [&row](int c) { return QString::fromUtf8(row.getColumn(c).getText()); };
    Venue v;
    v.id = text(Id);
    v.name = text(Name);
    v.type = venueTypeFromName(text(Type));
    v.region = text(Region);
    v.country = text(Country);
    v.latitude = row.getColumn(Lat).getDouble();
    v.longitude = row.getColumn(Lng).getDouble();
    v.description = text(Description);
    v.fishSpecies = decodeStringList(row.getColumn(Species).getString());
    // NULL means no boundary at all and leaves the optional empty, which a decoded empty list
    // would not. The published columns below treat NULL in the same way.
    if (const auto c = row.getColumn(Boundary); !c.isNull())
        v.boundaryPoints = decodeBoundaryPoints(c.getString());
    v.hidden = row.getColumn(Hidden).getInt() != 0;
    v.visibility = venueVisibilityFromName(text(Visibility));
    if (const auto c = row.getColumn(PublishedBy); !c.isNull())
        v.publishedBy = QString::fromUtf8(c.getText());
    if (const auto c = row.getColumn(PublishedAt); !c.isNull())
        v.publishedAt = DateTime::fromEpochSeconds(c.getInt64()).toUtc();
    if (const auto c = row.getColumn(PublishedVersion); !c.isNull())
        v.publishedVersion = c.getInt64();
    v.isDownloaded = row.getColumn(IsDownloaded).getInt() != 0;
    v.imagePaths = decodeStringList(row.getColumn(Images).getString());
    v.ranking = row.getColumn(Ranking).getInt64();
    return v;
}

} // namespace

// Adds to skipped without clearing it. Only format errors of a row are caught: executeStep is
// outside the try, so a database error ends the whole read. expected just reserves space and sets
// no limit.
QList<Venue> readVenueRows(SQLite::Statement &statement, QStringList &skipped, qsizetype expected)
{
    QList<Venue> out;
    out.reserve(expected);
    while (statement.executeStep()) {
        try {
            out.append(venueFromRow(statement));
        } catch (const VenueFormatError &e) {
            skipped.append(QString::fromUtf8(e.what()));
        }
    }
    return out;
}

void logSkippedVenueRows(const QStringList &skipped)
{
    for (const QString &why : skipped)
        Log::warn(QStringLiteral("VenueStorage"), QStringLiteral("Skipped a venue row that cannot be read"), why);
}

// Accepts exactly two UTF-16 units and does not look at what they are: "NO" passes, "N" and "NOR"
// throw.
void checkVenueCountry(const QString &country)
{
    if (country.size() < 2)
        throw VenueValidationError("Must at least be 2 characters long.");
    if (country.size() > 2)
        throw VenueValidationError("Must at most be 2 characters long.");
}

// SQLite numbers parameters from 1, so each number here is one above the column's position when
// reading. bind with no value sets NULL; it is needed because a reused statement keeps its earlier
// bindings after a reset, and the previous venue's value would be stored again.
void venueToCompanion(const Venue &v, SQLite::Statement &s)
{
    s.bind(1, text(v.id));
    s.bind(2, text(v.name));
    s.bind(3, text(venueTypeName(v.type)));
    s.bind(4, text(v.region));
    s.bind(5, text(v.country));
    s.bind(6, v.latitude);
    s.bind(7, v.longitude);
    s.bind(8, text(v.description));
    s.bind(9, encodeStringList(v.fishSpecies));
    if (v.boundaryPoints)
        s.bind(10, encodeBoundaryPoints(*v.boundaryPoints));
    else
        s.bind(10);
    s.bind(11, v.hidden ? 1 : 0);
    s.bind(12, text(venueVisibilityName(v.visibility)));
    if (v.publishedBy)
        s.bind(13, text(*v.publishedBy));
    else
        s.bind(13);
    if (v.publishedAt)
        s.bind(14, static_cast<int64_t>(v.publishedAt->toEpochSeconds()));
    else
        s.bind(14);
    if (v.publishedVersion)
        s.bind(15, static_cast<int64_t>(*v.publishedVersion));
    else
        s.bind(15);
    s.bind(16, v.isDownloaded ? 1 : 0);
    s.bind(17, encodeStringList(v.imagePaths));
    s.bind(18, static_cast<int64_t>(v.ranking));
}

// The id in column 0 is put into the message so that the log entry shows which row was skipped.
Venue venueFromRow(SQLite::Statement &row)
{
    try {
        return venueFromRowUnchecked(row);
    } catch (const std::exception &e) {
        // An unknown type or visibility name (std::invalid_argument) and every other decoding
        // failure of a row are format errors of that row.
        throw VenueFormatError("Venue row \"" + row.getColumn(0).getString() + "\" cannot be read: " + e.what());
    }
}
