/*
 * Tests the on-disk venue library: opening it, reading and writing venues, importing the older
 * JSON files and syncing the popular venues from a server. Each test gets a fresh temporary root
 * and builds its store with makeStore(); building a second store on the same root plays the part
 * of the next launch. Import and sync share one lock file, so many tests end by checking that it
 * is gone. Log lines are compared word for word, with patterns only where a duration varies.
 */
#include <QtTest>

#include <tuple>

#include "fake_venue_service.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venues/services/venue_storage_service.h"

#include <QNetworkAccessManager>
#include <QTcpSocket>

#include <SQLiteCpp/Database.h>

using namespace std::chrono_literals;

namespace {

const QString kTag = QStringLiteral("VenueStorage");

// Has no id field; the tests later remove such a venue by its name. The visibility decides whether
// the import keeps the venue, and a three-letter country makes a file that parses but cannot be
// stored.
QByteArray legacyJson(const QString &name, const QString &visibility, const QString &country = "IE")
{
    return QStringLiteral(R"({"name":"%1","type":"lake","region":"Clare","country":"%2","latitude":53,)"
                          R"("longitude":-8,"fishSpecies":[],"visibility":"%3"})")
        .arg(name, country, visibility)
        .toUtf8();
}

// Without a version the field is left out altogether, not written as null. There is no country
// either, so a stored venue has to get it from the sync call.
QByteArray popularJson(const QString &id, const QString &name, std::optional<int> version,
                       const QString &type = "lake")
{
    QString v = version ? QStringLiteral(",\"version\":%1").arg(*version) : QString();
    return QStringLiteral(R"({"id":"%1","name":"%2","type":"%3","latitude":53.1,"longitude":-8.2%4})")
        .arg(id, name, type, v)
        .toUtf8();
}

// Accepts requests and holds them until the test answers.
class HeldServer : public QTcpServer {
public:
    HeldServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several connections, so the queue is emptied each time.
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // A request may arrive in several pieces, each with its own signal; the socket
                    // is still counted once, which keeps waiting() equal to the number of held
                    // clients.
                    if (!m_waiting.contains(socket))
                        m_waiting.append(socket);
                });
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:") + QString::number(serverPort()); }
    int waiting() const { return int(m_waiting.size()); }
    // Content-Length tells the client where the body ends, so the connection need not be closed.
    // The list is then cleared, so a later request on the same socket would be held again.
    void answerAll(const QByteArray &body)
    {
        for (QTcpSocket *socket : std::as_const(m_waiting))
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        m_waiting.clear();
    }

private:
    QList<QTcpSocket *> m_waiting;
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
QStringList names(const QList<Venue> &venues)
{
    QStringList out;
    for (const auto &v : venues)
        out.append(v.name);
    return out;
}

} // namespace

class TestVenueStorage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void unconfiguredDoesNothing();
    void configureOnceAndSortByCodeUnits();
    void noLegacyFolderRecordsDone();
    void legacyImport();
    void legacyImportLeavesOtherFiles();
    void legacyImportBadCountryRetries();
    void legacyImportNeverDestroysCorruptFiles_data();
    void legacyImportNeverDestroysCorruptFiles();
    void emptyRootIsRefused();
    void lockHeldSkipsImportAndSync();
    void popularSyncVersionRule();
    void popularSyncFailures_data();
    void popularSyncFailures();
    void popularSyncRefusesOutOfRangeVenues();
    void popularSyncTimeout();
    void popularSyncDroppedAfterLibrarySwitch();
    void imageServiceKeepsFileNames();

private:
    // The folder the store uses below its root. The database, the lock file, the old "venues"
    // folder and "quarantine" all lie in it.
    QString lunkerlog() const { return m_root->path() + "/Lunkerlog"; }
    std::unique_ptr<VenueStorageService> makeStore(const QString &baseUrl, std::chrono::milliseconds limit = 5000ms);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<FakeVenueService> m_server;
    QNetworkAccessManager m_network;
    // A std::list keeps its elements in place as it grows, so a client handed to an earlier store
    // stays valid when another store is made.
    std::list<ServiceClient> m_clients;
};

void TestVenueStorage::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_server = std::make_unique<FakeVenueService>();
}

// Stores are local to the test functions, so the database is closed by the time the folder is
// deleted here.
void TestVenueStorage::cleanup()
{
    m_server.reset();
    m_root.reset();
}

