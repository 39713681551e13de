/*
 * Stores trips, catches, pending photos and POIs in the journal database of one library folder.
 * `configure` has to run first: until it has opened a database, reads give empty results and
 * writes store nothing, without an error. Trips and catches are validated before they are written,
 * and saving a record without an id gives it one. `WriteBatch` brackets many writes into one batch
 * and is tied to the database it was opened on through `m_generation`, which changes when
 * `configure` opens another. The database reports committed batches back through a hook, which
 * passes them on to the registered listeners.
 */
#include "services/database_service.h"

#include <QDir>
#include <QUuid>

#include "data/catches_dao.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "exceptions/validation_exception.h"
#include "utils/log.h"
#include "utils/numbers.h"

namespace {
const QString kTag = QStringLiteral("DatabaseService");
} // namespace

// Opens nothing; the clock serves only to decide which trip dates lie in the future.
DatabaseService::DatabaseService(Clock now) : m_now(std::move(now)) {}

DatabaseService::~DatabaseService() = default;

void DatabaseService::setClock(Clock now)
{
    m_now = std::move(now);
}

// Empty until `configure` has been given a root.
QString DatabaseService::libraryPath() const
{
    return m_root ? libraryPathFor(*m_root) : QString();
}

QString DatabaseService::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Calling it again with the same root while the database is open does nothing, so open batches
// survive. Any other call closes the old database before opening the new one.
QCoro::Task<void> DatabaseService::configure(QString root)
{
    if (m_root && *m_root == root && m_db && m_db->isOpen())
        co_return;
    if (m_db) {
        m_db->close();
        m_db.reset();
    }
    m_root = root;
    const QString library = libraryPathFor(root);
    // A failure here leaves no database behind, so a later call with the same root passes the
    // check at the top and tries again.
    if (!QDir().mkpath(library))
        throw std::runtime_error(QStringLiteral("Could not create the library folder %1").arg(library).toStdString());
    // From here on a `WriteBatch` opened on the previous database finds its number outdated and
    // leaves the new database alone.
    ++m_generation;
    m_db = JournalDatabase::forPath(QDir(library).filePath(QStringLiteral("journal.db")));
    m_db->setBatchCommitHook([this] { batchCommitted(); });
    Log::info(kTag, QStringLiteral("Configured with path: ") + root);
    // Comes last because the database has to be open before old data can be moved into it.
    co_await _migrateLegacyJsonIfPresent(root);
}

// Any time today is accepted, even later than now: at 14:00 on 10 May the limit is the start of 11
// May, so a trip at 20:00 on 10 May passes. An empty clock falls back to the real time.
QList<ValidationFailure> DatabaseService::_validateTrip(const FishingTrip &trip) const
{
    QList<ValidationFailure> failures;
    const DateTime now = m_now ? m_now() : DateTime::now();
    const DateTime startOfTomorrow = normalizeDate(now.addSeconds(86400));
    if (!trip.date.isBefore(startOfTomorrow))
        failures.append({QStringLiteral("date"),
                         QStringLiteral("Trip date must not be in the future, got ") + trip.date.toIso8601()});
    return failures;
}

// Collects all failures instead of stopping at the first, so the log names each bad field. The
// position limits themselves are allowed (latitude 90 passes), while the weight and length limits
// are not (500000 g fails). Absent weight or length is not checked.
QList<ValidationFailure> DatabaseService::_validateCatch(const Catch &c)
{
    QList<ValidationFailure> failures;
    if (c.latitude < -90 || c.latitude > 90)
        failures.append({QStringLiteral("latitude"),
                         QStringLiteral("Latitude must be between -90 and 90, got ") + shortestDecimal(c.latitude)});
    if (c.longitude < -180 || c.longitude > 180)
        failures.append({QStringLiteral("longitude"),
                         QStringLiteral("Longitude must be between -180 and 180, got ") + shortestDecimal(c.longitude)});
    if (c.weightGrams && *c.weightGrams >= 500000)
        failures.append({QStringLiteral("weightGrams"), QStringLiteral("Weight must be under 500kg (500000g), got ") +
                                                            shortestDecimal(*c.weightGrams) + QStringLiteral("g")});
    if (c.lengthMm && *c.lengthMm >= 5000)
        failures.append({QStringLiteral("lengthMm"), QStringLiteral("Length must be under 5m (5000mm), got ") +
                                                         shortestDecimal(*c.lengthMm) + QStringLiteral("mm")});
    return failures;
}

