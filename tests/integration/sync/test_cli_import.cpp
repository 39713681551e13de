/*
 * Runs the lunkerlog-cli program as a separate process on folders of generated JPEGs and checks
 * its exit code, its output and the library it leaves behind. A local HTTP server answers the
 * weather requests. contentsOf() turns a library into sorted text without ids, so that two
 * libraries filled by different runs can be compared. The tests for crashes and for simultaneous
 * runs rely on this: they import once without disturbance, import the same folder again under
 * trouble, and expect equal contents. Locks are tested by writing the lock file or setting back
 * its time.
 */
#include <QtTest>

#include "test_support.h"

#include "photo_fixtures.h"
#include "recording_http_server.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "data/pending_photos_dao.h"
#include "data/trips_dao.h"

using Run = testsupport::CliRun;
using testsupport::runCli;

namespace {
// Status of a run that stopped at its LUNKERLOG_TEST_ABORT_AT point.
constexpr int kAborted = 86;

// runCli with LUNKERLOG_TEST_ABORT_AT set to `abortAt`.
Run runCliAbortingAt(const QStringList &args, const QString &abortAt)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the current environment, so the child still finds everything it needs and
    // the test process itself is not changed.
    env.insert("LUNKERLOG_TEST_ABORT_AT", abortAt);
    p.setProcessEnvironment(env);
    // The spy is connected before the process starts, so even a very quick exit is recorded.
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-cli", args);
    // When the program cannot start or takes longer than a minute, a default result is returned.
    // It lacks the expected status, so the caller's check fails.
    if (!finished.wait(60000))
        return {};
    // A real crash gives -1 and so cannot be mistaken for a stop at the requested point, which
    // exits normally with kAborted.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Sets the library's lock file back six minutes, as if its holder had died that long ago.
bool ageLock(const QString &root)
{
    QFile lock(root + "/Lunkerlog/.lock");
    // ExistingOnly makes the call fail when there is no lock, where a plain open for writing would
    // create one. Six minutes is just past the five after which a lock counts as abandoned; the
    // contents stay untouched.
    return lock.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) &&
           lock.setFileTime(QDateTime::currentDateTime().addSecs(-6 * 60), QFileDevice::FileModificationTime);
}

// The complete error output of a refused run, line end included, so a comparison also rules out
// further warnings.
const QString kRefused = QStringLiteral("lunkerlog-cli import: Import stopped: Another import is running on this library\n");

QString num(std::optional<double> v)
{
    // Seventeen significant digits are enough to tell any two doubles apart, so equal text means
    // equal values. A missing value becomes "-", which no number prints as.
    return v ? QString::number(*v, 'g', 17) : QStringLiteral("-");
}

// What a library holds, without ids and copy names: its records, and any copy in photos/ that no
// record refers to or record whose copy is missing.
struct LibraryContents {
    QStringList catches;
    QStringList pending;
    QStringList trips;
    // Covers both directions: "unreferenced" marks a file without a record, "missing" a record
    // without a file. A sound library has neither.
    QStringList strayFiles;
    // Counts the files found below photos/, whether or not a record refers to them.
    int photoFiles = 0;
};

LibraryContents contentsOf(const QString &root)
{
    const QString library = root + "/Lunkerlog";
    auto db = JournalDatabase::forPath(library + "/journal.db");
    LibraryContents c;
    QSet<QString> referenced;
    for (const Catch &x : db->catchesDao().getAll()) {
        // One line per catch: title, date, latitude, longitude and number of photos. The id and
        // the copies' names are left out because each import creates new ones.
        c.catches << QStringList{x.title, x.date.toIso8601(), num(x.latitude), num(x.longitude),
                                 QString::number(x.imagePaths.size())}
                         .join('|');
        for (const QString &p : x.imagePaths)
            referenced.insert(p);
    }
    for (const PendingPhoto &x : db->pendingPhotosDao().getAll()) {
        c.pending << (x.date ? x.date->toIso8601() : QStringLiteral("no date"));
        referenced.insert(x.imagePath);
    }
    for (const FishingTrip &x : db->tripsDao().getAll()) {
        // The weather fields are part of the line, so a trip whose weather was never filled in
        // after a crash differs from the one in the clean library.
        c.trips << QStringList{x.date.toIso8601(), num(x.latitude), num(x.longitude),
                               x.weatherCode ? QString::number(*x.weatherCode) : QStringLiteral("no weather"),
                               num(x.temperatureHighCelsius), x.conditions.value_or("-")}
                       .join('|');
    }
    // Hidden files are included so that a leftover temporary copy with a leading dot would show up
    // too.
    QDirIterator it(library + "/photos", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QSet<QString> present;
    while (it.hasNext()) {
        // Records hold paths relative to the library folder, so the files found are put in the
        // same form before they are looked up.
        const QString relative = QDir(library).relativeFilePath(it.next());
        present.insert(relative);
        ++c.photoFiles;
        if (!referenced.contains(relative))
            c.strayFiles << "unreferenced " + relative;
    }
    for (const QString &p : std::as_const(referenced)) {
        if (!present.contains(p))
            c.strayFiles << "missing " + p;
    }
    // Sorting removes the order of rows and directory entries, which may differ between two
    // imports with the same result.
    for (QStringList *list : {&c.catches, &c.pending, &c.trips, &c.strayFiles})
        list->sort();
    return c;
}
} // namespace

class TestCliImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importsAFolderAndSummarises();
    void refusesPlainHttpToAnotherHost();
    void recursiveImportReadsTheTree();
    void futureDatedPhotoWarnsAndSucceeds();
    void failureKeepsTheSummaryAndExitsNonZero();
    void interruptedImportsEndLikeACleanOne_data();
    void interruptedImportsEndLikeACleanOne();
    void importsStartedTogetherEndLikeOne();
    void aHeldLockRefusesAtOnce();
    void photosAsTheyAreOnDisk();

private:
    // Shared by the tests that only need some weather, and started on first use. Its requests pile
    // up across tests, so a test that counts them starts a server of its own.
    testsupport::RecordingHttpServer m_server;
    bool m_serverStarted = false;
    QString weatherService();
};

QString TestCliImport::weatherService()
{
    if (!m_serverStarted) {
        m_serverStarted = m_server.start();
        m_server.reply({200, R"({"temperatureHighCelsius":15,"weatherCode":61})"});
    }
    return m_server.baseUrl();
}

void TestCliImport::importsAFolderAndSummarises()
{
    // Checked first so that a missing program is reported as such and not as a puzzling wrong exit
    // code.
    if (!QFileInfo(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-cli").isExecutable())
        QFAIL("lunkerlog-cli is not built");
    testsupport::RecordingHttpServer server;
    QVERIFY(server.start());
    server.reply({200, R"({"temperatureHighCelsius":15,"weatherCode":61})"});
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    const DateTime t0 = DateTime::local(2024, 5, 18, 6, 42, 10);
    // a and b are 20 seconds apart at one place and make one catch; c makes the second; d has no
    // position and becomes pending. The catches fall on 18 and 20 May, so there are two trips and
    // two weather requests.
    testsupport::writeJpeg(folder + "/a.jpg", {53.35, -6.26, t0, 1});
    testsupport::writeJpeg(folder + "/b.jpg", {53.35, -6.26, t0.addSeconds(20), 2});
    testsupport::writeJpeg(folder + "/c.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 9), 3});
    testsupport::writeJpeg(folder + "/d.jpg", {std::nullopt, std::nullopt, std::nullopt, 4});

    const Run first = runCli({"import", dir.filePath("root"), folder, "--service", server.baseUrl()});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.out, QStringLiteral("Imported 4 image files: 2 new catches, 1 pending photos, 2 trips, "
                                       "2 trips with weather, 0 skipped\n"));
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(0).path, QStringLiteral("/api/weather"));

    // Running the same import again must change nothing. All four files are still counted as
    // found, and all four are skipped, the pending one included.
    const Run second = runCli({"import", dir.filePath("root"), folder, "--service", server.baseUrl()});
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.out, QStringLiteral("Imported 4 image files: 0 new catches, 0 pending photos, 0 trips, "
                                        "0 trips with weather, 4 skipped\n"));
}