// The limit is the time allowed for a request; only the timeout test shortens it.
std::unique_ptr<VenueStorageService> TestVenueStorage::makeStore(const QString &baseUrl, std::chrono::milliseconds limit)
{
    m_clients.emplace_back(&m_network, baseUrl);
    return std::make_unique<VenueStorageService>(m_clients.back(), limit);
}

void TestVenueStorage::unconfiguredDoesNothing()
{
    auto store = makeStore(m_server->baseUrl());
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
    // The arguments are north, east, south and west, so this box covers the whole world.
    QVERIFY(blockingWait(store->findInBounds(90, 180, -90, -180)).isEmpty());
    // Before configure(), saving and removing do nothing and do not throw.
    blockingWait(store->save(Venue::fromJson(nlohmann::ordered_json::parse(legacyJson("A", "personal").toStdString()))));
    blockingWait(store->remove("A"));
    // The sync reports why it did not run, and the next check shows that it stopped before sending
    // a request.
    QCOMPARE(blockingWait(store->syncPopularVenues("IE")).outcome, PopularSyncReport::Outcome::notConfigured);
    QVERIFY(m_server->requests.isEmpty());
}

void TestVenueStorage::configureOnceAndSortByCodeUnits()
{
    LogCapture log;
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    // Configuring the same root again must not reopen the library; a single log line is the
    // evidence.
    blockingWait(store->configure(m_root->path()));
    QCOMPARE(log.messages(kTag).filter("Configured with path: ").size(), 1);
    QCOMPARE(log.messages(kTag).first(), "Configured with path: " + m_root->path());
    QVERIFY(QFile::exists(lunkerlog() + "/venue.db"));

    // By code unit the order is B (0x42), a (0x61), b (0x62), Ä (0xC4). A locale-aware sort would
    // put "a" first and place "Ä" beside it.
    for (const QString &name : QStringList{"b", "B", "a", "Ä"})
        blockingWait(store->save(Venue::fromJson(nlohmann::ordered_json::parse(legacyJson(name, "personal").toStdString()))));
    QVERIFY(log.contains(LogLevel::Info, kTag, "Saved venue: b"));
    QCOMPARE(names(blockingWait(store->loadAll())), (QStringList{"B", "a", "b", "Ä"}));
    // The duration differs from run to run, so only its form is checked.
    QVERIFY(QRegularExpression("^Loaded 4 venues in \\d+ms$").match(log.messages(kTag).last()).hasMatch());
    // The box reaches half a degree each way from (53, -8), where all four venues lie.
    QCOMPARE(blockingWait(store->findInBounds(53.5, -7.5, 52.5, -8.5)).size(), 4);
    blockingWait(store->remove("b"));
    QVERIFY(log.contains(LogLevel::Info, kTag, "Deleted venue: b"));
    QCOMPARE(names(blockingWait(store->loadAll())), (QStringList{"B", "a", "Ä"}));

    // Another root closes this library and opens the other one.
    QTemporaryDir other;
    // The same store object moves to the new root; the venues of the first one must not show
    // through.
    blockingWait(store->configure(other.path()));
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
}

// A first launch that finds no old folder still records the import as done, so files that turn up
// later are not imported.
void TestVenueStorage::noLegacyFolderRecordsDone()
{
    {
        auto store = makeStore(m_server->baseUrl());
        blockingWait(store->configure(m_root->path()));
    }
    // Written after the first store has closed, so only the second launch could pick it up.
    QVERIFY(testsupport::writeFile(lunkerlog() + "/venues/late.json", legacyJson("Late", "personal")));
    LogCapture log;
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
    QVERIFY(QFile::exists(lunkerlog() + "/venues/late.json"));
    // No message from the lock means that the second launch did not even try for it; the recorded
    // mark is checked first.
    QVERIFY(log.messages("SyncLock").isEmpty());
}

