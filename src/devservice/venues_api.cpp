/*
 * Stores venues in one SQLite table and answers HTTP queries on it as JSON. The constructor must
 * run first on the shared connection: it creates the table and registers the casefold SQL function
 * that the text filters call. Seeding then fills an empty table, and the request methods only read
 * it. A request passes through parameter checks that throw HttpError, then a statement with bound
 * values, then venueFromRow, which turns each full row into JSON. List and object fields are kept
 * as JSON text in their columns, written with dump() and read back by parseStored.
 */
#include "venues_api.h"

#include "dev_service.h"

#include <QHttpServerRequest>
#include <QUrlQuery>

#include <GeographicLib/Geodesic.hpp>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace devservice {

namespace {

// Must agree with the CHECK on the type column in the constructor. A type added only here would be
// accepted as a search filter, but no row could be stored with it. An existing database also keeps
// the CHECK it was created with, because the table is made with IF NOT EXISTS.
const char *const kVenueTypes[] = {"lake", "river", "reservoir", "canal", "estuary"};
// Bounds "size" in search and nearby; popular passes its own maximum of 200.
constexpr int kMaxPageSize = 100;

// venueFromRow reads these columns by position, so the order here and its indexes 0 to 15 must
// change together.
const char *const kColumns =
    "id, name, type, region, country_code, latitude, longitude, description, fish_species,"
    " boundary_points, publisher_name, published_at, version, image_filenames, ranking, pois";

// casefold(text): Unicode case folding, so searches ignore case beyond ASCII too.
void casefoldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const unsigned char *text = sqlite3_value_text(argv[0]);
    // NULL in gives NULL out, as with SQLite's built-in text functions; a comparison with NULL is
    // not true, so such a row drops out of a WHERE filter.
    if (!text) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray folded = QString::fromUtf8(reinterpret_cast<const char *>(text)).toCaseFolded().toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the folded bytes
    // are destroyed when this function returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// Reads a column that holds JSON text. Parsing runs with exceptions off, so damaged text gives a
// discarded value and then the fallback, and one bad column doesn't fail the whole answer.
Json parseStored(const SQLite::Column &column, Json fallback)
{
    if (column.isNull())
        return fallback;
    Json value = Json::parse(column.getString(), nullptr, false);
    return value.is_discarded() ? fallback : value;
}

// One row in the package form (with "pois") or the popular form (with "ranking").
enum class Form { Package, Popular };

// The row must come from a SELECT of kColumns and stand on a result, that is after executeStep()
// gave true. Optional columns become JSON null instead of being left out, so the keys depend only
// on the form.
Json venueFromRow(SQLite::Statement &row, Form form)
{
    Json venue;
    venue["id"] = row.getColumn(0).getString();
    venue["name"] = row.getColumn(1).getString();
    venue["type"] = row.getColumn(2).getString();
    venue["region"] = row.getColumn(3).getString();
    venue["countryCode"] = row.getColumn(4).getString();
    venue["latitude"] = row.getColumn(5).getDouble();
    venue["longitude"] = row.getColumn(6).getDouble();
    venue["description"] = row.getColumn(7).getString();
    venue["fishSpecies"] = parseStored(row.getColumn(8), Json::array());
    venue["boundaryPoints"] = parseStored(row.getColumn(9), nullptr);
    venue["publisherName"] = row.getColumn(10).isNull() ? Json(nullptr) : Json(row.getColumn(10).getString());
    venue["publishedAt"] = row.getColumn(11).isNull() ? Json(nullptr) : Json(row.getColumn(11).getString());
    venue["version"] = row.getColumn(12).isNull() ? Json(nullptr) : Json(row.getColumn(12).getInt64());
    venue["imageFilenames"] = parseStored(row.getColumn(13), Json::array());
    if (form == Form::Popular)
        venue["ranking"] = row.getColumn(14).getInt64();
    else
        venue["pois"] = parseStored(row.getColumn(15), Json::array());
    return venue;
}

bool isVenueType(const QString &type)
{
    return std::any_of(std::begin(kVenueTypes), std::end(kVenueTypes),
                       [&](const char *t) { return type == QLatin1String(t); });
}

// Refuses a value outside the range with a 400 instead of clamping it. With a maximum of 100,
// size=100 passes while 0 and 101 are refused. The lower bound of 1 also protects search, which
// divides by the size.
int pageSize(const QUrlQuery &query, const char *key, int fallback, int maximum)
{
    const int size = queryInt(query, QLatin1String(key)).value_or(fallback);
    if (size < 1 || size > maximum)
        throw HttpError(400, QStringLiteral("%1 must be between 1 and %2").arg(QLatin1String(key), QString::number(maximum)));
    return size;
}

} // namespace

