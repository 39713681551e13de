/*
 * Copies a journal library, its SQLite databases and its photos, into a backup folder that later
 * runs bring up to date. backupLibrary first has the destination vetted, then writes a marker
 * file, copies the databases, and last copies the photos that are missing or changed. Each
 * database is copied through SQLite's backup interface into a ".part" file, checked, and only then
 * renamed over the older copy. Failures travel as BackupError; a stop asked for by the progress
 * callback travels the same way out of backupDatabase, and backupLibrary turns it into a report
 * marked cancelled.
 */
#include "backup/library_backup.h"

#include "media/source_file.h"
#include "utils/worker.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

// Written into the destination's library folder. A journal.db found there without this file beside
// it is taken for a real library, and the backup refuses to overwrite it.
constexpr auto kMarker = ".lunkerlog-backup";
// Marks a copy in progress. A leftover under this name is deleted before its target is copied
// again, and the photo scan skips names that end in it.
constexpr auto kPartSuffix = ".part";

// Goes through UTF-16 so that names outside ASCII survive whatever the platform's narrow encoding
// is.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Closes a connection however the copy ends.
struct Connection {
    // Set back to null after a close by hand, or the destructor would close the same handle twice.
    sqlite3 *db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    // A failed open normally still leaves a handle that carries the message; it is null only when
    // SQLite could not allocate one.
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

// A missing file is no error here, and a failed removal is swallowed, so callers cannot take the
// file to be gone.
void removeQuietly(const QString &path)
{
    std::error_code ignored;
    std::filesystem::remove(fsPath(path), ignored);
}

// SQLite names these side files by appending to the whole database name, so "journal.db.part" has
// "journal.db.part-wal".
void removeJournalFiles(const QString &database)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        removeQuietly(database + QLatin1String(suffix));
}

// An existing file at the new name is replaced, so no separate delete is needed that would leave a
// moment without any backup.
void renameReplacing(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw BackupError(QStringLiteral("could not move ") + from + QStringLiteral(" to ") + to + QStringLiteral(": ") +
                          QString::fromStdString(error.message()));
}

void openSource(Connection &source, const QString &path)
{
    // Read and write, so that a journal left by a crashed writer can be rolled back; the backup
    // never writes through it. A file we may only read is opened read-only.
    const QByteArray name = QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    if (sqlite3_open_v2(name.constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still return a handle; it has to be released before the second open
        // overwrites the pointer.
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        if (sqlite3_open_v2(name.constData(), &source.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw BackupError(QStringLiteral("could not open ") + path + QStringLiteral(": ") + source.error());
    }
    // Kept short so that control soon returns to the copying loop, which measures the whole wait
    // against its own lockTimeout.
    sqlite3_busy_timeout(source.db, 50);
}

// A sound database gives the single row "ok"; otherwise the problems are joined with "; ". A
// failed prepare gives SQLite's message, and a check that yields no row gives an empty string, so
// both also differ from "ok" and count as damage.
QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QString result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        if (!result.isEmpty())
            result += QLatin1String("; ");
        result += QString::fromUtf8(text ? text : "");
    }
    sqlite3_finalize(statement);
    return result;
}

// The path with links resolved; for a path that does not exist yet, its nearest existing parent
// resolved and the rest appended.
QString resolved(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    // Climbs to the nearest existing folder. If only /mnt/usb exists, /mnt/usb/a/b leaves rest as
    // "a", "b"; prepending keeps them in path order.
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        // The top folder is its own parent, so this ends the climb even when the top itself does
        // not exist.
        if (parent == existing)
            break;
        rest.prepend(info.fileName());
        existing = parent;
    }
    QString result = QFileInfo(existing).canonicalFilePath();
    if (result.isEmpty())
        result = existing;
    for (const QString &part : rest)
        result += QLatin1Char('/') + part;
    return QDir::cleanPath(result);
}

