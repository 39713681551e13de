#pragma once
// JournalDatabase: the SQLite file "journal.db" of a library folder. Four record tables, one table
// of one-time migration markers, schema version 1 in user_version. One connection, used from the
// UI thread only; statements run one after another. The file is opened on first use.

#include <QList>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

class CatchesDao;
class TripsDao;
class PoisDao;
class PendingPhotosDao;

// A stored value: NULL, INTEGER, REAL or TEXT.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

// The values of one row, in the column order of its table.
struct JournalRow {
    QList<SqlValue> values;
};

struct JournalColumn {
    QString name;
    QString type; // TEXT, REAL, INTEGER
    bool notNull = false;
    QString defaultValue; // SQL literal, empty when none
};

// A table of the journal schema.
struct JournalTable {
    QString name;
    QList<JournalColumn> columns;
    QString primaryKey;

    QString createStatement() const;
    QString selectColumns() const; // "id, title, ..." in column order
    int columnIndex(const QString &column) const;
};

// Stored data that does not have the shape the journal needs (a list column that is not a JSON
// array of strings, two trips on one day), a refused write, or an unsupported schema version.
class JournalDataError : public std::runtime_error {
public:
    explicit JournalDataError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The commit of a write batch failed (disk full, I/O error): the writes the batch held since its
// last commit were rolled back. Later writes of the same batch raise it again until the batch ends.
class JournalCommitError : public std::runtime_error {
public:
    explicit JournalCommitError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class JournalDatabase {
public:
    static constexpr int schemaVersion = 2; // version 1 files are upgraded when opened
    // How long a write waits for another connection's lock (a backup copying the file, a second
    // process) before it fails with "database is locked".
    static constexpr int kBusyTimeoutMs = 5000;
    static constexpr const char *jsonImportMarkerKey = "json_import_v1";

    // The database at `path`; the file is created when missing and opened on first use.
    static std::unique_ptr<JournalDatabase> forPath(const QString &path);

    explicit JournalDatabase(QString path);
    ~JournalDatabase();
    JournalDatabase(const JournalDatabase &) = delete;
    JournalDatabase &operator=(const JournalDatabase &) = delete;

    const QString &path() const { return m_path; }

    // The tables, in creation order.
    static const JournalTable &catches();
    static const JournalTable &trips();
    static const JournalTable &pois();
    static const JournalTable &pendingPhotos();
    static const JournalTable &journalMigrationStates();
    static const QList<const JournalTable *> &tables();
    static const QStringList &indexStatements();

    CatchesDao &catchesDao();
    TripsDao &tripsDao();
    PoisDao &poisDao();
    PendingPhotosDao &pendingPhotosDao();

    // The value of the "json_import_v1" marker, or nothing.
    std::optional<QString> getMigrationState();
    // Sets the "json_import_v1" marker to "done".
    void setMigrationState();

    // Runs `work` in one transaction (a savepoint, so transactions nest): commits when it returns,
    // rolls back and rethrows when it throws.
    void transaction(const std::function<void()> &work);

    // Write batches, for long runs of small writes (the folder sync): while a batch is open, the
    // writes share one transaction, which is committed when the outermost batch ends and, at the
    // end of any write, once it has been open for kBatchCommitMs, so a crash loses little and each
    // write does not wait for the disk on its own. Closing the database commits an open batch.
    static constexpr qint64 kBatchCommitMs = 250;
    void beginBatch();
    // Commits when the outermost batch ends; raises JournalCommitError when the commit fails (the
    // batch's open transaction is then rolled back).
    void endBatch();
    bool inBatch() const { return m_batchDepth > 0; }
    // Commits what the open batch holds so far and goes on batching.
    void flushBatch();
    // Runs after every successful commit of a write batch (the batch then holds nothing).
    void setBatchCommitHook(std::function<void()> hook) { m_batchCommitHook = std::move(hook); }

    // The open connection (opening the file and creating the schema on first use).
    SQLite::Database &connection();
    bool isOpen() const { return bool(m_db); }
    // Closes the file; later use raises an error.
    void close();

    // Generic row operations of the table accessors.
    void upsertRows(const JournalTable &table, const QList<JournalRow> &rows);
    QList<JournalRow> selectRows(const JournalTable &table, const QString &where = {},
                                 const QList<SqlValue> &arguments = {});
    void deleteWhere(const JournalTable &table, const QString &where = {}, const QList<SqlValue> &arguments = {});

private:
    void open();
    void commitBatchIfDue(bool force = false);
    void commitBatch();
    void throwIfBatchFailed() const;
    void createSchema();
    void upgradeFromVersion1();

    QString m_path;
    std::unique_ptr<SQLite::Database> m_db;
    bool m_closed = false;
    int m_savepointDepth = 0;
    int m_batchDepth = 0;
    bool m_batchOpen = false; // the batch's BEGIN is in force
    std::optional<QString> m_batchFailure; // a commit of the open batch failed
    QElapsedTimer m_batchAge;
    std::function<void()> m_batchCommitHook;
    std::unique_ptr<CatchesDao> m_catches;
    std::unique_ptr<TripsDao> m_trips;
    std::unique_ptr<PoisDao> m_pois;
    std::unique_ptr<PendingPhotosDao> m_pendingPhotos;
};

// Row value helpers shared by the row conversions.
namespace journalrow {
QString text(const JournalRow &row, int index, const char *column);
std::optional<QString> optionalText(const JournalRow &row, int index);
double real(const JournalRow &row, int index, const char *column);
std::optional<double> optionalReal(const JournalRow &row, int index);
qint64 integer(const JournalRow &row, int index, const char *column);
std::optional<qint64> optionalInteger(const JournalRow &row, int index);
SqlValue value(const std::optional<QString> &v);
SqlValue value(const std::optional<double> &v);
// A list of text as its compact JSON array, and back (every element must be a string).
QString encodeStringList(const QStringList &list);
QStringList decodeStringList(const QString &json, const char *column);
} // namespace journalrow
