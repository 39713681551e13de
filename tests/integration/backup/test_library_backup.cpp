/*
 * Backs up real SQLite journals and photo folders in temporary directories and checks what ends up
 * on disk. One test copies a database while a second connection on another thread keeps inserting,
 * one tries destinations in and around the library's root, and the last two follow whole-library
 * backups that are repeated, altered and cancelled. makeJournal creates the sources through
 * JournalDatabase, so they carry the application's own schema. Each test builds its library in its
 * own QTemporaryDir, so none relies on another having run.
 */
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "backup/library_backup.h"
#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "test_support.h"
#include "utils/coro.h"

namespace {

// Shared by makeJournal and the writer thread. Only id, title and description are bound, as
// parameters 1 to 3; the other columns are fixed.
const QString kInsert = QStringLiteral(
    "INSERT INTO catches(id, title, description, latitude, longitude, image_paths_json, date) VALUES (?, ?, ?, 1, 2, '[]', 0)");

// A journal of `rows` catches with long notes, so that a copy takes many steps.
void makeJournal(const QString &path, int rows)
{
    // The folders have to exist before a database file can be made in them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto db = JournalDatabase::forPath(path);
    SQLite::Database &c = db->connection();
    // One transaction for all rows: without it every insert would be a commit of its own. It rolls
    // back if an exception leaves the function before commit().
    SQLite::Transaction transaction(c);
    SQLite::Statement insert(c, kInsert.toStdString());
    // 3000 rows carry 3,000,000 bytes of notes. With pages of 4096 bytes that is over 730 pages,
    // or more than 90 steps of 8 pages.
    const std::string notes(1000, 'n');
    for (int i = 0; i < rows; ++i) {
        insert.bind(1, "p" + std::to_string(i));
        insert.bind(2, "prefilled");
        insert.bind(3, notes);
        insert.exec();
        // A finished statement must be reset before it can run again. The bindings survive the
        // reset and are overwritten in the next round.
        insert.reset();
    }
    transaction.commit();
}

// Sets the modification time of a file and keeps its contents. A failing QVERIFY returns from this
// helper only; the test is marked as failed but its caller carries on.
void touch(const QString &path, const QDateTime &time)
{
    // The time can only be set on an open file. ReadWrite does not truncate, but it would create a
    // missing file.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestLibraryBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyWhileAnotherConnectionWrites();
    // Qt Test calls the _data slot to fill the table and then runs the slot of the same name once
    // for each row.
    void refusedDestinations_data();
    void refusedDestinations();
    void photosAreCopiedIncrementally();
    void cancelAndFailures();
};

// The backup runs on this thread while the writer inserts on its own connection. The committed
// count, read just before and just after the backup, gives the range in which the number of copied
// rows must lie.
void TestLibraryBackup::copyWhileAnotherConnectionWrites()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("journal.db");
    makeJournal(source, 3000);

    // The highest n whose row is in the database. As a failed n is tried again, the ids w1 to wn
    // have no gaps.
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    std::atomic<int> writeErrors{0};
    std::thread writer([&] {
        // The connection belongs to the writer thread alone. The last argument lets it wait up to
        // 10000 ms for a lock before an insert fails, which is why no write errors are expected
        // below.
        SQLite::Database db(source.toStdString(), SQLite::OPEN_READWRITE, 10000);
        SQLite::Statement insert(db, kInsert.toStdString());
        for (int n = 1; !stop; ++n) {
            try {
                insert.bind(1, "w" + std::to_string(n));
                insert.bind(2, "written");
                insert.bind(3, std::string(500, 'w'));
                insert.exec();
                insert.reset();
                // No transaction is open, so the row is committed when exec() returns. Storing n
                // only now keeps the counter from running ahead of the database.
                committed = n;
            } catch (const SQLite::Exception &) {
                ++writeErrors;
                insert.reset();
                // Undoes the loop's ++n, so the same id is tried again: after a failure at 7, n
                // goes to 6 and back to 7. Skipping it would leave a gap, and the check by row
                // number below would not hold.
                --n;
            }
        }
    });
    // Waits until the writer is well under way, so that the copy really meets a database in use.
    while (committed < 20)
        QThread::msleep(1);