// The exception names only the kind of record; the single fields and their values go to the log,
// so they are written there before the throw.
void DatabaseService::throwIfInvalid(const QList<ValidationFailure> &failures, const QString &kind)
{
    if (failures.isEmpty())
        return;
    const QString prefix = kind == QLatin1String("trip") ? QStringLiteral("Trip validation: ")
                                                         : QStringLiteral("Catch validation: ");
    for (const ValidationFailure &f : failures)
        Log::warn(kTag, prefix + f.key + QStringLiteral(" — ") + f.message);
    throw ValidationException(QStringLiteral("Invalid %1 data").arg(kind));
}

// The id is written into the caller's object, which is how the caller learns it. A
// `ValidationException` is kept in the returned task and surfaces when that is awaited, so the
// task must not be dropped.
QCoro::Task<void> DatabaseService::saveTrip(FishingTrip &trip)
{
    throwIfInvalid(_validateTrip(trip), QStringLiteral("trip"));
    if (trip.id.isEmpty())
        trip.id = newId();
    if (m_db) {
        m_db->tripsDao().upsert(trip);
        Log::info(kTag, QStringLiteral("Saved trip ") + trip.id);
    }
    co_return;
}

QCoro::Task<std::optional<FishingTrip>> DatabaseService::getTripByDate(DateTime date)
{
    if (!m_db)
        co_return std::nullopt;
    co_return m_db->tripsDao().getByDate(date);
}

QCoro::Task<QList<FishingTrip>> DatabaseService::getAllTrips()
{
    co_return m_db ? m_db->tripsDao().getAll() : QList<FishingTrip>();
}

QCoro::Task<void> DatabaseService::deleteTrip(QString id)
{
    if (m_db) {
        m_db->tripsDao().deleteById(id);
        Log::info(kTag, QStringLiteral("Deleted trip ") + id);
    }
    co_return;
}

QCoro::Task<void> DatabaseService::saveCatch(Catch &c)
{
    // Checked before an id is given, so a rejected catch comes back unchanged.
    throwIfInvalid(_validateCatch(c), QStringLiteral("catch"));
    if (c.id.isEmpty())
        c.id = newId();
    if (m_db) {
        m_db->catchesDao().upsert(c);
        Log::info(kTag, QStringLiteral("Saved catch ") + c.id);
    }
    co_return;
}

QCoro::Task<QList<Catch>> DatabaseService::getAllCatches()
{
    co_return m_db ? m_db->catchesDao().getAll() : QList<Catch>();
}

QCoro::Task<void> DatabaseService::deleteCatch(QString id)
{
    if (m_db) {
        m_db->catchesDao().deleteById(id);
        Log::info(kTag, QStringLiteral("Deleted catch ") + id);
    }
    co_return;
}

// Unlike trips and catches, pending photos are stored without validation.
QCoro::Task<void> DatabaseService::savePendingPhoto(PendingPhoto &photo)
{
    if (photo.id.isEmpty())
        photo.id = newId();
    if (m_db) {
        m_db->pendingPhotosDao().upsert(photo);
        Log::info(kTag, QStringLiteral("Saved pending photo ") + photo.id);
    }
    co_return;
}

QCoro::Task<QList<PendingPhoto>> DatabaseService::getAllPendingPhotos()
{
    co_return m_db ? m_db->pendingPhotosDao().getAll() : QList<PendingPhoto>();
}

