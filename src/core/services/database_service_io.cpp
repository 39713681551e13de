/*
 * Moves the old JSON journal folder into the open SQLite journal, once. The folder is read on a
 * worker thread into plain lists of records and failures; the import then resumes on the UI
 * thread, quarantines the failures, fills in missing ids, stores all records in one transaction
 * and retires the folder. The marker in the database is written after those steps, so an exception
 * before it leaves the import to be tried again. Quarantining has to come before the folder is
 * renamed or deleted, because it needs each file at its listed path.
 */
#include "services/database_service_io.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <filesystem>
#include <system_error>

#include "data/catches_dao.h"
#include "data/pending_photos_dao.h"
#include "data/pois_dao.h"
#include "data/trips_dao.h"
#include "services/database_service.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("DatabaseService");

template <typename Record>
void loadDir(const QString &legacyDir, const QString &name, QList<Record> &out, QList<LegacyFileFailure> &failures)
{
    const QString dir = QDir(legacyDir).filePath(name);
    // A missing subfolder counts as empty, not as a failure, so a journal without pending photos,
    // say, still imports.
    if (!QFileInfo(dir).isDir())
        return;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".json"), Qt::CaseSensitive))
            continue;
        // The try sits inside the loop, so a bad file costs only its own record. The append
        // happens after decoding has succeeded, so `out` gets no half-read record.
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()).toStdString());
            out.append(decodeLegacyRecord<Record>(file.readAll()));
        } catch (const std::exception &e) {
            failures.append({path, QString::fromUtf8(e.what())});
        }
    }
}

// Ids already present are kept; only empty ones get a random UUID. The loop edits the caller's
// records in place.
template <typename Record>
void giveMissingIds(QList<Record> &records)
{
    for (Record &r : records) {
        if (r.id.isEmpty())
            r.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
}
} // namespace

LegacyJournalFiles loadLegacyJournal(const QString &legacyDir)
{
    LegacyJournalFiles files;
    // One failure list goes through all four calls, so corrupt files of every kind end up together
    // while each record type keeps its own list.
    loadDir(legacyDir, QStringLiteral("catches"), files.catches, files.failures);
    loadDir(legacyDir, QStringLiteral("trips"), files.trips, files.failures);
    loadDir(legacyDir, QStringLiteral("pois"), files.pois, files.failures);
    loadDir(legacyDir, QStringLiteral("pending"), files.pending, files.failures);
    return files;
}

