/*
 * Keeps the venues of the open library in its venue.db and refreshes them from the service.
 * configure() opens the database for a root and then brings in old JSON venue files; without an
 * open database the queries answer empty and the edits do nothing. The legacy import and the
 * popular sync take the same .lock file in the library folder, so one does not start while the
 * other holds it. configure() can swap libraries while a coroutine waits, so work that spans a
 * co_await either uses a copied path or checks the root again before it writes.
 */
#include "venues/services/venue_storage_service.h"

#include "services/sync_lock.h"
#include "utils/log.h"
#include "utils/worker.h"
#include "venues/services/venue_service_errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <stdexcept>

namespace {
const QString kTag = QStringLiteral("VenueStorage");
}

// The client is kept by reference, so it must outlive this service. The timeout applies to the
// popular venues request alone.
VenueStorageService::VenueStorageService(const ServiceClient &client, Duration popularTimeout)
    : m_client(client), m_popularTimeout(popularTimeout)
{
}

// Members are destroyed in reverse order of declaration, so m_dao goes before the m_database it
// was built on.
VenueStorageService::~VenueStorageService() = default;

// Dereferences m_root, so it may be called only once configure() has stored a root.
QString VenueStorageService::libraryFolder() const
{
    return *m_root + QStringLiteral("/Lunkerlog");
}

QCoro::Task<void> VenueStorageService::configure(QString root)
{
    // An empty root is no library at all: it would put the library at "/Lunkerlog".
    if (root.isEmpty())
        throw std::invalid_argument("The library root is empty");
    // Both parts count: the same root without an open database means an earlier attempt failed,
    // and it is tried again.
    if (m_root == root && m_database)
        co_return;
    // The DAO goes first because it was built on the database. m_root must then be set before
    // libraryFolder() reads it. If opening throws, m_dao stays null and isConfigured() answers
    // false.
    m_dao.reset();
    m_database.reset();
    m_root = root;
    const QString folder = libraryFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Could not create the library folder " + folder.toStdString());
    m_database = VenueDatabase::forPath(folder + QStringLiteral("/venue.db"));
    m_dao = std::make_unique<VenuesDao>(*m_database);
    Log::info(kTag, QStringLiteral("Configured with path: ") + root);
    runLegacyImport();
}

// Reads each JSON file, stores the personal venues in one batch, and only then deletes the files
// and records the migration state. A failure before that point leaves the state unset, so the next
// configure() of this library tries again.
void VenueStorageService::runLegacyImport()
{
    if (!m_dao)
        return;
    // Reset before the state is checked, so quarantinedCount() is 0 after opening a library whose
    // import was already done.
    m_quarantined = 0;
    if (m_dao->getMigrationState() == QStringLiteral("done"))
        return;
    const QString venuesFolder = libraryFolder() + QStringLiteral("/venues");
    if (!QFileInfo(venuesFolder).isDir()) {
        m_dao->setMigrationState();
        return;
    }
    // The same lock file as in syncPopularVenues(). When it is busy the state is left alone, so
    // the import is put off, not skipped for good.
    SyncLock lock(libraryFolder() + QStringLiteral("/.lock"));
    if (!lock.acquire()) {
        Log::warn(kTag, QStringLiteral("Could not acquire sync lock for legacy JSON migration; will retry next launch"));
        return;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const QDir dir(venuesFolder);
        // Hidden takes in dot files, and System takes in special entries such as broken links,
        // which the isFile() test then drops. The suffix is compared in lower case: "Lake.JSON" is
        // imported, "lake.json.bak" is not.
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        QStringList files;
        for (const auto &entry : entries)
            if (entry.isFile() && entry.suffix().toLower() == QLatin1String("json") &&
                entry.fileName().toLower().endsWith(QLatin1String(".json")))
                files.append(entry.absoluteFilePath());

        QList<Venue> kept;
        QStringList imported; // the kept and the discarded files, deleted once the batch is stored
        int discarded = 0;
        for (const auto &path : files) {
            // The inner try limits a failure to one file: a bad one goes to quarantine and the
            // loop carries on with the rest.
            try {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    throw std::runtime_error("Could not read " + path.toStdString() + ": " +
                                             file.errorString().toStdString());
                const QByteArray bytes = file.readAll();
                const auto json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
                if (!json.is_object())
                    throw VenueFormatError("Venue file does not hold a JSON object");
                Venue venue = Venue::fromJson(json);
                if (venue.visibility == VenueVisibility::personal)
                    kept.append(std::move(venue));
                else
                    ++discarded;
                // Reached only when the file was read and parsed in full, so a file that failed is
                // not on the list of those to delete.
                imported.append(path);
            } catch (const std::exception &e) {
                // A file that cannot be read is the user's data all the same: it is moved aside, or
                // else left where it is, never deleted.
                if (quarantine(path)) {
                    ++m_quarantined;
                    Log::warn(kTag, QStringLiteral("Corrupt venue file quarantined during migration: ") + path, e);
                } else {
                    Log::warn(kTag,
                              QStringLiteral("Corrupt venue file could not be moved to quarantine; left in place: ") +
                                  path,
                              e);
                }
            }
        }
        // Stored before any file is deleted: if this throws, the outer catch leaves the imported
        // files where they are for the next attempt.
        m_dao->upsertMany(kept);
        for (const auto &path : imported)
            if (QFileInfo::exists(path))
                QFile::remove(path);
        // rmdir removes only an empty folder. Files of other types, or bad ones that could not be
        // moved, keep it in place.
        QDir().rmdir(venuesFolder);
        m_dao->setMigrationState();
        Log::info(kTag, QStringLiteral("Legacy JSON migration complete in %1ms: %2 personal kept, %3 shared "
                                       "discarded, %4 quarantined")
                            .arg(QString::number(timer.elapsed()), QString::number(kept.size()),
                                 QString::number(discarded), QString::number(m_quarantined)));
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Legacy JSON migration failed; will retry next launch"), e);
    }
    // Placed after the catch so that success and failure both give the lock back.
    lock.release();
}

