/*
 * Opens the journal's SQLite file on first use, creates or upgrades its schema, and moves rows
 * between it and the DAOs. The DAOs call upsertRows, selectRows and deleteWhere with a
 * JournalTable, from which the SQL text is built, and the journalrow helpers convert single
 * values. Writes can be grouped in a batch, a long transaction that is committed at intervals,
 * while transaction() nests savepoints inside it or stands alone. The batch depth, the savepoint
 * depth and the stored batch failure decide together when a COMMIT may run and whether a write is
 * still accepted. After close() the object cannot be opened again.
 */
#include "data/journal_database.h"

#include <QFile>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "data/catches_dao.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "utils/log.h"

namespace {
JournalColumn col(const char *name, const char *type, bool notNull, const char *def = "")
{
    return {QString::fromLatin1(name), QString::fromLatin1(type), notNull, QString::fromLatin1(def)};
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// SQLite numbers its parameters from 1, so callers pass the list position plus one. The last
// branch, for std::monostate, binds NULL.
void bindValue(SQLite::Statement &st, int index, const SqlValue &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        st.bind(index, int64_t(*i));
    else if (const auto *d = std::get_if<double>(&v))
        st.bind(index, *d);
    else if (const auto *s = std::get_if<QString>(&v))
        st.bind(index, utf8(*s));
    else
        st.bind(index);
}

// The type comes from the stored value and not from the declared column, since SQLite can hold
// another type than the one declared. That is why the journalrow accessors accept several types.
SqlValue columnValue(const SQLite::Column &c)
{
    if (c.isInteger())
        return qint64(c.getInt64());
    if (c.isFloat())
        return c.getDouble();
    if (c.isNull())
        return std::monostate{};
    const std::string s = c.getString();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

// For pending_photos this gives "CREATE TABLE IF NOT EXISTS pending_photos (id TEXT NOT NULL,
// image_path TEXT NOT NULL, date INTEGER NULL, PRIMARY KEY (id))". A default is inserted as SQL
// text, so a text default must bring its own quotes, as '[]' does.
QString JournalTable::createStatement() const
{
    QStringList parts;
    for (const JournalColumn &c : columns) {
        QString def = c.name + QLatin1Char(' ') + c.type + (c.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL"));
        if (!c.defaultValue.isEmpty())
            def += QStringLiteral(" DEFAULT ") + c.defaultValue;
        parts << def;
    }
    parts << QStringLiteral("PRIMARY KEY (%1)").arg(primaryKey);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

QString JournalTable::selectColumns() const
{
    QStringList names;
    for (const JournalColumn &c : columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

// Gives -1 for a name the table does not have; the comparison is case-sensitive.
int JournalTable::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).name == column)
            return i;
    }
    return -1;
}

const JournalTable &JournalDatabase::catches()
{
    static const JournalTable t{QStringLiteral("catches"),
                                {col("id", "TEXT", true), col("title", "TEXT", true), col("species", "TEXT", false),
                                 col("description", "TEXT", false), col("weight_grams", "REAL", false),
                                 col("length_mm", "REAL", false), col("method", "TEXT", false),
                                 col("bait", "TEXT", false), col("rig", "TEXT", false), col("latitude", "REAL", true),
                                 col("longitude", "REAL", true), col("image_paths_json", "TEXT", true, "'[]'"),
                                 col("date", "INTEGER", true)},
                                QStringLiteral("id")};
    return t;
}

const JournalTable &JournalDatabase::trips()
{
    // The last three columns are the ones upgradeFromVersion1 adds. Their types, null rules and
    // defaults must match its ALTER statements, or new and upgraded journals would differ.
    static const JournalTable t{
        QStringLiteral("trips"),
        {col("id", "TEXT", true), col("date", "INTEGER", true), col("normalized_date", "INTEGER", true),
         col("latitude", "REAL", true), col("longitude", "REAL", true), col("temperature_high_celsius", "REAL", false),
         col("temperature_low_celsius", "REAL", false), col("weather_code", "INTEGER", false),
         col("conditions", "TEXT", false), col("wind_speed_kmh", "REAL", false),
         col("wind_direction_degrees", "REAL", false), col("pressure_hpa", "REAL", false),
         col("humidity_percent", "REAL", false), col("precipitation_mm", "REAL", false),
         col("venue_name", "TEXT", false), col("venue_set_by_hand", "INTEGER", true, "0"),
         col("venue_matched_from", "INTEGER", false), col("weather_retry_due", "INTEGER", true, "0")},
        QStringLiteral("id")};
    return t;
}

const JournalTable &JournalDatabase::pois()
{
    static const JournalTable t{QStringLiteral("pois"),
                                {col("id", "TEXT", true), col("venue_name", "TEXT", true), col("type", "TEXT", true),
                                 col("label", "TEXT", false), col("tags_json", "TEXT", true, "'[]'"),
                                 col("latitude", "REAL", true), col("longitude", "REAL", true),
                                 col("created_at", "INTEGER", true)},
                                QStringLiteral("id")};
    return t;
}

const JournalTable &JournalDatabase::pendingPhotos()
{
    static const JournalTable t{QStringLiteral("pending_photos"),
                                {col("id", "TEXT", true), col("image_path", "TEXT", true), col("date", "INTEGER", false)},
                                QStringLiteral("id")};
    return t;
}

const JournalTable &JournalDatabase::journalMigrationStates()
{
    static const JournalTable t{QStringLiteral("journal_migration_states"),
                                {col("key", "TEXT", true), col("value", "TEXT", true)},
                                QStringLiteral("key")};
    return t;
}

const QList<const JournalTable *> &JournalDatabase::tables()
{
    static const QList<const JournalTable *> all{&catches(), &trips(), &pois(), &pendingPhotos(),
                                                 &journalMigrationStates()};
    return all;
}

// Unlike the tables, these statements have no IF NOT EXISTS and fail on an index that is already
// there. createSchema runs them once, on a file with user_version 0.
const QStringList &JournalDatabase::indexStatements()
{
    static const QStringList statements{
        QStringLiteral("CREATE INDEX idx_trips_normalized_date ON trips(normalized_date)"),
        QStringLiteral("CREATE INDEX idx_pois_venue_name ON pois(venue_name)"),
    };
    return statements;
}

std::unique_ptr<JournalDatabase> JournalDatabase::forPath(const QString &path)
{
    return std::make_unique<JournalDatabase>(path);
}

// The DAOs only take a reference to this object here; the file is not touched until connection()
// is first called.
JournalDatabase::JournalDatabase(QString path)
    : m_path(std::move(path)),
      m_catches(std::make_unique<CatchesDao>(*this)),
      m_trips(std::make_unique<TripsDao>(*this)),
      m_pois(std::make_unique<PoisDao>(*this)),
      m_pendingPhotos(std::make_unique<PendingPhotosDao>(*this))
{
}

// Defined where the DAO headers are included, so the unique_ptr members can delete complete types.
// Call close() first to keep the writes of an open batch, since it is close() that commits them.
JournalDatabase::~JournalDatabase() = default;

CatchesDao &JournalDatabase::catchesDao()
{
    return *m_catches;
}

TripsDao &JournalDatabase::tripsDao()
{
    return *m_trips;
}

PoisDao &JournalDatabase::poisDao()
{
    return *m_pois;
}

PendingPhotosDao &JournalDatabase::pendingPhotosDao()
{
    return *m_pendingPhotos;
}

// Every access to the database goes through here, so the first one opens the file and any access
// after close() throws from open().
SQLite::Database &JournalDatabase::connection()
{
    if (!m_db)
        open();
    return *m_db;
}

void JournalDatabase::open()
{
    if (m_closed)
        throw JournalDataError(QStringLiteral("The journal database %1 is closed").arg(m_path));
    auto db = std::make_unique<SQLite::Database>(QFile::encodeName(m_path).toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                 kBusyTimeoutMs);
    // SQLite reports 0 for a new file. So 0 leads to createSchema, 1 to the upgrade, schemaVersion
    // to plain use, and any other number is refused before m_db is set, which closes the file
    // again.
    const int version = db->execAndGet("PRAGMA user_version").getInt();
    if (version != 0 && version != 1 && version != schemaVersion)
        throw JournalDataError(
            QStringLiteral("Unsupported journal schema version %1 in %2 (expected %3)")
                .arg(QString::number(version), m_path, QString::number(schemaVersion)));
    // Must come before the schema work: transaction() calls connection(), which would call open()
    // again without end if m_db were still empty.
    m_db = std::move(db);
    if (version == 0 || version == 1) {
        try {
            if (version == 0)
                createSchema();
            else
                upgradeFromVersion1();
        } catch (...) {
            // Without this the next call would use a connection whose schema was never completed.
            // With m_db empty, the next connection() starts over from the version check.
            m_db.reset();
            throw;
        }
    }
}

void JournalDatabase::upgradeFromVersion1()
{
    // Version 2 keeps, per trip, whether the user chose the venue, how many catches a venue found
    // by the journal came from, and whether a weather request is owed after a network failure.
    transaction([this] {
        m_db->exec("ALTER TABLE trips ADD COLUMN venue_set_by_hand INTEGER NOT NULL DEFAULT 0");
        m_db->exec("ALTER TABLE trips ADD COLUMN venue_matched_from INTEGER NULL");
        m_db->exec("ALTER TABLE trips ADD COLUMN weather_retry_due INTEGER NOT NULL DEFAULT 0");
        // The version number is part of the transaction, so a failed upgrade leaves the file at
        // version 1 without the new columns, and the next opening can repeat it.
        m_db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    });
    Log::info(QStringLiteral("JournalDatabase"),
              QStringLiteral("Upgraded the journal from version 1 to %1: %2").arg(schemaVersion).arg(m_path));
}

void JournalDatabase::createSchema()
{
    transaction([this] {
        for (const JournalTable *t : tables())
            m_db->exec(utf8(t->createStatement()));
        for (const QString &statement : indexStatements())
            m_db->exec(utf8(statement));
        // Written last and in the same transaction: a file gets its version number only together
        // with all tables and indexes.
        m_db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    });
}

// A failed commit is logged and not thrown, so closing always goes through and the batch's
// uncommitted writes are then lost. The batch state is reset before the connection is dropped.
void JournalDatabase::close()
{
    if (m_batchOpen && m_db) {
        try {
            commitBatch();
        } catch (const std::exception &e) {
            Log::error(QStringLiteral("JournalDatabase"), QStringLiteral("Could not commit the open write batch"), e);
        }
    }
    m_batchDepth = 0;
    m_batchOpen = false;
    m_batchFailure.reset();
    m_db.reset();
    m_closed = true;
}

// Batches nest by counting. The depth rises even when no BEGIN is sent, so that each beginBatch
// has its endBatch, while m_batchOpen tells whether this batch really owns an open SQL
// transaction.
void JournalDatabase::beginBatch()
{
    if (m_batchDepth++ > 0 || m_savepointDepth > 0)
        return; // inside another batch or transaction: its commit covers these writes
    connection().exec("BEGIN");
    m_batchOpen = true;
    m_batchAge.start();
}

// Only the outermost call commits: two begins and two ends take the depth through 1, 2, 1, 0, with
// the COMMIT at 0. A call without a batch is ignored.
void JournalDatabase::endBatch()
{
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth > 0)
        return;
    m_batchFailure.reset(); // reported already, by the write whose commit failed
    // The depth is already 0, so a failed commit throws to this caller and leaves no stored
    // failure behind. The hook below is then not called.
    if (m_batchOpen)
        commitBatch();
    // Also for a batch inside a transaction: what waited for the batch's end may go on.
    if (m_batchCommitHook)
        m_batchCommitHook();
}

void JournalDatabase::commitBatch()
{
    // Cleared before the COMMIT, so that after a failure neither close() nor commitBatchIfDue
    // tries to commit this batch again.
    m_batchOpen = false;
    SQLite::Database &db = connection();
    try {
        db.exec("COMMIT");
    } catch (const std::exception &e) {
        try {
            // A failed COMMIT can leave the transaction open, or SQLite may have rolled it back
            // itself. Autocommit is off only while a transaction is open, and a ROLLBACK without
            // one would be an error.
            if (!sqlite3_get_autocommit(db.getHandle()))
                db.exec("ROLLBACK");
        } catch (...) {
            // The commit's failure is the one the caller needs to see.
        }
        const QString message = QStringLiteral("Could not save the journal: ") + QString::fromUtf8(e.what());
        // Inside a batch that is still running, the failure is kept so that later upsertRows and
        // deleteWhere calls throw it too, until the outermost endBatch or close() clears it.
        if (m_batchDepth > 0)
            m_batchFailure = message;
        throw JournalCommitError(message);
    }
}

void JournalDatabase::throwIfBatchFailed() const
{
    // The batch's earlier writes are gone; a later write must not be stored as if they were not.
    if (m_batchFailure)
        throw JournalCommitError(*m_batchFailure);
}

void JournalDatabase::flushBatch()
{
    commitBatchIfDue(true);
}

// Ends the running SQL transaction and starts the next one at once, so the batch goes on while its
// earlier writes are already durable. After a write this happens only when kBatchCommitMs have
// passed; flushBatch forces it.
void JournalDatabase::commitBatchIfDue(bool force)
{
    // A COMMIT would also end the open savepoints, and the RELEASE in transaction() would then
    // find no savepoint of that name. So nothing is committed while one is open, even when forced.
    if (!m_batchOpen || m_savepointDepth > 0 || (!force && m_batchAge.elapsed() < kBatchCommitMs))
        return;
    commitBatch();
    connection().exec("BEGIN");
    m_batchOpen = true;
    m_batchAge.start();
    // Called only after a successful commit and with the new transaction open, so writes made by
    // the hook belong to the next stretch of the batch.
    if (m_batchCommitHook)
        m_batchCommitHook();
}

// Runs the work so that it takes effect whole or not at all, and may be nested. The outermost call
// uses journal_tx_0, a call inside it journal_tx_1. With no batch open, the outermost RELEASE is
// the commit; inside a batch it only merges the writes into the batch's transaction.
void JournalDatabase::transaction(const std::function<void()> &work)
{
    SQLite::Database &db = connection();
    const std::string name = "journal_tx_" + std::to_string(m_savepointDepth);
    db.exec("SAVEPOINT " + name);
    ++m_savepointDepth;
    try {
        work();
    } catch (...) {
        --m_savepointDepth;
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the RELEASE is
            // needed to remove it.
            db.exec("ROLLBACK TO " + name);
            db.exec("RELEASE " + name);
        } catch (...) {
            // The original failure is the one the caller needs to see.
        }
        throw;
    }
    --m_savepointDepth;
    db.exec("RELEASE " + name);
}

// Gives nothing when the marker was never set, which callers can tell apart from a stored value.
std::optional<QString> JournalDatabase::getMigrationState()
{
    SQLite::Statement st(connection(), "SELECT value FROM journal_migration_states WHERE key = ?");
    st.bind(1, jsonImportMarkerKey);
    if (!st.executeStep())
        return std::nullopt;
    return QString::fromStdString(st.getColumn(0).getString());
}

// Calling it again only writes the same value over the existing row.
void JournalDatabase::setMigrationState()
{
    SQLite::Statement st(connection(), "INSERT INTO journal_migration_states (key, value) VALUES (?, 'done') "
                                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    st.bind(1, jsonImportMarkerKey);
    st.exec();
}

// Inserts each row, or updates the row that has the same primary key. All rows are checked against
// the table before the first statement runs, so a wrong value count or a forbidden null writes
// nothing. Several rows are stored together or not at all.
void JournalDatabase::upsertRows(const JournalTable &table, const QList<JournalRow> &rows)
{
    if (rows.isEmpty())
        return;
    throwIfBatchFailed();
    for (const JournalRow &row : rows) {
        if (row.values.size() != table.columns.size())
            throw JournalDataError(QStringLiteral("A row of %1 has %2 values for %3 columns")
                                       .arg(table.name).arg(row.values.size()).arg(table.columns.size()));
        for (int i = 0; i < table.columns.size(); ++i) {
            if (table.columns.at(i).notNull && std::holds_alternative<std::monostate>(row.values.at(i)))
                throw JournalDataError(QStringLiteral("Column %1.%2 must not be null").arg(table.name, table.columns.at(i).name));
        }
    }

    QStringList placeholders;
    QStringList updates;
    for (const JournalColumn &c : table.columns) {
        placeholders << QStringLiteral("?");
        if (c.name != table.primaryKey)
            updates << QStringLiteral("%1 = excluded.%1").arg(c.name);
    }
    // For pending_photos the text ends in "ON CONFLICT(id) DO UPDATE SET image_path =
    // excluded.image_path, date = excluded.date". An update in place keeps the rowid, and so the
    // row's position in the natural order, which a delete and insert would not.
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT(%4) DO UPDATE SET %5")
                            .arg(table.name, table.selectColumns(), placeholders.join(QStringLiteral(", ")),
                                 table.primaryKey, updates.join(QStringLiteral(", ")));

    auto write = [&] {
        SQLite::Statement st(connection(), utf8(sql));
        for (const JournalRow &row : rows) {
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // reset must come before the values of the next row.
            st.reset();
            for (int i = 0; i < row.values.size(); ++i)
                bindValue(st, i + 1, row.values.at(i));
            st.exec();
        }
    };
    // A single statement is atomic by itself, so one row needs no savepoint.
    if (rows.size() == 1)
        write();
    else
        transaction(write);
    // Does nothing when the caller is inside transaction(); the commit then waits for a later
    // write outside it or for the end of the batch.
    commitBatchIfDue();
}

// Each row holds its values in the order of table.columns, on which the row converters rely. The
// condition goes into the SQL as it is, so values belong in the arguments, one for each question
// mark. Reads share the writing connection and therefore see uncommitted writes of the batch.
QList<JournalRow> JournalDatabase::selectRows(const JournalTable &table, const QString &where,
                                              const QList<SqlValue> &arguments)
{
    // Columns are named instead of using *, so the order in the file does not matter.
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(table.selectColumns(), table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    SQLite::Statement st(connection(), utf8(sql));
    for (int i = 0; i < arguments.size(); ++i)
        bindValue(st, i + 1, arguments.at(i));
    QList<JournalRow> rows;
    const int n = int(table.columns.size());
    while (st.executeStep()) {
        JournalRow row;
        row.values.reserve(n);
        for (int i = 0; i < n; ++i)
            row.values.append(columnValue(st.getColumn(i)));
        rows.append(std::move(row));
    }
    return rows;
}

// An empty condition deletes all rows of the table; clearAll() of the catches relies on this.
void JournalDatabase::deleteWhere(const JournalTable &table, const QString &where, const QList<SqlValue> &arguments)
{
    throwIfBatchFailed();
    QString sql = QStringLiteral("DELETE FROM %1").arg(table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    SQLite::Statement st(connection(), utf8(sql));
    for (int i = 0; i < arguments.size(); ++i)
        bindValue(st, i + 1, arguments.at(i));
    st.exec();
    commitBatchIfDue();
}

namespace journalrow {

namespace {
// Being marked noreturn, it lets the callers dereference their optional right after the null
// check.
[[noreturn]] void nullIn(const char *column)
{
    throw JournalDataError(QStringLiteral("Column %1 holds NULL").arg(QString::fromLatin1(column)));
}
} // namespace

// Numbers are turned into text, and only NULL gives nothing. Seventeen significant digits are
// enough for a double to be read back unchanged.
std::optional<QString> optionalText(const JournalRow &row, int index)
{
    const SqlValue &v = row.values.at(index);
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 17);
    return std::nullopt;
}

QString text(const JournalRow &row, int index, const char *column)
{
    const auto v = optionalText(row, index);
    if (!v)
        nullIn(column);
    return *v;
}

// Integers are widened, since a REAL value may arrive as one. Text that is not a number gives 0
// and not an empty result.
std::optional<double> optionalReal(const JournalRow &row, int index)
{
    const SqlValue &v = row.values.at(index);
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    if (const auto *s = std::get_if<QString>(&v))
        return s->toDouble();
    return std::nullopt;
}

double real(const JournalRow &row, int index, const char *column)
{
    const auto v = optionalReal(row, index);
    if (!v)
        nullIn(column);
    return *v;
}

// A real value loses its fraction, so 12.9 becomes 12. Text must be a whole number: "12" gives 12,
// while "12.9" cannot be converted and gives 0.
std::optional<qint64> optionalInteger(const JournalRow &row, int index)
{
    const SqlValue &v = row.values.at(index);
    if (const auto *i = std::get_if<qint64>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return qint64(*d);
    if (const auto *s = std::get_if<QString>(&v))
        return s->toLongLong();
    return std::nullopt;
}

qint64 integer(const JournalRow &row, int index, const char *column)
{
    const auto v = optionalInteger(row, index);
    if (!v)
        nullIn(column);
    return *v;
}

// An absent value becomes std::monostate, which bindValue stores as NULL. An empty text is still a
// value and stays distinct from it.
SqlValue value(const std::optional<QString> &v)
{
    return v ? SqlValue(*v) : SqlValue(std::monostate{});
}

SqlValue value(const std::optional<double> &v)
{
    return v ? SqlValue(*v) : SqlValue(std::monostate{});
}

// The entries a.jpg and b.jpg become ["a.jpg","b.jpg"]. An empty list becomes [], the same text as
// the default of the JSON columns, so it never produces NULL.
QString encodeStringList(const QStringList &list)
{
    nlohmann::json a = nlohmann::json::array();
    for (const QString &s : list)
        a.push_back(s.toStdString());
    const std::string text = a.dump();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QStringList decodeStringList(const QString &json, const char *column)
{
    const auto bad = [&] {
        return JournalDataError(QStringLiteral("Column %1 is not a JSON array of strings").arg(QString::fromLatin1(column)));
    };
    // With exceptions turned off, malformed text yields a discarded value, which is not an array.
    // It therefore ends in the same error as valid JSON of the wrong kind.
    const nlohmann::json a = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (!a.is_array())
        throw bad();
    QStringList out;
    out.reserve(qsizetype(a.size()));
    for (const auto &e : a) {
        // One item of another type fails the whole column: ["a",1] throws, while [] gives an empty
        // list.
        if (!e.is_string())
            throw bad();
        const auto &s = e.get_ref<const std::string &>();
        out.append(QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    return out;
}

} // namespace journalrow