    const int before = committed;
    DatabaseBackupOptions options;
    // Small steps spread the copy over many calls, which gives the writer chances to commit
    // between them.
    options.pagesPerStep = 8;
    const QString copy = dir.filePath("backup/journal.db");
    QDir().mkpath(dir.filePath("backup"));
    DatabaseBackupReport report;
    try {
        report = backupDatabase(source, copy, options);
    } catch (...) {
        // Destroying a joinable std::thread ends the process, so the writer has to be stopped and
        // joined before the exception goes on to the test framework.
        stop = true;
        writer.join();
        throw;
    }
    // Read before the writer is told to stop, so that rows added after the copy do not widen the
    // range.
    const int after = committed;
    stop = true;
    // Joined ahead of the first check, because a failing QVERIFY or QCOMPARE returns from the
    // function and would destroy a running thread.
    writer.join();
    qInfo("%d pages in %d steps, %d restarts, rest in one step: %d; writer committed %d rows during the copy",
          report.pages, report.steps, report.restarts, int(report.finishedInOneStep), after - before);

    QCOMPARE(writeErrors.load(), 0);
    QVERIFY2(after > before, "the writer made no progress while the copy ran");
    QVERIFY(!QFileInfo::exists(copy + ".part"));
    SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
    // integrity_check answers with a single row "ok" when it finds nothing; otherwise the first
    // row describes a problem.
    QCOMPARE(QString::fromStdString(db.execAndGet("PRAGMA integrity_check").getString()), QStringLiteral("ok"));
    QCOMPARE(db.execAndGet("SELECT count(*) FROM catches WHERE title = 'prefilled'").getInt(), 3000);
    // One consistent state: the writer's rows 1..k for some k between the rows committed when the
    // copy started and when it ended.
    const int written = db.execAndGet("SELECT count(*) FROM catches WHERE title = 'written'").getInt();
    QVERIFY2(written >= before && written <= after, qPrintable(QStringLiteral("%1 not in [%2, %3]").arg(written).arg(before).arg(after)));
    if (written > 0) {
        SQLite::Statement last(db, "SELECT count(*) FROM catches WHERE id = ?");
        // The count alone would not show which rows came over. With 37 rows, w37 must be among
        // them; a copy that had w38 but lacked w37 would fail here.
        last.bind(1, "w" + std::to_string(written));
        QVERIFY(last.executeStep());
        QCOMPARE(last.getColumn(0).getInt(), 1);
    }
    // The copy reads as a journal.
    auto journal = JournalDatabase::forPath(copy);
    QCOMPARE(journal->catchesDao().getAll().size(), 3000 + written);
}

void TestLibraryBackup::refusedDestinations_data()
{
    QTest::addColumn<QString>("destination"); // relative to the temporary folder; the root is "root"
    QTest::addColumn<QString>("problem");     // empty: accepted
    QTest::newRow("sibling") << "backup" << "";
    QTest::newRow("new nested sibling") << "backups/2024/may" << "";
    QTest::newRow("same") << "root" << "the destination is the library itself";
    // Names the root by another spelling, which a plain comparison of the two strings would take
    // for a different folder.
    QTest::newRow("same through ..") << "root/Lunkerlog/.." << "the destination is the library itself";
    QTest::newRow("inside") << "root/backup" << "the destination is inside the library's root folder";
    QTest::newRow("inside, not yet made") << "root/a/b" << "the destination is inside the library's root folder";
    // Lies inside the root only once the link is followed, and x itself does not exist.
    QTest::newRow("through a link") << "link-to-root/x" << "the destination is inside the library's root folder";
    // "root2" begins with "root" but is a sibling, so a bare string prefix must not count as being
    // inside.
    QTest::newRow("name prefix only") << "root2" << "";
    QTest::newRow("parent") << "." << "the library's root folder is inside the destination";
    // "other" gets its journal straight from makeJournal, not from a backup, so overwriting it
    // would destroy a library.
    QTest::newRow("another library") << "other" << "the destination holds a library that is not a backup";
}