namespace {
// `name` itself when no file of that name is in `dir`, else "<stem> (n)<suffix>" for the first free n.
QString freeNameIn(const QDir &dir, const QString &name)
{
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    // Splits at the last dot: "a.b.json" becomes "a.b" and ".json", giving "a.b (2).json". A dot
    // at position 0 starts no suffix, so a file named just ".json" becomes ".json (2)".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = dir.filePath(stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
} // namespace

std::optional<QString> quarantineLegacyFile(const QString &path, const QString &quarantineDir)
{
    if (!QDir().mkpath(quarantineDir))
        return std::nullopt;
    const QString target = freeNameIn(QDir(quarantineDir), QFileInfo(path).fileName());
    // QFile::rename and QFile::copy both refuse an existing target, so a name taken since
    // freeNameIn looked makes them fail rather than overwrite.
    if (QFile::rename(path, target))
        return target;
    if (!QFile::copy(path, target))
        return std::nullopt;
    // The copy is safe in quarantine; a source that cannot be deleted goes with the legacy folder.
    QFile::remove(path);
    return target;
}

QCoro::Task<void> DatabaseService::_migrateLegacyJsonIfPresent(QString root)
{
    // Cleared before the early returns, so lastImport() does not show an earlier run; without a
    // database the outcome stays NotRun.
    m_lastImport = {};
    if (!m_db)
        co_return;
    JournalDatabase *db = m_db.get();
    // Remembered for the check after the co_await. The pointer alone would not do, since a new
    // database can be allocated at the address of the old one.
    const quint64 generation = m_generation;
    m_quarantined = 0;
    // The marker is tested before the folder, so a data folder left behind by a finished import is
    // not read again.
    if (db->getMigrationState() == QStringLiteral("done")) {
        m_lastImport.outcome = LegacyImportReport::Outcome::AlreadyDone;
        co_return;
    }
    const QDir library(libraryPathFor(root));
    const QString legacy = library.filePath(QStringLiteral("data"));
    if (!QFileInfo(legacy).isDir()) {
        db->setMigrationState();
        m_lastImport.outcome = LegacyImportReport::Outcome::NothingToImport;
        co_return;
    }

    QElapsedTimer timer;
    timer.start();
    const QString quarantine = library.filePath(QStringLiteral("quarantine"));
    try {
        // Reading thousands of small files happens off the UI thread; everything else here does not.
        LegacyJournalFiles files = co_await QtConcurrent::run(loadLegacyJournal, legacy);
        // configure() can replace the database while this coroutine is suspended, which would
        // leave `db` dangling. The check must therefore stay ahead of the first use of `db` after
        // the wait.
        if (m_generation != generation || m_db.get() != db)
            throw std::runtime_error("The library was reconfigured while its legacy journal was being read");

        // A corrupt file is never lost: it is counted only once it is in quarantine, and one that
        // could not be put there keeps the legacy folder from being deleted below.
        int leftInPlace = 0;
        for (const LegacyFileFailure &failure : files.failures) {
            Log::warn(kTag, QStringLiteral("Corrupt file quarantined during migration: ") + failure.path, failure.error);
            if (quarantineLegacyFile(failure.path, quarantine)) {
                ++m_quarantined;
            } else {
                ++leftInPlace;
                Log::warn(kTag, QStringLiteral("Could not move a corrupt file to quarantine; leaving it in place: ") +
                                    failure.path);
            }
        }

        // Records without an id would otherwise all share the empty id and overwrite each other.
        giveMissingIds(files.catches);
        giveMissingIds(files.trips);
        giveMissingIds(files.pois);
        giveMissingIds(files.pending);

        // The four kinds share one transaction so that a failure in a later one does not leave,
        // say, catches stored without their trips.
        db->transaction([&] {
            db->catchesDao().upsertMany(files.catches);
            db->tripsDao().upsertMany(files.trips);
            db->poisDao().upsertMany(files.pois);
            db->pendingPhotosDao().upsertMany(files.pending);
        });

        const QString backup = library.filePath(QStringLiteral("data.backup.pre-sqlite"));
        // With a backup already there the folder cannot be renamed to that name, so it is deleted
        // instead, but only if no corrupt file is still in it: of three such files with two moved,
        // leftInPlace is 1 and the folder stays. The rename branch needs no such test, as files
        // left behind move along with the folder.
        if (QFileInfo::exists(backup)) {
            if (leftInPlace == 0)
                QDir(legacy).removeRecursively();
            else
                Log::warn(kTag, QStringLiteral("Corrupt files could not be quarantined; leaving data/ in place"));
        } else {
            std::error_code ec;
            // The error_code form reports failure without throwing. The records are already stored
            // by now, so a failed rename is only logged and the marker is still set.
            std::filesystem::rename(QFile::encodeName(legacy).toStdString(), QFile::encodeName(backup).toStdString(), ec);
            if (ec)
                Log::warn(kTag, QStringLiteral("Could not rename data/ to backup; leaving it in place"),
                          QString::fromStdString(ec.message()));
        }

        db->setMigrationState();

        const qint64 elapsed = timer.elapsed();
        // The values follow the field order of LegacyImportReport. The counts are all ints, so
        // reordering those fields would mix them up without a compile error.
        m_lastImport = {LegacyImportReport::Outcome::Imported,
                        int(files.catches.size()),
                        int(files.trips.size()),
                        int(files.pois.size()),
                        int(files.pending.size()),
                        m_quarantined,
                        elapsed,
                        {}};
        Log::info(kTag, QStringLiteral("JSON → SQLite migration complete in %1ms: %2 catches, %3 trips, %4 pois, "
                                       "%5 pending, %6 quarantined")
                            .arg(QString::number(elapsed), QString::number(files.catches.size()),
                                 QString::number(files.trips.size()), QString::number(files.pois.size()),
                                 QString::number(files.pending.size()), QString::number(m_quarantined)));
    } catch (const std::exception &e) {
        // The record counts go back to zero, but the quarantine count is kept because those files
        // have already been moved. The exception ends here: the awaiting caller sees a normal
        // return and learns of the failure from lastImport().
        m_lastImport = {};
        m_lastImport.outcome = LegacyImportReport::Outcome::Failed;
        m_lastImport.quarantined = m_quarantined;
        m_lastImport.error = errorText(e);
        Log::error(kTag, QStringLiteral("JSON → SQLite migration failed; will retry next launch"), errorText(e));
    }
}