// Compares text only, so both paths must already have been through resolved(). Equal paths count
// as inside.
bool isInside(const QString &inner, const QString &outer)
{
    if (inner == outer)
        return true;
    // The closing slash keeps /data/lib2 from passing as inside /data/lib.
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix);
}

QString libraryFolder(const QString &root)
{
    return root + QStringLiteral("/Lunkerlog");
}

// Copies `source` over `target` through "<target>.part" and gives the copy the source's
// modification time, so the next backup sees it as unchanged.
void copyPhoto(const QFileInfo &source, const QString &target)
{
    const QString partial = target + QLatin1String(kPartSuffix);
    removeQuietly(partial);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw BackupError(QStringLiteral("could not create the folder of ") + target);
    try {
        // Through "<target>.part"; a full disk is told as "Not enough space on <mount point>".
        media::copyFile(source.absoluteFilePath(), target);
    } catch (const FileSystemError &e) {
        throw BackupError(QStringLiteral("could not copy ") + source.absoluteFilePath() + QStringLiteral(": ") +
                          QString::fromUtf8(e.what()));
    }
    // setFileTime needs an open file, and ReadWrite opens it without truncating. If the open fails
    // the copy simply keeps the time it was written.
    QFile copy(target);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
}

// Judges by size and time alone, never by content. A copy of equal size whose time is the same as
// or later than the source's counts as unchanged.
bool needsCopy(const QFileInfo &source, const QString &target)
{
    const QFileInfo existing(target);
    if (!existing.isFile())
        return true;
    if (existing.size() != source.size())
        return true;
    return source.lastModified().toMSecsSinceEpoch() > existing.lastModified().toMSecsSinceEpoch();
}

} // namespace