QCoro::Task<void> DatabaseService::deletePendingPhoto(QString id)
{
    if (m_db) {
        m_db->pendingPhotosDao().deleteById(id);
        Log::info(kTag, QStringLiteral("Deleted pending photo ") + id);
    }
    co_return;
}

QCoro::Task<void> DatabaseService::savePoi(Poi &poi)
{
    if (poi.id.isEmpty())
        poi.id = newId();
    if (m_db) {
        m_db->poisDao().upsert(poi);
        Log::info(kTag, QStringLiteral("Saved POI ") + poi.id);
    }
    co_return;
}

QCoro::Task<QList<Poi>> DatabaseService::getPoisForVenue(QString venueName)
{
    co_return m_db ? m_db->poisDao().getByVenueName(venueName) : QList<Poi>();
}

QCoro::Task<QList<Poi>> DatabaseService::getAllPois()
{
    co_return m_db ? m_db->poisDao().getAll() : QList<Poi>();
}

QCoro::Task<void> DatabaseService::deletePoi(QString id)
{
    if (m_db) {
        m_db->poisDao().deleteById(id);
        Log::info(kTag, QStringLiteral("Deleted POI ") + id);
    }
    co_return;
}

QCoro::Task<void> DatabaseService::clearAll()
{
    if (m_db) {
        JournalDatabase &db = *m_db;
        // One transaction for the four tables, so a failure part of the way does not leave some of
        // them emptied and others full.
        db.transaction([&db] {
            db.catchesDao().clearAll();
            db.tripsDao().clearAll();
            db.poisDao().clearAll();
            db.pendingPhotosDao().clearAll();
        });
        Log::info(kTag, QStringLiteral("All data cleared"));
    }
    co_return;
}

// The listener lives as long as `context`: once that object is destroyed, the `QPointer` turns
// null and the entry is dropped at the next commit. A null `context` therefore means the listener
// never runs.
void DatabaseService::onBatchCommitted(QObject *context, std::function<void()> listener)
{
    m_commitListeners.emplace_back(QPointer<QObject>(context), std::move(listener));
}

void DatabaseService::batchCommitted()
{
    std::erase_if(m_commitListeners, [](const auto &entry) { return entry.first.isNull(); });
    // A listener may register another; the ones of this commit are those present now.
    const auto listeners = m_commitListeners;
    for (const auto &[context, listener] : listeners)
        if (context)
            listener();
}

// Without an open database the batch stays closed, and `commit` and `flush` do nothing. It keeps a
// reference to the service, which must outlive it.
DatabaseService::WriteBatch::WriteBatch(DatabaseService &service) : m_service(service), m_generation(service.m_generation)
{
    if (!service.m_db)
        return;
    service.m_db->beginBatch();
    m_open = true;
}

// Null once the batch is committed or the service has moved to another database, so a stale batch
// cannot end or flush one it did not begin.
JournalDatabase *DatabaseService::WriteBatch::current() const
{
    return m_open && m_service.m_generation == m_generation ? m_service.m_db.get() : nullptr;
}

void DatabaseService::WriteBatch::commit()
{
    // Fetched before `m_open` is cleared, since `current` depends on it. Clearing the flag before
    // `endBatch` means that a failed commit is not tried again by the destructor, and a second
    // `commit` does nothing.
    JournalDatabase *db = current();
    m_open = false;
    if (db)
        db->endBatch();
}

// Leaves `m_open` set, so the batch can take further writes and still needs its `commit`.
void DatabaseService::WriteBatch::flush()
{
    if (JournalDatabase *db = current())
        db->flushBatch();
}

DatabaseService::WriteBatch::~WriteBatch()
{
    // An exception leaving a destructor would end the program, so a failed commit is only logged
    // here. Callers that need to know about the failure call `commit` themselves.
    try {
        commit();
    } catch (const std::exception &e) {
        Log::error(kTag, QStringLiteral("Could not commit the journal writes of this run"), e);
    }
}