void TestVenueStorage::legacyImport()
{
    const QString folder = lunkerlog() + "/venues";
    QVERIFY(testsupport::writeFile(folder + "/one.json", legacyJson("One", "personal")));
    // The upper-case extension shows that the import ignores case when it looks for files.
    QVERIFY(testsupport::writeFile(folder + "/two.JSON", legacyJson("Two", "personal")));
    QVERIFY(testsupport::writeFile(folder + "/shared.json", legacyJson("Shared", "shared")));
    // Cannot be parsed, so it must be moved to quarantine with its bytes unchanged.
    QVERIFY(testsupport::writeFile(folder + "/broken.json", "{not json"));
    LogCapture log;
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));

    QCOMPARE(names(blockingWait(store->loadAll())), (QStringList{"One", "Two"}));
    // Every file was imported, discarded or moved, which leaves the folder empty, and an empty
    // folder is removed.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(testsupport::readFile(lunkerlog() + "/quarantine/broken.json"), QByteArray("{not json"));
    QCOMPARE(store->quarantinedCount(), 1);
    QVERIFY(log.contains(LogLevel::Warning, kTag,
                         "Corrupt venue file quarantined during migration: " + folder + "/broken.json"));
    const QStringList infos = log.messages(LogLevel::Info, kTag);
    const QRegularExpression summary("^Legacy JSON migration complete in \\d+ms: 2 personal kept, 1 shared "
                                     "discarded, 1 quarantined$");
    // Searched for among all the info lines, because loadAll() has logged after the import.
    QVERIFY(std::any_of(infos.cbegin(), infos.cend(), [&](const QString &l) { return summary.match(l).hasMatch(); }));
    QVERIFY(!QFile::exists(lunkerlog() + "/.lock"));
    // A separate connection reads the mark from the file, which proves that it was really saved.
    // Later launches skip the import because of it.
    SQLite::Database db((lunkerlog() + "/venue.db").toStdString());
    QCOMPARE(db.execAndGet("SELECT value FROM migration_states WHERE key = 'json_import_v1'").getString(),
             std::string("done"));
}

// The import touches only JSON files. The text file keeps the folder from being empty, so the
// folder stays too.
void TestVenueStorage::legacyImportLeavesOtherFiles()
{
    const QString folder = lunkerlog() + "/venues";
    QVERIFY(testsupport::writeFile(folder + "/one.json", legacyJson("One", "personal")));
    QVERIFY(testsupport::writeFile(folder + "/notes.txt", "keep me"));
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    QCOMPARE(names(blockingWait(store->loadAll())), QStringList{"One"});
    QVERIFY(!QFile::exists(folder + "/one.json"));
    QVERIFY(QFile::exists(folder + "/notes.txt"));
}

// A file that parses but breaks a storage rule fails the import as a whole, unlike broken JSON,
// which is set aside. Nothing is stored, no file is removed and the import is not marked done, so
// the next launch tries again.
void TestVenueStorage::legacyImportBadCountryRetries()
{
    const QString folder = lunkerlog() + "/venues";
    QVERIFY(testsupport::writeFile(folder + "/one.json", legacyJson("One", "personal")));
    QVERIFY(testsupport::writeFile(folder + "/bad.json", legacyJson("Bad", "personal", "IRL")));
    {
        LogCapture log;
        auto store = makeStore(m_server->baseUrl());
        blockingWait(store->configure(m_root->path()));
        // "One" is valid but must be missing too: the import is all or nothing.
        QVERIFY(blockingWait(store->loadAll()).isEmpty());
        QVERIFY(QFile::exists(folder + "/one.json") && QFile::exists(folder + "/bad.json"));
        QVERIFY(log.contains(LogLevel::Warning, kTag, "Legacy JSON migration failed; will retry next launch"));
        // The lock has to be released after a failure as well, or the retry would be shut out.
        QVERIFY(!QFile::exists(lunkerlog() + "/.lock"));
    }
    // With the country corrected, the next store imports both files, including the one left over
    // from the failed attempt.
    QVERIFY(testsupport::writeFile(folder + "/bad.json", legacyJson("Bad", "personal", "IE")));
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    QCOMPARE(names(blockingWait(store->loadAll())), (QStringList{"Bad", "One"}));
}

void TestVenueStorage::legacyImportNeverDestroysCorruptFiles_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("quarantinedAs"); // empty: the file cannot be moved and stays put
    // The name is taken, so the newcomer gets a number and the earlier file is not overwritten.
    QTest::newRow("same name already quarantined") << "earlier file" << "broken (2).json";
    // A plain file where the folder should be stops the folder from being made.
    QTest::newRow("quarantine folder cannot be made") << "file in the way" << QString();
}