void TestLibraryBackup::refusedDestinations()
{
    QFETCH(QString, destination);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    makeJournal(dir.filePath("root/Lunkerlog/journal.db"), 1);
    makeJournal(dir.filePath("other/Lunkerlog/journal.db"), 1);
    QVERIFY(QFile::link(dir.filePath("root"), dir.filePath("link-to-root")));
    const auto got = backupDestinationProblem(dir.filePath("root"), dir.filePath(destination));
    // No value means that the destination is accepted. Mapping it to an empty string lets one
    // comparison serve both kinds of row.
    QCOMPARE(got.value_or(QString()), problem);
    if (!problem.isEmpty()) {
        // The question and the action must agree: what backupDestinationProblem refuses,
        // backupLibrary refuses too, by throwing.
        QVERIFY_THROWS_EXCEPTION(BackupError, backupLibrary(dir.filePath("root"), dir.filePath(destination)));
        // A refused folder must not be marked as a backup. In the rows for the root itself, this
        // is the live library's own folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(destination) + "/Lunkerlog/.lunkerlog-backup"));
    }
}

// Four backups go into one destination, and each count builds on the state the run before left, so
// the runs cannot be reordered.
void TestLibraryBackup::photosAreCopiedIncrementally()
{
    QTemporaryDir dir;
    const QString library = dir.filePath("root/Lunkerlog");
    makeJournal(library + "/journal.db", 10);
    makeJournal(library + "/venue.db", 1); // any SQLite file: the copy does not read its tables
    // Ten days back, so that a file rewritten during the test is clearly newer, however coarse the
    // file system's timestamps are.
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    for (const char *name : {"photos/2024/05/a.jpg", "photos/2024/05/b.jpg", "photos/2024/06/c.jpg", "photos/pending/p.png"}) {
        QVERIFY(testsupport::writeFile(library + "/" + name, QByteArray("photo ") + name));
        touch(library + "/" + name, old);
    }
    // A partial file in the source is not a photo: it is missing from the count of 4 and from the
    // destination.
    QVERIFY(testsupport::writeFile(library + "/photos/2024/06/cut.jpg.part", "half a copy"));

    const QString dest = dir.filePath("backup");
    const LibraryBackupReport first = backupLibrary(dir.filePath("root"), dest);
    QCOMPARE(first.photosCopied, 4);
    QCOMPARE(first.photosUnchanged, 0);
    QVERIFY(first.venues);
    QCOMPARE(testsupport::readFile(dest + "/Lunkerlog/photos/pending/p.png"), QByteArray("photo photos/pending/p.png"));
    QVERIFY(!QFileInfo::exists(dest + "/Lunkerlog/photos/2024/06/cut.jpg.part"));
    // The copy carries the original's modification time, not the time at which it was made.
    QCOMPARE(QFileInfo(dest + "/Lunkerlog/photos/2024/05/a.jpg").lastModified(), QFileInfo(library + "/photos/2024/05/a.jpg").lastModified());

    const LibraryBackupReport second = backupLibrary(dir.filePath("root"), dest);
    QCOMPARE(second.photosCopied, 0);
    QCOMPARE(second.photosUnchanged, 4);
    QCOMPARE(second.bytesCopied, 0);

    // b changes size; c is rewritten at the same size (newer); a only gets an older time.
    QVERIFY(testsupport::writeFile(library + "/photos/2024/05/b.jpg", "a longer photo than before"));
    // Both texts are 26 bytes long, so only the newer modification time gives the change away.
    QVERIFY(testsupport::writeFile(library + "/photos/2024/06/c.jpg", "PHOTO photos/2024/06/c.jpg"));
    // Goes from ten to eleven days old with the same size. An original older than its copy is no
    // reason to copy it again.
    touch(library + "/photos/2024/05/a.jpg", old.addDays(-1));
    QVERIFY(testsupport::writeFile(library + "/photos/2024/07/d.jpg", "new"));
    QList<LibraryBackupProgress::Phase> phases;
    LibraryBackupOptions options;
    options.progress = [&](const LibraryBackupProgress &p) {
        // Progress is reported many times in a phase; only changes are kept. A phase that came
        // back later would show up as an extra entry.
        if (phases.isEmpty() || phases.last() != p.phase)
            phases << p.phase;
        return true;
    };
    const LibraryBackupReport third = backupLibrary(dir.filePath("root"), dest, options);
    // b, c and the new d are copied; a and the pending p.png are left alone.
    QCOMPARE(third.photosCopied, 3);
    QCOMPARE(third.photosUnchanged, 2);
    QCOMPARE(testsupport::readFile(dest + "/Lunkerlog/photos/2024/05/b.jpg"), QByteArray("a longer photo than before"));
    QCOMPARE(testsupport::readFile(dest + "/Lunkerlog/photos/2024/06/c.jpg"), QByteArray("PHOTO photos/2024/06/c.jpg"));
    using Phase = LibraryBackupProgress::Phase;
    QCOMPARE(phases, (QList<Phase>{Phase::journal, Phase::venues, Phase::photos}));

    // The worker-thread form gives the same answer and passes errors on.
    const LibraryBackupReport fourth = blockingWait(backupLibraryInBackground(dir.filePath("root"), dest, {}));
    QCOMPARE(fourth.photosUnchanged, 5);
    QVERIFY_THROWS_EXCEPTION(BackupError, blockingWait(backupLibraryInBackground(dir.filePath("root"), dir.filePath("root/x"), {})));
}