// The older copy stays in place until the new one is complete and has passed quickCheck. Every
// failure throws BackupError, and so does a progress callback that returns false, so the caller
// must remember for itself that it asked to stop.
DatabaseBackupReport backupDatabase(const QString &source, const QString &destination,
                                    const DatabaseBackupOptions &options,
                                    const std::function<bool(int, int)> &progress)
{
    if (!QFileInfo(source).isFile())
        throw BackupError(QStringLiteral("no database at ") + source);
    const QString partial = destination + QLatin1String(kPartSuffix);
    // The open below would accept an existing part file, and SQLite could replay a stale journal
    // into the new one.
    removeQuietly(partial);
    removeJournalFiles(partial);

    DatabaseBackupReport report;
    {
        Connection from;
        openSource(from, source);
        Connection to;
        if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &to.db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw BackupError(QStringLiteral("could not create ") + partial + QStringLiteral(": ") + to.error());

        // SQLite records a failure to start on the destination connection, hence to.error() below.
        sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main");
        if (!backup)
            throw BackupError(QStringLiteral("could not start the copy of ") + source + QStringLiteral(": ") + to.error());

        QElapsedTimer waiting; // time spent waiting for locks since the last step that copied
        waiting.invalidate();
        // Negative until a first step has succeeded, so that step is not compared with anything.
        int lastRemaining = -1;
        int rc = SQLITE_OK;
        bool cancelled = false;
        while (true) {
            const bool oneStep = report.restarts >= options.restartsBeforeOneStep;
            // Each restart doubles the step, so a copy under steady writes still ends early.
            const int pages = std::max(1, options.pagesPerStep) << std::min(report.restarts, 16);
            // A count of -1 copies all remaining pages in one call, leaving no gap between steps
            // in which another writer could force a new start.
            rc = sqlite3_backup_step(backup, oneStep ? -1 : pages);
            ++report.steps;
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (!waiting.isValid())
                    waiting.start();
                // The timer runs across consecutive locked attempts and is reset by any other
                // result, so only an unbroken wait can time out. rc still holds the lock error,
                // which selects the message below.
                if (waiting.elapsed() > options.lockTimeout.count())
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            waiting.invalidate();
            if (rc != SQLITE_OK && rc != SQLITE_DONE)
                break;
            const int remaining = sqlite3_backup_remaining(backup);
            const int total = sqlite3_backup_pagecount(backup);
            // SQLite starts over silently when another connection changes the source, which shows
            // as remaining going up. With 1000 pages and steps of 100, three steps leave 700; a
            // restart then leaves 900, restarts becomes 1 and the next step takes 200 pages.
            if (lastRemaining >= 0 && remaining > lastRemaining)
                ++report.restarts;
            lastRemaining = remaining;
            if (oneStep && rc == SQLITE_DONE)
                report.finishedInOneStep = true;
            // Asked before the test for completion, so a refusal on the very last step still
            // discards the copy.
            if (progress && !progress(total - remaining, total)) {
                cancelled = true;
                break;
            }
            if (rc == SQLITE_DONE)
                break;
            if (options.pauseBetweenSteps.count() > 0)
                std::this_thread::sleep_for(options.pauseBetweenSteps);
        }
        // Has to be read before sqlite3_backup_finish, which frees the backup object.
        report.pages = sqlite3_backup_pagecount(backup);
        sqlite3_backup_finish(backup);
        if (cancelled || rc != SQLITE_DONE) {
            const QString why = cancelled                              ? QStringLiteral("cancelled")
                                : (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) ? QStringLiteral("the database stayed locked")
                                                                       : QString::fromUtf8(sqlite3_errstr(rc));
            // Closed before the removal because some platforms refuse to delete an open file.
            sqlite3_close_v2(to.db);
            to.db = nullptr;
            removeQuietly(partial);
            removeJournalFiles(partial);
            throw BackupError(QStringLiteral("copy of ") + source + QStringLiteral(" failed: ") + why);
        }
        const QString check = quickCheck(to.db);
        if (check != QLatin1String("ok")) {
            sqlite3_close_v2(to.db);
            to.db = nullptr;
            removeQuietly(partial);
            throw BackupError(QStringLiteral("the copy of ") + source + QStringLiteral(" is damaged: ") + check);
        }
    }
    // A journal beside an older copy would be rolled back into the new file: remove it first.
    removeJournalFiles(destination);
    // Both connections were closed at the end of the block above, and the part lies beside its
    // destination, so this is a plain rename within one folder.
    renameReplacing(partial, destination);
    return report;
}

// Returns the reason for a refusal, or nothing when the destination will do. Equality is tested
// first because isInside also accepts equal paths and would give a less exact message.
std::optional<QString> backupDestinationProblem(const QString &root, const QString &destinationRoot)
{
    const QString from = resolved(root);
    const QString to = resolved(destinationRoot);
    if (from == to)
        return QStringLiteral("the destination is the library itself");
    if (isInside(to, from))
        return QStringLiteral("the destination is inside the library's root folder");
    if (isInside(from, to))
        return QStringLiteral("the library's root folder is inside the destination");
    const QString target = libraryFolder(to);
    if (QFileInfo::exists(target + QStringLiteral("/journal.db")) &&
        !QFileInfo::exists(target + QLatin1Char('/') + QLatin1String(kMarker)))
        return QStringLiteral("the destination holds a library that is not a backup");
    return std::nullopt;
}