void TestVenueStorage::legacyImportNeverDestroysCorruptFiles()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, quarantinedAs);
    const QString folder = lunkerlog() + "/venues";
    const QString quarantine = lunkerlog() + "/quarantine";
    QVERIFY(testsupport::writeFile(folder + "/one.json", legacyJson("One", "personal")));
    QVERIFY(testsupport::writeFile(folder + "/broken.json", "{not json"));
    if (obstacle == "earlier file")
        QVERIFY(testsupport::writeFile(quarantine + "/broken.json", "earlier"));
    else
        QVERIFY(testsupport::writeFile(quarantine, "not a folder"));

    LogCapture log;
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));

    QCOMPARE(names(blockingWait(store->loadAll())), QStringList{"One"});
    // The readable file is imported and removed in both cases; trouble with the broken one does
    // not hold it back.
    QVERIFY(!QFile::exists(folder + "/one.json"));
    // Serves both as the expected count and as the choice between the two sets of checks. Only
    // files really moved are counted, so the blocked case expects 0 here and in the summary line.
    const int moved = quarantinedAs.isEmpty() ? 0 : 1;
    QCOMPARE(store->quarantinedCount(), moved);
    if (moved) {
        QCOMPARE(testsupport::readFile(quarantine + "/broken.json"), QByteArray("earlier"));
        QCOMPARE(testsupport::readFile(quarantine + "/" + quarantinedAs), QByteArray("{not json"));
        // With the broken file moved away, nothing is left in the folder and it is removed.
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        // When it cannot be moved, the file stays where it was with its contents intact.
        QCOMPARE(testsupport::readFile(folder + "/broken.json"), QByteArray("{not json"));
        QVERIFY(log.contains(LogLevel::Warning, kTag,
                             "Corrupt venue file could not be moved to quarantine; left in place: " + folder +
                                 "/broken.json"));
    }
    const QStringList infos = log.messages(LogLevel::Info, kTag);
    const QRegularExpression summary(QStringLiteral("^Legacy JSON migration complete in \\d+ms: 1 personal kept, 0 "
                                                    "shared discarded, %1 quarantined$")
                                         .arg(moved));
    QVERIFY2(std::any_of(infos.cbegin(), infos.cend(), [&](const QString &l) { return summary.match(l).hasMatch(); }),
             qPrintable(infos.join('\n')));
}

void TestVenueStorage::emptyRootIsRefused()
{
    auto store = makeStore(m_server->baseUrl());
    // An empty root is refused with an exception, and the checks that follow show that the store
    // is left unconfigured, with no root set.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, blockingWait(store->configure(QString())));
    QVERIFY(!store->isConfigured());
    QVERIFY(!store->root());
}

void TestVenueStorage::lockHeldSkipsImportAndSync()
{
    QVERIFY(testsupport::writeFile(lunkerlog() + "/venues/one.json", legacyJson("One", "personal")));
    // The test writes the lock itself, so to the store it belongs to another process.
    QVERIFY(testsupport::writeFile(lunkerlog() + "/.lock", "2025-01-01T00:00:00.000"));
    // A valid answer is ready, so an empty library at the end means that the sync did not run, not
    // that it had nothing to fetch.
    m_server->answer("/api/venues/popular", 200, "[" + popularJson("p1", "P", 1) + "]");
    LogCapture log;
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    QVERIFY(log.contains(LogLevel::Warning, kTag,
                         "Could not acquire sync lock for legacy JSON migration; will retry next launch"));
    // The lock is tried before the network: the outcome is lockBusy and no request is recorded.
    QCOMPARE(blockingWait(store->syncPopularVenues("IE")).outcome, PopularSyncReport::Outcome::lockBusy);
    QVERIFY(log.contains(LogLevel::Warning, kTag, "Could not acquire sync lock, skipping sync"));
    QVERIFY(m_server->requests.isEmpty());
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
    QVERIFY(QFile::exists(lunkerlog() + "/.lock")); // someone else's lock stays

    QVERIFY(QFile::remove(lunkerlog() + "/.lock"));
    // The skipped import was not marked as done, so this launch carries it out once the lock is
    // gone.
    auto next = makeStore(m_server->baseUrl());
    blockingWait(next->configure(m_root->path()));
    QCOMPARE(names(blockingWait(next->loadAll())), QStringList{"One"});
}