VenuesApi::VenuesApi(ServiceContext &context) : m_ctx(context)
{
    m_ctx.db.exec(
        "CREATE TABLE IF NOT EXISTS venues ("
        " id TEXT PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " type TEXT NOT NULL CHECK (type IN ('lake','river','reservoir','canal','estuary')),"
        " region TEXT NOT NULL DEFAULT '',"
        " country_code TEXT NOT NULL CHECK (length(country_code) = 2),"
        " latitude REAL NOT NULL,"
        " longitude REAL NOT NULL,"
        " description TEXT NOT NULL DEFAULT '',"
        " fish_species TEXT NOT NULL DEFAULT '[]',"
        " boundary_points TEXT,"
        " publisher_name TEXT,"
        " published_at TEXT,"
        " version INTEGER,"
        " image_filenames TEXT NOT NULL DEFAULT '[]',"
        " ranking INTEGER NOT NULL DEFAULT 0,"
        " pois TEXT NOT NULL DEFAULT '[]')");
    // Serves popular with a country: the equality on country_code picks one stretch of the index,
    // which is already in falling ranking order. Ties still have to be sorted by name and id.
    m_ctx.db.exec("CREATE INDEX IF NOT EXISTS venues_country_ranking ON venues(country_code, ranking DESC)");
    // The function belongs to this connection and isn't saved in the database file, so it has to
    // be registered at each start. Without it, preparing a search with a "q" or "region" filter
    // would fail.
    sqlite3_create_function(m_ctx.db.getHandle(), "casefold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                            nullptr, casefoldFunction, nullptr, nullptr);
}

// A single existing row is enough to skip seeding, and then the current row count is returned. A
// changed seed therefore doesn't reach a table that already has venues.
int VenuesApi::seedIfEmpty(const QByteArray &seedJson)
{
    SQLite::Statement count(m_ctx.db, "SELECT count(*) FROM venues");
    count.executeStep();
    if (count.getColumn(0).getInt() > 0)
        return count.getColumn(0).getInt();

    const Json seed = Json::parse(seedJson.constBegin(), seedJson.constEnd());
    // Makes the seed all or nothing. A missing required field, a repeated id or a type the CHECK
    // refuses throws out of the loop, and the uncommitted transaction is rolled back, so the table
    // stays empty and a later call can seed again.
    SQLite::Transaction tx(m_ctx.db);
    SQLite::Statement insert(m_ctx.db,
                             "INSERT INTO venues(id, name, type, region, country_code, latitude, longitude,"
                             " description, fish_species, boundary_points, publisher_name, published_at,"
                             " version, image_filenames, ranking, pois)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int stored = 0;
    for (const Json &v : seed) {
        insert.reset();
        // reset() keeps the old bindings. Parameters 10 to 13 are bound only when the venue has a
        // value, so without this call a venue without boundary points would be stored with those
        // of the one before it.
        insert.clearBindings();
        insert.bind(1, v.at("id").get<std::string>());
        insert.bind(2, v.at("name").get<std::string>());
        insert.bind(3, v.at("type").get<std::string>());
        insert.bind(4, v.value("region", ""));
        insert.bind(5, v.at("countryCode").get<std::string>());
        insert.bind(6, v.at("latitude").get<double>());
        insert.bind(7, v.at("longitude").get<double>());
        insert.bind(8, v.value("description", ""));
        insert.bind(9, v.value("fishSpecies", Json::array()).dump());
        if (v.contains("boundaryPoints") && !v["boundaryPoints"].is_null())
            insert.bind(10, v["boundaryPoints"].dump());
        if (v.contains("publisherName") && v["publisherName"].is_string())
            insert.bind(11, v["publisherName"].get<std::string>());
        if (v.contains("publishedAt") && v["publishedAt"].is_string())
            insert.bind(12, v["publishedAt"].get<std::string>());
        if (v.contains("version") && v["version"].is_number_integer())
            insert.bind(13, v["version"].get<int64_t>());
        insert.bind(14, v.value("imageFilenames", Json::array()).dump());
        // The type of the default decides the type that value() returns, so int64_t keeps large
        // rankings from being narrowed to int.
        insert.bind(15, v.value("ranking", int64_t(0)));
        insert.bind(16, v.value("pois", Json::array()).dump());
        insert.exec();
        ++stored;
    }
    tx.commit();
    return stored;
}

// Builds one WHERE clause from the filters that are present and runs it twice, first to count the
// matches and then to fetch one page. Pages count from 0.
Reply VenuesApi::search(const QHttpServerRequest &request)
{
    const QUrlQuery query = formQuery(request);
    const int page = queryInt(query, QStringLiteral("page")).value_or(0);
    if (page < 0)
        throw HttpError(400, QStringLiteral("page must not be negative"));
    const int size = pageSize(query, "size", 20, kMaxPageSize);

    // The two lists grow in step: each "?" in a condition needs one entry in values, in the same
    // order. With q=Lake and countryCode=de the values are "lake", "lake", "DE".
    QStringList where;
    std::vector<std::string> values;
    if (const auto q = queryText(query, QStringLiteral("q")); q && !q->trimmed().isEmpty()) {
        where << QStringLiteral("(instr(casefold(name), ?) > 0 OR instr(casefold(region), ?) > 0)");
        // Folded the same way as the columns are by casefold(), otherwise the two sides wouldn't
        // meet. instr() looks for plain text, so "%" and "_" in a search have no special meaning
        // as they would with LIKE.
        const std::string folded = q->trimmed().toCaseFolded().toStdString();
        values.push_back(folded);
        values.push_back(folded);
    }
    if (const auto type = queryText(query, QStringLiteral("type")); type && !type->isEmpty()) {
        if (!isVenueType(*type))
            throw HttpError(400, QStringLiteral("Unknown venue type: %1").arg(*type));
        where << QStringLiteral("type = ?");
        values.push_back(type->toStdString());
    }
    if (const auto region = queryText(query, QStringLiteral("region")); region && !region->trimmed().isEmpty()) {
        where << QStringLiteral("casefold(region) = ?");
        // The region has to match as a whole apart from case, unlike "q", which also finds a part
        // of it.
        values.push_back(region->trimmed().toCaseFolded().toStdString());
    }
    if (const auto country = queryText(query, QStringLiteral("countryCode")); country && !country->isEmpty()) {
        where << QStringLiteral("country_code = ?");
        values.push_back(country->trimmed().toUpper().toStdString());
    }
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));

    SQLite::Statement count(m_ctx.db, ("SELECT count(*) FROM venues" + filter).toStdString());
    for (size_t i = 0; i < values.size(); ++i)
        count.bind(int(i + 1), values[i]);
    count.executeStep();
    const qint64 total = count.getColumn(0).getInt64();

    // The id settles ties in ranking and name. That gives each row one fixed place, so as long as
    // the table doesn't change, no venue appears on two pages or falls between them.
    SQLite::Statement rows(m_ctx.db, QStringLiteral("SELECT %1 FROM venues%2 ORDER BY ranking DESC, name ASC, id ASC"
                                                    " LIMIT ? OFFSET ?")
                                         .arg(QLatin1String(kColumns), filter).toStdString());
    int index = 1;
    for (const auto &value : values)
        rows.bind(index++, value);
    rows.bind(index++, size);
    // Widened before multiplying: page 100000000 with size 100 gives an offset of 10000000000,
    // which doesn't fit in an int.
    rows.bind(index, int64_t(page) * size);
    Json content = Json::array();
    while (rows.executeStep())
        content.push_back(venueFromRow(rows, Form::Package));

    // Rounds up: 41 matches at size 20 give (41 + 19) / 20 = 3 pages, so page 2 is the last. No
    // matches give 0 pages, and "last" is still true because page 0 is not below -1.
    const qint64 totalPages = (total + size - 1) / size;
    return jsonReply(Json{{"content", content},
                          {"totalPages", totalPages},
                          {"totalElements", total},
                          {"number", page},
                          {"size", size},
                          {"numberOfElements", content.size()},
                          {"first", page == 0},
                          {"last", page >= totalPages - 1}});
}