// Photos that have left the library stay in the backup, since nothing here deletes them. After a
// failure or a stop, whatever was already copied remains and the next run builds on it.
LibraryBackupReport backupLibrary(const QString &root, const QString &destinationRoot,
                                  const LibraryBackupOptions &options)
{
    QElapsedTimer clock;
    clock.start();
    if (const auto problem = backupDestinationProblem(root, destinationRoot))
        throw BackupError(*problem);
    const QString library = libraryFolder(QDir::cleanPath(QFileInfo(root).absoluteFilePath()));
    const QString target = libraryFolder(QDir::cleanPath(QFileInfo(destinationRoot).absoluteFilePath()));
    if (!QFileInfo(library + QStringLiteral("/journal.db")).isFile())
        throw BackupError(QStringLiteral("no journal database at ") + library + QStringLiteral("/journal.db"));
    if (!QDir().mkpath(target))
        throw BackupError(QStringLiteral("could not create ") + target);
    {
        // Written before any database, so that a run cut short after journal.db has landed is
        // still recognised as a backup next time.
        QFile marker(target + QLatin1Char('/') + QLatin1String(kMarker));
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BackupError(QStringLiteral("could not write ") + marker.fileName());
        marker.write((QStringLiteral("Backup of ") + library + QStringLiteral("\nTaken ") +
                      QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char('\n'))
                         .toUtf8());
    }

    LibraryBackupReport report;
    // Once set it stays set. It is what tells a requested stop from a real failure, as
    // backupDatabase throws the same type for both.
    bool stopped = false; // the progress callback asked to stop
    auto tell = [&](LibraryBackupProgress::Phase phase, qint64 done, qint64 total, const QString &item) {
        if (options.progress && !options.progress(LibraryBackupProgress{phase, done, total, item}))
            stopped = true;
        return !stopped;
    };
    // The returned callback holds tell by reference and must not outlive this call; phase and name
    // are copied into it.
    auto databaseProgress = [&](LibraryBackupProgress::Phase phase, const QString &name) {
        return [&tell, phase, name](int done, int total) { return tell(phase, done, total, name); };
    };
    try {
        report.journal = backupDatabase(library + QStringLiteral("/journal.db"), target + QStringLiteral("/journal.db"),
                                        options.database,
                                        databaseProgress(LibraryBackupProgress::Phase::journal, QStringLiteral("journal.db")));
        if (QFileInfo(library + QStringLiteral("/venue.db")).isFile()) {
            report.venues = backupDatabase(library + QStringLiteral("/venue.db"), target + QStringLiteral("/venue.db"),
                                           options.database,
                                           databaseProgress(LibraryBackupProgress::Phase::venues, QStringLiteral("venue.db")));
        }
    } catch (const BackupError &) {
        if (!stopped)
            throw;
        // The photos are not reached, but a journal copy finished before a stop in the venues
        // phase stays in place and in the report.
        report.cancelled = true;
        report.elapsedMs = clock.elapsed();
        return report;
    }

    // The photos, in a stable order; copies cut short (".part") are not photos.
    const QString photos = library + QStringLiteral("/photos");
    // Gathered in full before copying so that progress can give a total. A library without a
    // photos folder yields an empty list.
    QStringList files;
    QDirIterator it(photos, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(kPartSuffix)))
            files << path;
    }
    files.sort();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo source(files.at(i));
        // Relative to the library folder, so it keeps the leading "photos/" and the same tree
        // appears under the target.
        const QString relative = QDir(library).relativeFilePath(files.at(i));
        const QString copy = target + QLatin1Char('/') + relative;
        if (needsCopy(source, copy)) {
            copyPhoto(source, copy);
            ++report.photosCopied;
            report.bytesCopied += source.size();
        } else {
            ++report.photosUnchanged;
        }
        // Told after the file is dealt with, so done counts finished photos, and a stop never
        // leaves one half copied.
        if (!tell(LibraryBackupProgress::Phase::photos, i + 1, files.size(), relative)) {
            report.cancelled = true;
            break;
        }
    }
    report.elapsedMs = clock.elapsed();
    return report;
}

// The parameters are taken by value, and copied again into the lambda, because the coroutine can
// outlive the caller's own arguments. options.progress is called from wherever runOnWorker runs
// the lambda.
QCoro::Task<LibraryBackupReport> backupLibraryInBackground(QString root, QString destinationRoot,
                                                           LibraryBackupOptions options)
{
    QCoro::Task<LibraryBackupReport> backingUp =
        runOnWorker([root, destinationRoot, options] { return backupLibrary(root, destinationRoot, options); });
    co_return co_await backingUp;
}