bool VenueStorageService::quarantine(const QString &filePath)
{
    const QString folder = libraryFolder() + QStringLiteral("/quarantine");
    if (!QDir().mkpath(folder))
        return false;
    // A file of the same name already there (from an earlier import) is kept: this one gets the
    // first free name of "name.json", "name (2).json", "name (3).json", ...
    const QFileInfo source(filePath);
    // The number goes before the last suffix only: "a.b.json" splits into "a.b" and ".json", and
    // its second copy becomes "a.b (2).json".
    const QString base = source.completeBaseName();
    const QString suffix = source.suffix().isEmpty() ? QString() : QLatin1Char('.') + source.suffix();
    QString target = folder + QLatin1Char('/') + source.fileName();
    // exists() follows links and answers false for a broken one, so isSymLink() is asked as well;
    // otherwise such a name would pass for free. The search gives up once "name (10000)" is taken
    // too.
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > 10000)
            return false;
        target = folder + QLatin1Char('/') + base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + suffix;
    }
    if (QFile::rename(filePath, target))
        return true;
    // Fallback when the rename fails: copy, then delete the source. True is returned only when the
    // file is in quarantine and gone from its old place.
    if (!QFile::copy(filePath, target))
        return false;
    if (QFile::remove(filePath))
        return true;
    QFile::remove(target); // the original stays where it was; no second copy
    return false;
}

QCoro::Task<QList<Venue>> VenueStorageService::loadAll()
{
    if (!m_database)
        co_return QList<Venue>{};
    QElapsedTimer timer;
    timer.start();
    // Read and sorted on a worker: thousands of venues with their outlines are tens of
    // milliseconds the interface need not wait for.
    using Read = std::pair<QList<Venue>, QStringList>;
    // The worker gets a copy of the path and does not touch m_database, which configure() may
    // replace during the wait.
    QCoro::Task<Read> reading = runOnWorker([path = m_database->path()] {
        Read read;
        read.first = VenuesDao::readAllFrom(path, read.second);
        // Compares by character code, so "Zander" sorts before "aspen". The stable sort keeps
        // venues of equal name in the order they were read.
        std::stable_sort(read.first.begin(), read.first.end(),
                         [](const Venue &a, const Venue &b) { return QString::compare(a.name, b.name) < 0; });
        return read;
    });
    auto [venues, skipped] = co_await reading;
    logSkippedVenueRows(skipped);
    Log::info(kTag, QStringLiteral("Loaded %1 venues in %2ms").arg(QString::number(venues.size()),
                                                                    QString::number(timer.elapsed())));
    co_return venues;
}

QCoro::Task<void> VenueStorageService::save(Venue venue)
{
    if (!m_dao)
        co_return;
    m_dao->upsert(venue);
    Log::info(kTag, QStringLiteral("Saved venue: ") + venue.name);
}

QCoro::Task<void> VenueStorageService::remove(QString name)
{
    if (!m_dao)
        co_return;
    m_dao->deleteByName(name);
    Log::info(kTag, QStringLiteral("Deleted venue: ") + name);
}

QCoro::Task<QList<Venue>> VenueStorageService::findInBounds(double north, double east, double south, double west)
{
    if (!m_dao)
        co_return QList<Venue>{};
    co_return m_dao->findInBounds(north, east, south, west);
}

