// Tile cache: requests, headers, disk cache, expiry and interrupted downloads.
#include "map/map_config.h"
#include "map/tile_cache.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Checks the tile cache end to end against local HTTP servers, with no outside network. Each cache
// test starts a server on a free port, points a cache at it with a temporary directory, asks for a
// tile and then waits for a signal, because the first request for a tile returns a null image at
// once. The counters and paths kept by the server show what really went over the wire. Most tests
// use a well-behaved server, while two use raw sockets to hang up early or to stay silent.
QByteArray pngTile(QColor colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A tile server that counts requests and keeps their headers.
struct TileServer {
    QHttpServer server;
    quint16 port = 0;
    int requests = 0;
    QList<QList<QPair<QByteArray, QByteArray>>> headers;
    QStringList paths;
    int status = 200;
    QByteArray cacheControl;
    QByteArray attribution;

    TileServer()
    {
        // Counting comes before the status check, so refused requests are counted too, which the
        // 404 test needs.
        server.route("/api/tiles/<arg>/<arg>/<arg>", [this](int z, int x, QString y, const QHttpServerRequest &request) {
            ++requests;
            headers.append(request.headers());
            paths.append(QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
            if (status != 200)
                return QHttpServerResponse(QHttpServerResponder::StatusCode(status));
            // The colour value of 220 keeps every served tile far from black, so the expiry test
            // can tell a served tile from its black stale copy.
            QHttpServerResponse response("image/png", pngTile(QColor::fromHsv((z * 40 + x * 7 + y.toInt()) % 360, 120, 220)));
            if (!cacheControl.isEmpty())
                response.setHeader("Cache-Control", cacheControl);
            if (!attribution.isEmpty())
                response.setHeader("X-Attribution", attribution);
            return response;
        });
        // Port 0 lets the system pick a free port; the real one is returned and goes into the URL
        // template.
        port = server.listen(QHostAddress::LocalHost, 0);
    }
    QString urlTemplate() const
    {
        return MapConfig::tileUrlTemplate(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
};
} // namespace

// The test class holds no members: each cache test builds its own server, directory and cache, so
// the order of the tests does not matter.
class TestMapTiles : public QObject {
    Q_OBJECT
private slots:
    void configGivesTemplateOrNothing();
    void fetchesWithUserAgentAndStoresOnDisk();
    void cachedTileIsNotFetchedTwice();
    void attributionFollowsTheTilesAndIsKept();
    void expiredTileIsShownAndRefetched();
    void failedAnswerStoresNothing();
    void interruptedDownloadLeavesNoTileFile();
    void limitsConcurrentRequests();
};

void TestMapTiles::configGivesTemplateOrNothing()
{
    QCOMPARE(MapConfig::tileUrlTemplate(QStringLiteral("https://api.example.com")),
             QStringLiteral("https://api.example.com/api/tiles/{z}/{x}/{y}.png"));
    QVERIFY(!MapConfig::tileLayerOptionsOrNull(false, QStringLiteral("https://api.example.com")));
    const auto options = MapConfig::tileLayerOptionsOrNull(true, QStringLiteral("https://api.example.com"));
    QVERIFY(options);
    QCOMPARE(options->minZoom, 0);
    QCOMPARE(options->maxZoom, 20);
    QCOMPARE(options->maxNativeZoom, 19);
    QCOMPARE(options->tileSize, 256);
    QVERIFY(options->userAgent.contains("com.lunkerlog.app"));
    MapConfig config;
    QVERIFY(config.urlTemplate().endsWith(QStringLiteral("/api/tiles/{z}/{x}/{y}.png")));
    QVERIFY(!config.tileLayerOrNull(false));
}

void TestMapTiles::fetchesWithUserAgentAndStoresOnDisk()
{
    TileServer server;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    // The cache is declared after the network manager and the directory, so it is destroyed first
    // and neither goes away while it still exists.
    TileCache cache(&network, server.urlTemplate(), dir.path());
    QSignalSpy loaded(&cache, &TileCache::tileLoaded);

    QVERIFY(cache.tile({3, 4, 2}).isNull());
    QVERIFY(cache.tile({3, 4, 2}).isNull());   // asked again while loading: still one request
    QVERIFY(loaded.wait(5000));
    // The signal carries zoom, column and row in the order of the key, matching the path 3/4/2.png
    // below.
    QCOMPARE(loaded.first(), (QVariantList{3, 4, 2}));
    QCOMPARE(server.requests, 1);
    QCOMPARE(server.paths.first(), QStringLiteral("3/4/2.png"));
    const QImage image = cache.tile({3, 4, 2});
    QCOMPARE(image.size(), QSize(256, 256));

    QByteArray userAgent;
    for (const auto &[name, value] : server.headers.first()) {
        // HTTP header names are case-insensitive, so they are lowered before being compared.
        const QByteArray lower = name.toLower();
        if (lower == "user-agent")
            userAgent = value;
        // Only the transport's own headers besides the User-Agent.
        QVERIFY2(QByteArrayList({"host", "user-agent", "connection", "accept-encoding", "accept-language"}).contains(lower),
                 name.constData());
    }
    QVERIFY(userAgent.contains("com.lunkerlog.app"));

    QVERIFY(QFile::exists(cache.tilePath({3, 4, 2})));
    // A finished download must leave only the final name, with no partial file beside it.
    QVERIFY(!QFile::exists(cache.tilePath({3, 4, 2}) + QStringLiteral(".part")));
    // The file's modification time holds the expiry date, so it lies in the future. This server
    // sends no Cache-Control, and the tile must still be kept for more than six days.
    QVERIFY(QFileInfo(cache.tilePath({3, 4, 2})).lastModified() > QDateTime::currentDateTime().addDays(6));
}

// The credit the tile source sends is the map's corner text, and stays known when later runs
// read every tile from the disk.
void TestMapTiles::attributionFollowsTheTilesAndIsKept()
{
    TileServer server;
    server.attribution = QByteArray("© OpenStreetMap contributors");
    QTemporaryDir dir;
    QNetworkAccessManager network;
    {
        // The inner scope destroys this cache before the next one is built, so the later check
        // cannot read the first cache's memory.
        TileCache cache(&network, server.urlTemplate(), dir.path());
        QCOMPARE(cache.attribution(), QString());
        QSignalSpy changed(&cache, &TileCache::attributionChanged);
        QSignalSpy loaded(&cache, &TileCache::tileLoaded);
        cache.tile({4, 1, 2});
        QVERIFY(loaded.wait(5000));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cache.attribution(), QString::fromUtf8("© OpenStreetMap contributors"));
        // The credit changes between two requests. The next call uses another row, since the tile
        // already loaded would not go back to the server.
        server.attribution = "GSHHG";
        cache.tile({4, 1, 3});
        QVERIFY(loaded.wait(5000));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(cache.attribution(), QStringLiteral("GSHHG"));
    }
    // No tile is requested from this cache, so the text can only come from what the first one left
    // in the directory.
    TileCache again(&network, server.urlTemplate(), dir.path());
    QCOMPARE(again.attribution(), QStringLiteral("GSHHG"));
}

void TestMapTiles::cachedTileIsNotFetchedTwice()
{
    TileServer server;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    {
        TileCache first(&network, server.urlTemplate(), dir.path());
        QSignalSpy loaded(&first, &TileCache::tileLoaded);
        first.tile({5, 10, 11});
        QVERIFY(loaded.wait(5000));
        QVERIFY(!first.tile({5, 10, 11}).isNull());   // from memory
    }
    QCOMPARE(server.requests, 1);
    // A new cache (a new run of the application) reads the tile from the disk.
    TileCache second(&network, server.urlTemplate(), dir.path());
    QSignalSpy loaded(&second, &TileCache::tileLoaded);
    // Reading from disk is asynchronous as well: the first call gives null and the image is there
    // after tileLoaded.
    QVERIFY(second.tile({5, 10, 11}).isNull());
    QVERIFY(loaded.wait(5000));
    QVERIFY(!second.tile({5, 10, 11}).isNull());
    // Gives an unwanted request time to reach the server before the count is checked; without the
    // wait the check could pass too early.
    QTest::qWait(100);
    QCOMPARE(server.requests, 1);
}

void TestMapTiles::expiredTileIsShownAndRefetched()
{
    TileServer server;
    server.cacheControl = "public, max-age=3600";
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TileCache cache(&network, server.urlTemplate(), dir.path());
    const QString path = cache.tilePath({2, 1, 1});
    // The test writes the tile itself, so the folders that the cache would otherwise make must
    // exist first.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngTile(Qt::black));
        // Closing flushes the image. A write still buffered while the time is set could reach the
        // disk later and replace it with the current time.
        file.close();
        // setFileTime needs an open file, and ReadWrite opens it without emptying it as WriteOnly
        // would.
        QVERIFY(file.open(QIODevice::ReadWrite));
        // A modification time one minute in the past marks the tile as already expired.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    QSignalSpy loaded(&cache, &TileCache::tileLoaded);
    cache.tile({2, 1, 1});
    QVERIFY(loaded.wait(5000));
    QCOMPARE(cache.memoryTile({2, 1, 1}).pixelColor(5, 5), QColor(Qt::black));   // the stale copy first
    // The spy counts from the start: one signal for the stale copy and a second for the fresh one,
    // though only one request is made.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 5000);
    QCOMPARE(server.requests, 1);
    QVERIFY(cache.memoryTile({2, 1, 1}).pixelColor(5, 5) != QColor(Qt::black));
    // The fresh copy expires after the server's max-age.
    const QDateTime expiry = QFileInfo(path).lastModified();
    // The expiry should be 3600 seconds ahead; the 100 seconds either way absorb a slow run.
    QVERIFY(expiry > QDateTime::currentDateTime().addSecs(3500));
    QVERIFY(expiry < QDateTime::currentDateTime().addSecs(3700));
}

void TestMapTiles::failedAnswerStoresNothing()
{
    TileServer server;
    server.status = 404;
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TileCache cache(&network, server.urlTemplate(), dir.path());
    QSignalSpy failed(&cache, &TileCache::tileFailed);
    cache.tile({1, 0, 0});
    QVERIFY(failed.wait(5000));
    // This second call comes right after the failure and must not start another request, as the
    // count below confirms.
    QVERIFY(cache.tile({1, 0, 0}).isNull());
    QVERIFY(!QFile::exists(cache.tilePath({1, 0, 0})));
    // A failed tile is not asked for again at once.
    QTest::qWait(100);
    QCOMPARE(server.requests, 1);
}

void TestMapTiles::interruptedDownloadLeavesNoTileFile()
{
    // A server that promises a whole PNG, sends part of it and hangs up.
    QTcpServer raw;
    QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
    const QByteArray png = pngTile(Qt::red);
    // A raw socket is used because the reply must be broken on purpose: the header announces the
    // full size, but only half of the bytes follow.
    connect(&raw, &QTcpServer::newConnection, &raw, [&] {
        QTcpSocket *socket = raw.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, png] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                          + QByteArray::number(png.size()) + "\r\n\r\n" + png.left(png.size() / 2));
            socket->flush();
            // disconnectFromHost sends what is still buffered before closing, so the client does
            // get the header and the first half.
            socket->disconnectFromHost();
        });
    });
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TileCache cache(&network, MapConfig::tileUrlTemplate(QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort())),
                    dir.path());
    QSignalSpy failed(&cache, &TileCache::tileFailed);
    QSignalSpy loaded(&cache, &TileCache::tileLoaded);
    cache.tile({4, 7, 5});
    QVERIFY(failed.wait(5000));
    QCOMPARE(loaded.size(), 0);
    QVERIFY(!QFile::exists(cache.tilePath({4, 7, 5})));
    // The partial file must be gone too, not just the final one.
    QVERIFY(!QFile::exists(cache.tilePath({4, 7, 5}) + QStringLiteral(".part")));
}

