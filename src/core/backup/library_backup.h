#pragma once
// Library backup: a copy of a library that opens as a library. The journal and venue databases are
// copied through SQLite's online backup API, a few pages per step with pauses between the steps,
// so a running application's writes go on while the copy is made and the copy is one consistent
// state of each database. Photos are copied incrementally: a file is copied only when the backup
// lacks it, or its size differs, or the library's file is newer; a second backup into the same
// place copies only what changed. Nothing in the library is written.
//
// Layout: the library <root>/Lunkerlog is copied to <destination>/Lunkerlog (journal.db, venue.db,
// photos/...), so `lunkerlog-cli init <destination>` opens the copy. A marker file
// ".lunkerlog-backup" in the copy names its source; a destination that holds a library without
// this marker is refused, so a backup never overwrites another library's journal.

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

struct DatabaseBackupOptions {
    int pagesPerStep = 64;
    // Pause after each step so that writers of other connections get the file.
    std::chrono::milliseconds pauseBetweenSteps{1};
    // Another connection's write restarts a stepped copy; each restart doubles the pages per step.
    // After this many restarts the rest is copied in one step, which holds a read lock for that
    // step: a copy always ends.
    int restartsBeforeOneStep = 3;
    // How long the copy waits in all for locks held by writers before it gives up.
    std::chrono::milliseconds lockTimeout{30000};
};

struct DatabaseBackupReport {
    int pages = 0;    // pages of the copy
    int steps = 0;    // backup steps taken
    int restarts = 0; // times a write of another connection restarted the copy
    bool finishedInOneStep = false;
};

// Copies the SQLite database at `source` (which must exist) to `destination`: the copy is made in
// "<destination>.part", checked with PRAGMA quick_check and then renamed over `destination`
// (journal files of an older copy are removed first). `progress` (may be empty) gets (pages done,
// pages in all) after each step; returning false cancels (BackupError "cancelled").
DatabaseBackupReport backupDatabase(const QString &source, const QString &destination,
                                    const DatabaseBackupOptions &options = {},
                                    const std::function<bool(int done, int total)> &progress = {});

struct LibraryBackupProgress {
    enum class Phase { journal, venues, photos };
    Phase phase = Phase::journal;
    qint64 done = 0;  // pages (databases) or files (photos) handled
    qint64 total = 0;
    QString item;     // the database file name, or the photo's path relative to the library folder
};

struct LibraryBackupOptions {
    DatabaseBackupOptions database;
    // Called from the thread running the backup; returning false cancels the backup (what was
    // copied so far stays; the databases of the destination are replaced only by complete copies).
    std::function<bool(const LibraryBackupProgress &)> progress;
};

struct LibraryBackupReport {
    DatabaseBackupReport journal;
    std::optional<DatabaseBackupReport> venues; // absent when the library has no venue.db yet
    int photosCopied = 0;
    int photosUnchanged = 0;
    qint64 bytesCopied = 0;
    bool cancelled = false;
    qint64 elapsedMs = 0;
};

// Why `destinationRoot` cannot take a backup of the library at `root`, or nothing when it can:
// the same folder, one inside the other (compared after resolving links; a destination that does
// not exist yet is resolved through its nearest existing parent), or a destination that holds a
// library that is not a backup.
std::optional<QString> backupDestinationProblem(const QString &root, const QString &destinationRoot);

// Backs up the library at `root` (the folder holding Lunkerlog/) into `destinationRoot` (created when
// missing). Throws BackupError when the destination is refused, the library has no journal, or a
// copy fails. Blocking: the application runs it through backupLibraryInBackground.
LibraryBackupReport backupLibrary(const QString &root, const QString &destinationRoot,
                                  const LibraryBackupOptions &options = {});

// backupLibrary on a worker thread; the task resumes on the caller's thread with the report or the
// error. The progress callback is called on the worker thread.
QCoro::Task<LibraryBackupReport> backupLibraryInBackground(QString root, QString destinationRoot,
                                                           LibraryBackupOptions options);