// Holds the library's lock across the whole network request, and turns an exception from the fetch
// into the outcome `failed`, so the caller reads the report instead of catching.
QCoro::Task<PopularSyncReport> VenueStorageService::syncPopularVenues(QString countryCode)
{
    PopularSyncReport report;
    if (!m_dao)
        co_return report;
    std::optional<SyncLock> lock;
    if (m_root) {
        lock.emplace(libraryFolder() + QStringLiteral("/.lock"));
        if (!lock->acquire()) {
            Log::warn(kTag, QStringLiteral("Could not acquire sync lock, skipping sync"));
            report.outcome = PopularSyncReport::Outcome::lockBusy;
            co_return report;
        }
    }
    try {
        // The root is passed as a copy and stays the one the sync started on, even if m_root
        // changes meanwhile.
        report = co_await fetchAndStorePopular(countryCode, m_root);
    } catch (const std::exception &e) {
        Log::warn(kTag, QStringLiteral("Popular venue sync failed — offline?"), e);
        report = PopularSyncReport{};
        report.outcome = PopularSyncReport::Outcome::failed;
        report.error = QString::fromUtf8(e.what());
    }
    // The lock was built from the starting library's path, so this frees that library even if
    // another is open by now.
    if (lock)
        lock->release();
    co_return report;
}

// The root alone is not enough: configure() sets m_root before it opens the database, so after a
// failed opening the root matches while m_dao is null.
bool VenueStorageService::stillOn(const std::optional<QString> &root) const
{
    return m_dao && m_root == root;
}

QCoro::Task<PopularSyncReport> VenueStorageService::fetchAndStorePopular(QString countryCode, std::optional<QString> root)
{
    PopularSyncReport report;
    QElapsedTimer timer;
    timer.start();
    const QUrlQuery query = formQuery({{QStringLiteral("countryCode"), countryCode}, {QStringLiteral("limit"), QStringLiteral("50")}});
    const ServiceResponse response =
        co_await m_client.get(QStringLiteral("/api/venues/popular"), query, {}, m_popularTimeout);
    // Another library may have been opened while the request was under way; this sync holds the
    // lock of the library it started on, so its answer must not reach any other.
    if (!stillOn(root)) {
        Log::warn(kTag, QStringLiteral("Popular sync (") + countryCode +
                            QStringLiteral(") dropped: the library changed while it ran (started on ") +
                            root.value_or(QStringLiteral("null")) + QStringLiteral(")"));
        report.outcome = PopularSyncReport::Outcome::dropped;
        co_return report;
    }
    requireAnswer(response);
    if (response.status != 200) {
        Log::warn(kTag, QStringLiteral("Popular venue sync got HTTP ") + QString::number(response.status) +
                            QStringLiteral(", skipping"));
        report.outcome = PopularSyncReport::Outcome::refused;
        report.status = response.status;
        co_return report;
    }
    const auto body = nlohmann::ordered_json::parse(response.body.constData(),
                                                    response.body.constData() + response.body.size());
    if (!body.is_array())
        throw VenueFormatError("Popular venues answer is not a JSON array");

    QHash<QString, qint64> stored;
    // A stored venue without a version counts as 0 and a served one without a version as 1, so the
    // first is replaced. Stored 3 against served 2 stays as it is.
    for (const auto &iv : m_dao->allIdsAndVersions())
        stored.insert(iv.id, iv.version.value_or(0));

    QList<Venue> queued;
    int added = 0, updated = 0, unchanged = 0;
    for (const auto &element : body) {
        // Outside the try below: an exception here ends the sync with nothing stored, whereas a
        // range error costs only the one venue.
        Venue venue = venueFromServerJson(element, countryCode);
        try {
            checkServiceVenueRanges(venue);
        } catch (const VenueRangeError &e) {
            // Stored, it would sit at an impossible position or break the batch (country rule).
            Log::warn(kTag, QStringLiteral("Popular venue refused"), e);
            ++report.refused;
            continue;
        }
        const qint64 serverVersion = venue.publishedVersion.value_or(1);
        const auto it = stored.constFind(venue.id);
        if (it == stored.constEnd()) {
            ++added;
            queued.append(std::move(venue));
        } else if (*it < serverVersion) {
            ++updated;
            queued.append(std::move(venue));
        } else {
            ++unchanged;
        }
    }
    m_dao->upsertMany(queued);
    Log::info(kTag, QStringLiteral("Popular sync (%1) completed in %2ms: %3 new, %4 updated, %5 unchanged")
                        .arg(countryCode, QString::number(timer.elapsed()), QString::number(added),
                             QString::number(updated), QString::number(unchanged)));
    report.outcome = PopularSyncReport::Outcome::completed;
    report.added = added;
    report.updated = updated;
    report.unchanged = unchanged;
    report.elapsedMs = timer.elapsed();
    co_return report;
}

QCoro::Task<QStringList> VenueImageService::getImageDirectory(QString venueId)
{
    Q_UNUSED(venueId);
    co_return QStringList{};
}