// Works in two passes. The first measures the distance to each venue in the table and keeps only
// ids and distances; the second loads the full rows of the nearest few, so large columns aren't
// read for venues that are dropped.
Reply VenuesApi::nearby(const QHttpServerRequest &request)
{
    const QUrlQuery query = formQuery(request);
    const auto lat = queryDouble(query, QStringLiteral("lat"));
    const auto lng = queryDouble(query, QStringLiteral("lng"));
    if (!lat || !lng)
        throw HttpError(400, QStringLiteral("lat and lng are required"));
    if (*lat < -90.0 || *lat > 90.0 || *lng < -180.0 || *lng > 180.0)
        throw HttpError(400, QStringLiteral("lat or lng is out of range"));
    const double radiusKm = queryDouble(query, QStringLiteral("radiusKm")).value_or(1.0);
    // Written as a negated comparison so that NaN is refused too, since a comparison with NaN is
    // false.
    if (!(radiusKm > 0.0) || radiusKm > 1000.0)
        throw HttpError(400, QStringLiteral("radiusKm must be above 0 and at most 1000"));
    const int size = pageSize(query, "size", 5, kMaxPageSize);

    struct Hit {
        std::string id;
        double km;
    };
    std::vector<Hit> hits;
    const GeographicLib::Geodesic &wgs84 = GeographicLib::Geodesic::WGS84();
    SQLite::Statement all(m_ctx.db, "SELECT id, latitude, longitude FROM venues");
    while (all.executeStep()) {
        double metres = 0.0;
        // Gives the length of the shortest line on the WGS84 ellipsoid in metres, hence the
        // division by 1000 before comparing with the radius.
        wgs84.Inverse(*lat, *lng, all.getColumn(1).getDouble(), all.getColumn(2).getDouble(), metres);
        if (metres / 1000.0 <= radiusKm)
            hits.push_back({all.getColumn(0).getString(), metres / 1000.0});
    }
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        // Equal distances fall back to the id, so the cut to size picks the same venues each time.
        return a.km != b.km ? a.km < b.km : a.id < b.id;
    });
    if (hits.size() > size_t(size))
        hits.resize(size_t(size));

    Json answer = Json::array();
    SQLite::Statement one(m_ctx.db, QStringLiteral("SELECT %1 FROM venues WHERE id = ?")
                                        .arg(QLatin1String(kColumns)).toStdString());
    for (const Hit &hit : hits) {
        one.reset();
        one.bind(1, hit.id);
        if (one.executeStep()) {
            Json venue = venueFromRow(one, Form::Package);
            // Rounded to whole metres for the answer only, so 1.23456 becomes 1.235; sorting and
            // the radius test used the full value.
            venue["distanceKm"] = std::round(hit.km * 1000.0) / 1000.0;
            answer.push_back(std::move(venue));
        }
    }
    return jsonReply(answer);
}

