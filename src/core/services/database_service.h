#pragma once
// DatabaseService: the one entry point to the journal on disk. It lays out the library folder
// (<root>/Lunkerlog), owns its journal database, validates trips and catches, assigns ids to new
// records and runs the one-time import of the legacy JSON journal when it is configured.
// Until configure() it stores and lists nothing (saves still validate and assign ids).
//
// Every public operation is a coroutine; callers co_await it. The database is synchronous SQLite
// on the UI thread, so the save, list and delete operations finish before their task is first
// awaited; in particular a save assigns the id on the caller's object before it returns.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/journal_database.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"
#include "utils/dates.h"

// One failed validation rule: the field key and the message.
struct ValidationFailure {
    QString key;
    QString message;
    bool operator==(const ValidationFailure &) const = default;
};

// What the last legacy import run did (for the command-line tool and diagnostics).
struct LegacyImportReport {
    enum class Outcome {
        NotRun,          // no database was open
        AlreadyDone,     // the marker was set before
        NothingToImport, // no legacy "data" folder; the marker is now set
        Imported,        // records stored, marker set
        Failed,          // logged; the marker stays unset and the next configuration retries
    };
    Outcome outcome = Outcome::NotRun;
    int catches = 0;
    int trips = 0;
    int pois = 0;
    int pending = 0;
    int quarantined = 0;
    qint64 elapsedMs = 0;
    QString error;
};

class DatabaseService {
public:
    using Clock = std::function<DateTime()>;

    // `now` gives the current local time for validation (DateTime::now when empty).
    explicit DatabaseService(Clock now = {});
    ~DatabaseService();
    DatabaseService(const DatabaseService &) = delete;
    DatabaseService &operator=(const DatabaseService &) = delete;

    QCoro::Task<void> configure(QString root);

    QCoro::Task<void> saveTrip(FishingTrip &trip);
    QCoro::Task<std::optional<FishingTrip>> getTripByDate(DateTime date);
    QCoro::Task<QList<FishingTrip>> getAllTrips();
    QCoro::Task<void> deleteTrip(QString id);

    QCoro::Task<void> saveCatch(Catch &c);
    QCoro::Task<QList<Catch>> getAllCatches();
    QCoro::Task<void> deleteCatch(QString id);

    QCoro::Task<void> savePendingPhoto(PendingPhoto &photo);
    QCoro::Task<QList<PendingPhoto>> getAllPendingPhotos();
    QCoro::Task<void> deletePendingPhoto(QString id);

    QCoro::Task<void> savePoi(Poi &poi);
    QCoro::Task<QList<Poi>> getPoisForVenue(QString venueName);
    // Every point of interest of every venue (exports, the command-line dump).
    QCoro::Task<QList<Poi>> getAllPois();
    QCoro::Task<void> deletePoi(QString id);

    // Deletes every catch, trip, point of interest and pending photo in one transaction. Markers,
    // the venue database and the library's files stay.
    QCoro::Task<void> clearAll();

    bool isConfigured() const { return bool(m_db); }
    // Whether the journal's writes are batched now (a WriteBatch is open on this database).
    bool isBatching() const { return m_db && m_db->inBatch(); }
    // Runs `listener` after every commit of a write batch, for as long as `context` lives.
    void onBatchCommitted(QObject *context, std::function<void()> listener);
    std::optional<QString> root() const { return m_root; }
    // <root>/Lunkerlog, or empty while not configured.
    QString libraryPath() const;
    JournalDatabase *database() const { return m_db.get(); }
    int quarantinedCount() const { return m_quarantined; }
    const LegacyImportReport &lastImport() const { return m_lastImport; }
    void setClock(Clock now);

    // The validation rules, in order; empty when the record is valid.
    QList<ValidationFailure> _validateTrip(const FishingTrip &trip) const;
    static QList<ValidationFailure> _validateCatch(const Catch &c);

    // The one-time import of the legacy "data" folder; run by configure().
    QCoro::Task<void> _migrateLegacyJsonIfPresent(QString root);

    static QString libraryPathFor(const QString &root) { return root + QStringLiteral("/Lunkerlog"); }

    // Groups the journal writes made while it lives into a few transactions (see
    // JournalDatabase::beginBatch); reads see the writes at once. commit() ends it and raises when
    // the commit fails; a batch ended without commit() (an error ended the run) commits in its
    // destructor and logs a failure. Does nothing while the service is not configured, and lets
    // go of a database that configure() has since replaced (closing it committed the batch).
    class WriteBatch {
    public:
        explicit WriteBatch(DatabaseService &service);
        ~WriteBatch();
        WriteBatch(const WriteBatch &) = delete;
        WriteBatch &operator=(const WriteBatch &) = delete;
        void commit();
        // Commits what the batch holds so far (before a long wait, say) and goes on batching.
        void flush();

    private:
        JournalDatabase *current() const;
        DatabaseService &m_service;
        quint64 m_generation = 0;
        bool m_open = false;
    };

private:
    void batchCommitted();
    static void throwIfInvalid(const QList<ValidationFailure> &failures, const QString &kind);
    static QString newId();

    Clock m_now;
    std::unique_ptr<JournalDatabase> m_db;
    std::optional<QString> m_root;
    int m_quarantined = 0;
    quint64 m_generation = 0; // bumped whenever another database is opened
    LegacyImportReport m_lastImport;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_commitListeners;
};
