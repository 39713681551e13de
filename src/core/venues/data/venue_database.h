#pragma once
// VenueDatabase: the library's venue catalogue file ("venue.db"), its schema (version 2) and the
// conversions between a Venue and a row. One connection, used on the UI thread only.

#include "venues/models/venue.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <memory>
#include <stdexcept>

// A row the data layer refuses before it reaches SQLite (the country length rule).
class VenueValidationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VenueBoundingBox {
    double minLat = 0;
    double maxLat = 0;
    double minLng = 0;
    double maxLng = 0;
    bool operator==(const VenueBoundingBox &) const = default;
};

// The centre widened by every outline point; a venue without an outline has a zero-size box.
VenueBoundingBox bboxForVenue(const Venue &venue);

class VenueDatabase {
public:
    static constexpr int kSchemaVersion = 2;

    // Opens (creating if absent) the file and creates or upgrades the schema.
    static std::unique_ptr<VenueDatabase> forPath(const QString &path);

    SQLite::Database &db() { return m_db; }
    const QString &path() const { return m_path; }
    int schemaVersion();

private:
    VenueDatabase(const QString &path);
    void createOrUpgrade();

    QString m_path;
    SQLite::Database m_db;
};

// Throws VenueValidationError unless `country` is exactly two characters long.
void checkVenueCountry(const QString &country);
// Binds every column of `venues` in table order to parameters 1..18 (the venue writer).
void venueToCompanion(const Venue &venue, SQLite::Statement &statement);
// The inverse; `published_at` comes back in UTC at whole seconds. A row that cannot be decoded
// (a list column that is not a JSON list of texts, an unknown type name, ...) throws VenueFormatError.
Venue venueFromRow(SQLite::Statement &row);
// Reads the rows of `statement` (SELECT * of venues). A row that cannot be decoded is skipped, so
// one damaged row does not take the catalogue with it; why goes into `skipped` (logging is the
// caller's, on its own thread: the log is the UI thread's).
QList<Venue> readVenueRows(SQLite::Statement &statement, QStringList &skipped, qsizetype expected = 0);
// One warning per skipped row.
void logSkippedVenueRows(const QStringList &skipped);