// Gives the top of the ranking without paging. A missing or blank countryCode lists all countries
// together.
Reply VenuesApi::popular(const QHttpServerRequest &request)
{
    const QUrlQuery query = formQuery(request);
    const int limit = pageSize(query, "limit", 50, 200);
    const auto country = queryText(query, QStringLiteral("countryCode"));
    const bool byCountry = country && !country->trimmed().isEmpty();
    SQLite::Statement rows(m_ctx.db, QStringLiteral("SELECT %1 FROM venues%2 ORDER BY ranking DESC, name ASC, id ASC LIMIT ?")
                                         .arg(QLatin1String(kColumns),
                                              byCountry ? QStringLiteral(" WHERE country_code = ?") : QString())
                                         .toStdString());
    // The limit is the second parameter when a country is given and the first otherwise, so the
    // position is counted and not fixed.
    int index = 1;
    if (byCountry)
        rows.bind(index++, country->trimmed().toUpper().toStdString());
    rows.bind(index, limit);
    Json answer = Json::array();
    while (rows.executeStep())
        answer.push_back(venueFromRow(rows, Form::Popular));
    return jsonReply(answer);
}

Reply VenuesApi::venue(const QString &id)
{
    SQLite::Statement row(m_ctx.db, QStringLiteral("SELECT %1 FROM venues WHERE id = ?")
                                        .arg(QLatin1String(kColumns)).toStdString());
    row.bind(1, id.toStdString());
    if (!row.executeStep())
        throw HttpError(404, QStringLiteral("Venue not found"));
    return jsonReply(venueFromRow(row, Form::Package));
}

// Gives the ids whose stored version is above the one the client sent, in the order of the
// request. One malformed entry fails the whole request, even if earlier entries were fine.
Reply VenuesApi::checkUpdates(const QHttpServerRequest &request)
{
    const Json body = parseJsonBody(request);
    if (!body.is_array())
        throw HttpError(400, QStringLiteral("The body must be a JSON array of {\"id\", \"version\"} objects"));
    Json newer = Json::array();
    SQLite::Statement find(m_ctx.db, "SELECT version FROM venues WHERE id = ?");
    for (const Json &entry : body) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
            throw HttpError(400, QStringLiteral("Every entry needs an \"id\" string"));
        // An entry without a version counts as 0, so any venue stored with version 1 or higher is
        // reported for it.
        qint64 known = 0;
        if (entry.contains("version") && !entry["version"].is_null()) {
            if (!entry["version"].is_number_integer())
                throw HttpError(400, QStringLiteral("\"version\" must be an integer"));
            known = entry["version"].get<qint64>();
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset, and the
        // loop may have left it on a row.
        find.reset();
        find.bind(1, entry["id"].get<std::string>());
        if (!find.executeStep())
            continue; // not in the catalogue (any more): nothing to update to
        // A stored venue without a version counts as 1: a client that sends 1 is up to date, and
        // one that sends none is told about it.
        const qint64 current = find.getColumn(0).isNull() ? 1 : find.getColumn(0).getInt64();
        if (current > known)
            newer.push_back(entry["id"]);
    }
    return jsonReply(newer);
}

} // namespace devservice