void TestCliImport::refusesPlainHttpToAnotherHost()
{
    QTemporaryDir dir;
    // The folder exists but is empty, so the refusal can only come from the service address.
    QDir().mkpath(dir.filePath("camera"));
    const Run r = runCli({"import", dir.filePath("root"), dir.filePath("camera"), "--service", "http://example.com"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.startsWith("lunkerlog-cli import: "));
    // The address is checked before anything is written: not even the library folder exists.
    QVERIFY(!QFileInfo::exists(dir.filePath("root/Lunkerlog")));
    // Exit code 2 stands for a wrong command line, here a missing folder argument, while 1 stands
    // for a run that was refused or failed.
    QCOMPARE(runCli({"import", dir.filePath("root")}).exitCode, 2);
}

void TestCliImport::recursiveImportReadsTheTree()
{
    QTemporaryDir dir;
    const QString tree = dir.filePath("phone");
    QVERIFY(testsupport::writeJpeg(tree + "/top.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1}));
    // Two levels down and with an upper-case suffix, so this covers both the descent and the
    // suffix match.
    QVERIFY(testsupport::writeJpeg(tree + "/DCIM/100APPLE/IMG_1.JPG", {54.0, -8.0, DateTime::local(2024, 5, 20, 9), 2}));
    const QString root = dir.filePath("root");

    const Run flat = runCli({"import", root, tree, "--service", weatherService()});
    QCOMPARE(flat.exitCode, 0);
    QVERIFY2(flat.out.startsWith("Imported 1 image files: 1 new catches"), qPrintable(flat.out));
    // Uses the library of the first run: top.jpg is found again and skipped, and only the nested
    // photo is new.
    const Run deep = runCli({"import", root, tree, "--recursive", "--service", weatherService()});
    QCOMPARE(deep.exitCode, 0);
    QVERIFY2(deep.out.startsWith("Imported 2 image files: 1 new catches, 0 pending photos, 1 trips"), qPrintable(deep.out));
    QVERIFY(deep.out.contains(", 1 skipped"));
    // The library's own copies (ROOT/Lunkerlog) are never read back in.
    const Run itself = runCli({"import", root, root, "--recursive", "--service", weatherService()});
    QCOMPARE(itself.exitCode, 0);
    QCOMPARE(contentsOf(root).catches.size(), 2);

    // The option belongs to import alone. Another command must reject it as a usage error and not
    // ignore it.
    const Run misplaced = runCli({"venues", root, "--recursive"});
    QCOMPARE(misplaced.exitCode, 2);
    QVERIFY(misplaced.err.contains("takes no --recursive"));
}

void TestCliImport::futureDatedPhotoWarnsAndSucceeds()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    testsupport::writeJpeg(folder + "/a.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1});
    // The photo dated in the future becomes a catch, but its trip cannot be stored. This gives
    // three catches, two trips and one warning, and the run still succeeds.
    testsupport::writeJpeg(folder + "/clock.jpg", {53.35, -6.26, DateTime::local(2031, 3, 1, 12), 2});
    testsupport::writeJpeg(folder + "/b.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 9), 3});
    const Run r = runCli({"import", dir.filePath("root"), folder, "--service", weatherService()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QStringLiteral("Imported 3 image files: 3 new catches, 0 pending photos, 2 trips, "
                                   "2 trips with weather, 0 skipped\n"));
    const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith("warning RawSyncService: Skipping trip for 2031-03-01 00:00:00.000: "), qPrintable(r.err));
    const LibraryContents library = contentsOf(dir.filePath("root"));
    QCOMPARE(library.catches.size(), 3);
    QCOMPARE(library.trips.size(), 2);
    // Both remaining trips must carry code 61 from the server's reply, so the refused trip did not
    // keep the others from getting their weather.
    for (const QString &trip : library.trips)
        QVERIFY2(trip.startsWith("2024-") && trip.contains("|61|"), qPrintable(trip));
}

void TestCliImport::failureKeepsTheSummaryAndExitsNonZero()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    // Becomes pending, for which the blocked folder is not needed; this is the one success that
    // the summary must still report.
    testsupport::writeJpeg(folder + "/lost.jpg", {std::nullopt, std::nullopt, std::nullopt, 1});
    testsupport::writeJpeg(folder + "/fish.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 2});
    // Catch photos of 2024 cannot be copied: a file stands where their folder belongs.
    QVERIFY(testsupport::writeFile(dir.filePath("root/Lunkerlog/photos/2024"), "x"));
    const Run r = runCli({"import", dir.filePath("root"), folder, "--service", weatherService()});
    // The run stops at the failed copy, but the summary still goes to standard output and the
    // reason to standard error, so a script sees both.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QStringLiteral("Imported 2 image files: 0 new catches, 1 pending photos, 0 trips, "
                                   "0 trips with weather, 0 skipped\n"));
    QVERIFY2(r.err.contains("lunkerlog-cli import: Import stopped: "), qPrintable(r.err));
}

void TestCliImport::interruptedImportsEndLikeACleanOne_data()
{
    // Each row lists the points at which successive runs on one library are stopped, one run per
    // entry. The last row checks that recovery also works on a library that was left unfinished
    // several times.
    QTest::addColumn<QStringList>("abortPoints");
    QTest::newRow("after copies") << QStringList{"copy:4"};
    QTest::newRow("mid-batch") << QStringList{"catch:2"};
    QTest::newRow("trip phase") << QStringList{"trip:2"};
    QTest::newRow("weather phase") << QStringList{"weather:1"};
    QTest::newRow("three crashes in a row") << QStringList{"copy:7", "trip:1", "weather:1"};
}

void TestCliImport::interruptedImportsEndLikeACleanOne()
{
    QFETCH(QStringList, abortPoints);
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    const DateTime t0 = DateTime::local(2024, 5, 18, 7);
    // The first three photos lie within 50 seconds and form one catch, d1later follows eight hours
    // after, d2 is alone, and d3a and d3b are 20 seconds apart: four catches. Two photos have no
    // position. The catches fall on 18 May, 20 May and 2 June, so there are three trips.
    testsupport::writeJpeg(folder + "/d1a.jpg", {53.35, -6.26, t0, 1});
    testsupport::writeJpeg(folder + "/d1b.jpg", {53.35, -6.26, t0.addSeconds(30), 2});
    testsupport::writeJpeg(folder + "/d1c.jpg", {53.35, -6.26, t0.addSeconds(50), 3});
    testsupport::writeJpeg(folder + "/d1later.jpg", {53.36, -6.25, DateTime::local(2024, 5, 18, 15), 4});
    testsupport::writeJpeg(folder + "/d2.jpg", {54.0, -8.0, DateTime::local(2024, 5, 20, 9), 5});
    testsupport::writeJpeg(folder + "/d3a.jpg", {52.5, -9.0, DateTime::local(2024, 6, 2, 10), 6});
    testsupport::writeJpeg(folder + "/d3b.jpg", {52.5, -9.0, DateTime::local(2024, 6, 2, 10, 0, 20), 7});
    testsupport::writeJpeg(folder + "/nogps1.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 8), 8});
    testsupport::writeJpeg(folder + "/nogps2.jpg", {std::nullopt, std::nullopt, std::nullopt, 9});
    const QString service = weatherService();

    const QString clean = dir.filePath("clean");
    // The undisturbed import sets the standard for the comparison. Its own counts are checked too,
    // since two equally wrong libraries would otherwise pass.
    QCOMPARE(runCli({"import", clean, folder, "--service", service}).exitCode, 0);
    const LibraryContents expected = contentsOf(clean);
    QCOMPARE(expected.catches.size(), 4);
    QCOMPARE(expected.pending.size(), 2);
    QCOMPARE(expected.trips.size(), 3);
    QVERIFY(expected.strayFiles.isEmpty());

    const QString root = dir.filePath("interrupted");
    for (const QString &point : abortPoints) {
        const Run aborted = runCliAbortingAt({"import", root, folder, "--service", service}, point);
        // The run must really have stopped at the requested point. If it had simply finished, the
        // rest of the test would prove nothing about recovery.
        QVERIFY2(aborted.exitCode == kAborted, qPrintable(point + ": " + aborted.out + aborted.err));
        // The killed run's lock stays until it counts as abandoned, five minutes after it was last
        // refreshed: the next run comes "five minutes later".
        QVERIFY(ageLock(root));
    }
    // A plain run without a stop point has to finish whatever the earlier ones left half done.
    const Run last = runCli({"import", root, folder, "--service", service});
    QCOMPARE(last.exitCode, 0);
    const LibraryContents got = contentsOf(root);
    QCOMPARE(got.catches, expected.catches);
    QCOMPARE(got.pending, expected.pending);
    QCOMPARE(got.trips, expected.trips);
    // Copies made before a stop must end up with a record or be removed; none may stay behind
    // unreferenced.
    QCOMPARE(got.strayFiles, QStringList());
}

// Several imports of one folder started together on one library: one runs, the others are refused
// at once (or, when one has ended before another starts, find everything imported); the library
// ends exactly as after one clean import.
void TestCliImport::importsStartedTogetherEndLikeOne()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    for (int i = 0; i < 36; ++i) {
        // Twelve photos per day for three days, in groups of three: the group sets the hour and
        // latitude, and i % 3 sets the seconds to 0, 20 or 40. For i = 17 this gives day 11,
        // 07:00:40.
        const int day = 10 + i / 12;
        const DateTime t = DateTime::local(2024, 5, day, 6 + (i % 12) / 3, 0, (i % 3) * 20);
        // Takes the last photo of every second group, six in all, so these groups keep two photos
        // with a position. Four groups on each of three days still make twelve catches.
        if (i % 6 == 5)
            QVERIFY(testsupport::writeJpeg(folder + QStringLiteral("/nogps%1.jpg").arg(i), {std::nullopt, std::nullopt, t, i}));
        else
            QVERIFY(testsupport::writeJpeg(folder + QStringLiteral("/IMG_%1.jpg").arg(i),
                                           {53.0 + (i % 12) / 3 * 0.1, -6.0, t, i}));
    }
    const QString service = weatherService();
    const QString clean = dir.filePath("clean");
    QCOMPARE(runCli({"import", clean, folder, "--service", service}).exitCode, 0);
    const LibraryContents expected = contentsOf(clean);
    QCOMPARE(expected.catches.size(), 12);
    QCOMPARE(expected.pending.size(), 6);
    QCOMPARE(expected.trips.size(), 3);
    QCOMPARE(expected.photoFiles, 36);

    const QString root = dir.filePath("together");
    // Creates the library beforehand, so the processes compete for the import lock and not over
    // setting up the library.
    QCOMPARE(runCli({"init", root}).exitCode, 0);
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        // start() does not wait, so all three processes are under way before the first is looked
        // at.
        runs.back()->start(qEnvironmentVariable("LUNKERLOG_BINARY_DIR") + "/bin/lunkerlog-cli",
                           {"import", root, folder, "--service", service});
    }
    int ran = 0;
    for (auto &p : runs) {
        // Waits with the event loop running, which QProcess needs to notice the exit and collect
        // the output.
        QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 60000);
        const QString err = QString::fromUtf8(p->readAllStandardError());
        // Only two endings are allowed: a success without any error output, or a refusal with code
        // 1, the exact message and no summary.
        if (p->exitCode() == 0) {
            ++ran;
            QCOMPARE(err, QString());
        } else {
            QCOMPARE(p->exitCode(), 1);
            QCOMPARE(err, kRefused);
            QCOMPARE(QString::fromUtf8(p->readAllStandardOutput()), QString());
        }
    }
    // The number of successes is not fixed, because a process that starts late may find the lock
    // free again. It then skips everything, which leaves the contents unchanged.
    QVERIFY(ran >= 1);
    const LibraryContents got = contentsOf(root);
    QCOMPARE(got.catches, expected.catches);
    QCOMPARE(got.pending, expected.pending);
    QCOMPARE(got.trips, expected.trips);
    QCOMPARE(got.strayFiles, QStringList());
    // An equal number of files shows that no photo was copied twice by competing runs.
    QCOMPARE(got.photoFiles, expected.photoFiles);
    QVERIFY(!QFileInfo::exists(root + "/Lunkerlog/.lock"));
}