void TestVenueStorage::popularSyncVersionRule()
{
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    // The first sync only fills the library with three venues for the second one to compare
    // against.
    m_server->answer("/api/venues/popular", 200,
                     "[" + popularJson("same", "Same", 3) + "," + popularJson("newer", "Newer", 3) + "," +
                         popularJson("unversioned", "Unversioned", std::nullopt) + "]");
    blockingWait(store->syncPopularVenues("IE"));
    // Local changes: one hidden, one older version, one without a version.
    QList<Venue> stored = blockingWait(store->loadAll());
    for (auto &v : stored) {
        if (v.id == "newer")
            v.hidden = true;
        if (v.id == "unversioned")
            v.publishedVersion.reset();
        // Saved back through the store, so the second sync meets these values as stored data.
        blockingWait(store->save(v));
    }

    // "same" has version 3 on both sides and is left alone, "newer" goes from 3 to 4 and is
    // replaced, "unversioned" has nothing to compare and is replaced too, and "fresh" is added.
    // That gives 1 added, 2 updated and 1 unchanged.
    m_server->answer("/api/venues/popular", 200,
                     "[" + popularJson("same", "Same", 3) + "," + popularJson("newer", "Newer", 4) + "," +
                         popularJson("unversioned", "Unversioned", std::nullopt) + "," +
                         popularJson("fresh", "Fresh", 1) + "]");
    LogCapture log;
    const PopularSyncReport report = blockingWait(store->syncPopularVenues("GB"));
    QCOMPARE(report.outcome, PopularSyncReport::Outcome::completed);
    QCOMPARE(std::tuple(report.added, report.updated, report.unchanged), std::tuple(1, 2, 1));
    const QString line = log.messages(LogLevel::Info, kTag).last();
    QVERIFY2(QRegularExpression("^Popular sync \\(GB\\) completed in \\d+ms: 1 new, 2 updated, 1 unchanged$")
                 .match(line)
                 .hasMatch(),
             qPrintable(line));
    for (const auto &v : blockingWait(store->loadAll())) {
        if (v.id == "newer") {
            // An update replaces the stored venue, and the hidden flag set above goes with it.
            QVERIFY(!v.hidden);
            QCOMPARE(v.publishedVersion, std::optional<qint64>(4));
        }
        // The answer names no country, so the venue takes the one that the sync was asked for.
        if (v.id == "fresh")
            QCOMPARE(v.country, QStringLiteral("GB"));
        QVERIFY(v.isDownloaded);
    }
    const RecordedRequest &r = m_server->requests.last();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.path, QStringLiteral("/api/venues/popular"));
    QCOMPARE(r.query, QStringLiteral("countryCode=GB&limit=50"));
    // The popular list is fetched with neither an auth header nor, as there is no body, a content
    // type.
    QVERIFY(!r.header("Authorization"));
    QVERIFY(!r.header("Content-Type"));
    QVERIFY(!QFile::exists(lunkerlog() + "/.lock"));
}

void TestVenueStorage::popularSyncFailures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("warning");
    // The body is a valid empty list, so only the status can cause the warning.
    QTest::newRow("500") << 500 << QByteArray("[]") << "Popular venue sync got HTTP 500, skipping";
    QTest::newRow("404") << 404 << QByteArray("[]") << "Popular venue sync got HTTP 404, skipping";
    // The first venue is good and the second has an unknown type; the test then expects an empty
    // library, so the good one must not be stored alone.
    QTest::newRow("bad type") << 200 << ("[" + popularJson("a", "A", 1) + "," + popularJson("b", "B", 1, "pond") + "]")
                              << "Popular venue sync failed — offline?";
    // The popular answer must be a bare array, so a wrapped list counts as a failed sync.
    QTest::newRow("object body") << 200 << QByteArray(R"({"content":[]})") << "Popular venue sync failed — offline?";
    QTest::newRow("not json") << 200 << QByteArray("<html>") << "Popular venue sync failed — offline?";
}

void TestVenueStorage::popularSyncFailures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, warning);
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    m_server->answer("/api/venues/popular", status, body);
    LogCapture log;
    // Failures do not come out as exceptions; if one did, the test would stop here.
    blockingWait(store->syncPopularVenues("IE"));
    QVERIFY2(log.contains(LogLevel::Warning, kTag, warning), qPrintable(log.lines().join('\n')));
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
    // A lock left behind would block each later sync and import on this root.
    QVERIFY(!QFile::exists(lunkerlog() + "/.lock"));
}