// A progress callback that returns false cancels the backup. This is reported in the result and
// not thrown, unlike a library without a journal.
void TestLibraryBackup::cancelAndFailures()
{
    QTemporaryDir dir;
    const QString library = dir.filePath("root/Lunkerlog");
    QVERIFY_THROWS_EXCEPTION(BackupError, backupLibrary(dir.filePath("root"), dir.filePath("backup"))); // no journal
    makeJournal(library + "/journal.db", 500);
    for (int i = 0; i < 5; ++i)
        QVERIFY(testsupport::writeFile(library + QStringLiteral("/photos/2024/05/%1.jpg").arg(i), "x"));

    LibraryBackupOptions options;
    options.progress = [](const LibraryBackupProgress &p) {
        // Stops at the report for the second of five photos, so exactly two have been copied.
        return !(p.phase == LibraryBackupProgress::Phase::photos && p.done == 2);
    };
    const LibraryBackupReport stopped = backupLibrary(dir.filePath("root"), dir.filePath("backup"), options);
    QVERIFY(stopped.cancelled);
    QVERIFY(!stopped.venues); // this library has no venue database yet
    QCOMPARE(stopped.photosCopied, 2);

    // Cancelled in the middle of the journal: no journal.db appears, and no partial file stays.
    options.database.pagesPerStep = 4;
    // The limit looks at done in whatever phase reports. The journal comes first, and its 500 rows
    // hold over 120 pages of 4096 bytes, so the run stops there at the first report of 20 or more.
    options.progress = [](const LibraryBackupProgress &p) { return p.done < 20; };
    const LibraryBackupReport early = backupLibrary(dir.filePath("root"), dir.filePath("backup2"), options);
    QVERIFY(early.cancelled);
    // Without QDir::Hidden the list leaves out names that begin with a dot, so such a file would
    // not be noticed here.
    QCOMPARE(QDir(dir.filePath("backup2/Lunkerlog")).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestLibraryBackup)
#include "test_library_backup.moc"