void TestMapTiles::limitsConcurrentRequests()
{
    // A server that accepts and never answers keeps requests in flight.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    QNetworkAccessManager network;
    TileCache cache(&network, MapConfig::tileUrlTemplate(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())),
                    dir.path());
    for (int x = 0; x < 10; ++x)
        cache.tile({6, x, 3});
    // Ten different columns give ten separate requests, each either running or queued.
    QTRY_COMPARE_WITH_TIMEOUT(cache.requestsInFlight() + cache.requestsQueued(), 10, 5000);
    QCOMPARE(cache.requestsInFlight(), cache.maxConcurrentRequests());
    QVERIFY(cache.maxConcurrentRequests() <= 6);
    // Queued tiles that no map shows any more are dropped; a tile another map still shows stays.
    QList<TileKey> queued;
    for (int x = 0; x < 10; ++x)
        if (cache.isQueued({6, x, 3}))
            queued.append({6, x, 3});
    // Six of the ten are waiting, which leaves four in flight.
    QCOMPARE(queued.size(), 6);
    // Owners are told apart by address, so it does not matter that both variables hold the same
    // value.
    const int owner1 = 0, owner2 = 0;
    // Each call replaces the list of one owner, and a queued tile stays while any owner lists it.
    // The count goes from 6 to 2 here, stays at 2 because the first owner still holds the second
    // tile, then drops to 1 when that owner's list is emptied.
    cache.retainQueued(&owner1, {queued[0], queued[1]});
    QCOMPARE(cache.requestsQueued(), 2);
    cache.retainQueued(&owner2, {queued[0]});
    QCOMPARE(cache.requestsQueued(), 2);
    cache.retainQueued(&owner1, {});
    QCOMPARE(cache.requestsQueued(), 1);
    QVERIFY(cache.isQueued(queued[0]));
    // With the second owner released, nobody holds the last tile, and the next call for the first
    // owner empties the queue.
    cache.releaseOwner(&owner2);
    cache.retainQueued(&owner1, {});
    QCOMPARE(cache.requestsQueued(), 0);
}

// Supplies the main function with an application object, whose event loop the network and the
// signal spies need.
QTEST_MAIN(TestMapTiles)
#include "test_map_tiles.moc"