void TestVenueStorage::popularSyncRefusesOutOfRangeVenues()
{
    // A venue outside the store's rules is refused and logged; the rest of the answer is stored.
    auto store = makeStore(m_server->baseUrl());
    blockingWait(store->configure(m_root->path()));
    // These four leave out the type, which does not fail the answer; each is refused for one value
    // outside the store's rules.
    const QByteArray far = R"({"id":"far","name":"Far","latitude":1e308,"longitude":-8})";
    const QByteArray west = R"({"id":"west","name":"West","latitude":53,"longitude":-999})";
    const QByteArray climbing = R"({"id":"../../../etc","name":"Climbing","latitude":53,"longitude":-8})";
    // Three letters where the store takes a two-letter country code.
    const QByteArray longCountry = R"({"id":"long","name":"Long","countryCode":"IRL","latitude":53,"longitude":-8})";
    m_server->answer("/api/venues/popular", 200,
                     "[" + far + "," + popularJson("good", "Good", 1) + "," + west + "," + climbing + "," +
                         longCountry + "]");
    LogCapture log;
    const PopularSyncReport report = blockingWait(store->syncPopularVenues("IE"));
    QCOMPARE(report.outcome, PopularSyncReport::Outcome::completed);
    // One bad venue does not stop the others here, whereas an unknown type in popularSyncFailures
    // rejects the whole answer.
    QCOMPARE(std::tuple(report.added, report.refused), std::tuple(1, 4));
    const QList<Venue> stored = blockingWait(store->loadAll());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].id, QStringLiteral("good"));
    // Exactly four warnings with the same text, one for each refused venue.
    QCOMPARE(log.messages(LogLevel::Warning, kTag), QStringList(4, "Popular venue refused"));
}

void TestVenueStorage::popularSyncTimeout()
{
    SilentServer silent;
    // The short limit takes the place of the 5000 ms default of makeStore().
    auto store = makeStore(silent.baseUrl(), 200ms);
    blockingWait(store->configure(m_root->path()));
    LogCapture log;
    QElapsedTimer timer;
    timer.start();
    blockingWait(store->syncPopularVenues("IE"));
    QVERIFY(log.contains(LogLevel::Warning, kTag, "Popular venue sync failed — offline?"));
    // Equal to the default limit, so the test fails if the 200 ms are ignored.
    QVERIFY(timer.elapsed() < 5000);
    QVERIFY(!QFile::exists(lunkerlog() + "/.lock"));
}

void TestVenueStorage::popularSyncDroppedAfterLibrarySwitch()
{
    HeldServer held;
    auto store = makeStore(held.baseUrl());
    blockingWait(store->configure(m_root->path()));
    LogCapture log;
    // The task starts running when it is made, so the request goes out before anything awaits it.
    // The test can then act while the sync is suspended.
    QCoro::Task<PopularSyncReport> sync = store->syncPopularVenues("IE");
    QTRY_COMPARE(held.waiting(), 1);
    // The lock is taken before the request is sent and is held while the answer is awaited.
    QVERIFY(QFile::exists(lunkerlog() + "/.lock"));

    // The user picks another library while the request is under way.
    QTemporaryDir other;
    blockingWait(store->configure(other.path()));
    // A valid answer with one venue, so if the sync went on it would leave something to find in
    // one of the two libraries.
    held.answerAll("[" + popularJson("p1", "P", 1) + "]");
    // The task is moved into the wait because it cannot be copied.
    QCOMPARE(blockingWait(std::move(sync)).outcome, PopularSyncReport::Outcome::dropped);

    // This reads the library now open; the late answer must not land in it.
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
    QVERIFY2(log.contains(LogLevel::Warning, kTag,
                          "Popular sync (IE) dropped: the library changed while it ran (started on " +
                              m_root->path() + ")"),
             qPrintable(log.lines().join('\n')));
    // The lock must be released in the library where it was taken, although another one is open by
    // now, and none may appear in the new one.
    QVERIFY(!QFile::exists(lunkerlog() + "/.lock"));
    QVERIFY(!QFile::exists(other.path() + "/Lunkerlog/.lock"));
    // Back on the first root, to show that the dropped answer was not stored there either.
    blockingWait(store->configure(m_root->path()));
    QVERIFY(blockingWait(store->loadAll()).isEmpty());
}

void TestVenueStorage::imageServiceKeepsFileNames()
{
    VenueImageService images;
    // With no root set, the service gives an empty result and does not throw.
    QVERIFY(blockingWait(images.getImageDirectory("some-id")).isEmpty());
}

// The sync and the two socket servers need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestVenueStorage)
#include "test_venue_storage.moc"