void TestCliImport::aHeldLockRefusesAtOnce()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    QVERIFY(testsupport::writeJpeg(folder + "/a.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1}));
    const QString root = dir.filePath("root");
    // Sets up the library folder without importing, so that there is a place for the lock file.
    QCOMPARE(runCli({"init", root}).exitCode, 0);
    // Another process holds the library's lock (an import, or a venue download).
    QVERIFY(testsupport::writeFile(root + "/Lunkerlog/.lock", DateTime::now().toIso8601().toUtf8()));
    const Run refused = runCli({"import", root, folder, "--service", weatherService()});
    QCOMPARE(refused.exitCode, 1);
    QCOMPARE(refused.out, QString());
    QCOMPARE(refused.err, kRefused);
    // The refusal comes before the first copy, so the run has left nothing to tidy up.
    QCOMPARE(contentsOf(root).photoFiles, 0);
    QVERIFY(QFileInfo::exists(root + "/Lunkerlog/.lock")); // still the other's

    // A lock abandoned five minutes ago is taken over.
    QVERIFY(ageLock(root));
    const Run later = runCli({"import", root, folder, "--service", weatherService()});
    QCOMPARE(later.exitCode, 0);
    QVERIFY2(later.out.startsWith("Imported 1 image files: 1 new catches"), qPrintable(later.out));
    // The age of 6m comes from the six minutes that ageLock() sets the file back.
    QVERIFY2(later.err.startsWith("warning SyncLock: Removing stale lock (age: 6m)"), qPrintable(later.err));
    // After taking over an abandoned lock, the run removes it at the end like one of its own.
    QVERIFY(!QFileInfo::exists(root + "/Lunkerlog/.lock"));
}

// A photo that cannot be read is skipped and counted, not the end of the run; a name that is not
// UTF-8 is imported; a pipe is no photo; names are shown escaped on the terminal.
void TestCliImport::photosAsTheyAreOnDisk()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("camera");
    QVERIFY(testsupport::writeJpeg(folder + "/good.jpg", {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 1}));
    QVERIFY(testsupport::writeJpeg(folder + "/nogps.jpg", {std::nullopt, std::nullopt, std::nullopt, 2}));
    // "latin1-café.jpg" written in Latin-1.
    QVERIFY(testsupport::writeJpeg(folder + "/tmp.jpg", {54.0, -8.0, DateTime::local(2024, 5, 18, 9), 3}));
    // The file is first written under a plain name and then renamed through the C function,
    // because a QString path would be encoded on the way and could not carry the single byte 0xE9
    // as it is.
    QCOMPARE(::rename(QFile::encodeName(folder + "/tmp.jpg").constData(),
                      (QFile::encodeName(folder) + "/latin1-caf\xe9.jpg").constData()),
             0);
    // A photo that cannot be read, with a terminal colour sequence in its name.
    const QString locked = folder + "/\x1b[31mlocked.jpg";
    // Removing all permissions does not stop root from reading a file, so a different kind of
    // unreadable file is needed for that user.
    if (::geteuid() != 0) {
        QVERIFY(testsupport::writeJpeg(locked, {53.35, -6.26, DateTime::local(2024, 5, 18, 7, 1), 4}));
        QVERIFY(QFile::setPermissions(locked, {}));
    } else if (QFileInfo::exists("/sys/bus/pci/rescan")) {
        // Write-only for everyone, root too.
        QVERIFY(QFile::link("/sys/bus/pci/rescan", locked));
    } else {
        // Without an unreadable file the counts below would not hold, so the whole test is skipped
        // rather than weakened.
        QSKIP("running as root without a file root cannot read");
    }
    // Opening a pipe for reading blocks until something writes to it, so an import that took this
    // for a photo would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.jpg").constData(), 0644), 0);

    const QString root = dir.filePath("root");
    const Run first = runCli({"import", root, folder, "--service", weatherService()});
    QCOMPARE(first.exitCode, 0);
    // The four files are good, nogps, latin1-café and the locked one; the pipe is not counted. Two
    // have a position and are hours apart on the same day, so they make two catches and one trip.
    QCOMPARE(first.out, QStringLiteral("Imported 4 image files: 2 new catches, 1 pending photos, 1 trips, "
                                       "1 trips with weather, 0 skipped, 1 skipped: cannot read\n"));
    const QStringList warnings = first.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(warnings.size(), 1);
    // The escape byte from the file name has to appear as the two visible characters \e. The next
    // check makes sure that the raw byte, which would change the terminal's colour, is nowhere in
    // the output.
    QVERIFY2(warnings[0].startsWith("warning RawSyncService: Skipping \\e[31mlocked.jpg: Cannot read "), qPrintable(first.err));
    QVERIFY(!first.err.contains(QChar(0x1b)));
    const LibraryContents library = contentsOf(root);
    QCOMPARE(library.catches.size(), 2);
    // The title comes from the file name, so finding the é here shows that the Latin-1 byte was
    // converted to the right character.
    QVERIFY2(library.catches.filter(QRegularExpression("^latin1-café\\|")).size() == 1, qPrintable(library.catches.join('\n')));
    // Three of the four files were copied: the unreadable one left no partial copy behind.
    QCOMPARE(library.photoFiles, 3);

    // The three stored photos are now recognised. The unreadable one left no record, so it is
    // tried and reported again on each run.
    const Run again = runCli({"import", root, folder, "--service", weatherService()});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.out, QStringLiteral("Imported 4 image files: 0 new catches, 0 pending photos, 0 trips, "
                                       "0 trips with weather, 3 skipped, 1 skipped: cannot read\n"));
}

QTEST_MAIN(TestCliImport)
#include "test_cli_import.moc"
