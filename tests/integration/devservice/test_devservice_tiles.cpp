// Map tiles (the graticule drawn offline without GSHHG, or proxied with a disk cache), the legal
// pages, and the answers to unknown paths and methods. The GSHHG basemap: test_devservice_basemap.

#include "devservice_fixture.h"

#include <QtTest>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QBuffer>

using namespace devtest;

// Requests tiles, legal pages and wrong routes over HTTP and checks status, headers and body. The
// tile tests cover two sources: images drawn by the service itself, and images fetched from a
// small HTTP server inside the test. That server records the requests it receives, which is how
// the caching test tells a cached answer from a fetched one. Each test starts its own service, so
// no state passes between tests.
class TestDevServiceTiles : public QObject {
    Q_OBJECT

private slots:
    void offlineTilesWithoutGshhgShowAGraticule()
    {
        DevServiceConfig config;
        // A folder that does not exist forces the drawing path that needs no map data.
        config.gshhgDir = QStringLiteral("/nonexistent");
        Service service(config);
        const Answer answer = service.get("/api/tiles/12/1960/1330.png");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(answer.body, "PNG"));
        QCOMPARE(image.size(), QSize(256, 256));
        // A light background with something drawn on it.
        const QColor corner = image.pixelColor(128, 5);
        // The sampled point is at the middle of the tile's top edge, five pixels down. Lightness
        // runs from 0 to 255, so above 200 means a pale background.
        QVERIFY(corner.lightness() > 200);
        bool drawn = false;
        // Walks the middle row from the left and stops at the first pixel darker than 180. The gap
        // between 180 and 200 keeps a slightly shaded background from counting as a line.
        for (int x = 0; x < 256 && !drawn; ++x)
            drawn = image.pixelColor(x, 128).lightness() < 180;
        QVERIFY(drawn);

        // Each tile shows its own numbers.
        QImage other;
        QVERIFY(other.loadFromData(service.get("/api/tiles/12/1961/1330.png").body, "PNG"));
        QVERIFY(other != image);
        QVERIFY(service.get("/api/tiles/0/0/0.png").status == 200);
        // Zoom z has 2^z columns and rows, numbered from 0. At zoom 19 that is 524288, so 524287
        // is the last valid index on both axes.
        QVERIFY(service.get("/api/tiles/19/524287/524287.png").status == 200);
    }

    void tilesOutOfRange_data()
    {
        QTest::addColumn<QString>("path");
        // Zoom 19 is accepted above, so this is the first level past the limit.
        QTest::newRow("zoom 20") << "/api/tiles/20/0/0.png";
        // Zoom 2 has 2^2 = 4 columns, 0 to 3, so x = 4 is the first one outside. The next row does
        // the same for y.
        QTest::newRow("x beyond the row") << "/api/tiles/2/4/1.png";
        QTest::newRow("y beyond the column") << "/api/tiles/2/1/4.png";
        QTest::newRow("negative") << "/api/tiles/2/-1/1.png";
        QTest::newRow("not a number") << "/api/tiles/z/1/1.png";
        QTest::newRow("no extension") << "/api/tiles/2/1/1";
        QTest::newRow("other extension") << "/api/tiles/2/1/1.jpg";
        QTest::newRow("too deep") << "/api/tiles/2/1/1/1.png";
    }

    // Malformed and out-of-range tile paths alike must answer 404, not 400 as bad query parameters
    // do elsewhere in the service.
    void tilesOutOfRange()
    {
        QFETCH(QString, path);
        Service service;
        QCOMPARE(service.get(path).status, 404);
    }

    void upstreamTilesAreCachedWithAnHonestUserAgent()
    {
        // The picture only has to be a valid PNG with known bytes, since the proxied body is later
        // compared with it byte for byte.
        QImage red(256, 256, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");

        QHttpServer upstream;
        const quint16 port = upstream.listen(QHostAddress::LocalHost, 0);
        QList<QByteArray> agents;
        QStringList paths;
        // The three placeholders only make the route match. The last one takes the whole segment,
        // such as "1.png", so the handler reads the path from the request instead.
        upstream.route("/osm/<arg>/<arg>/<arg>", [&](const QString &, const QString &, const QString &,
                                                     const QHttpServerRequest &request) {
            agents.append(request.value("User-Agent"));
            paths.append(request.url().path());
            // Row 9 plays a tile the provider does not have, for the failure case at the end.
            if (request.url().path().endsWith("/9.png"))
                return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
            return QHttpServerResponse("image/png", png);
        });

        QTemporaryDir temp;
        // A folder name holding "%2" must not be taken for a placeholder of the cache path.
        const QString dataDir = temp.path() + "/data %2%1";
        DevServiceConfig config;
        config.tilesMode = "upstream";
        // arg() fills in only the port. The braces stay in the template for the service to replace
        // with the tile numbers.
        config.tilesUpstreamTemplate = QStringLiteral("http://127.0.0.1:%1/osm/{z}/{x}/{y}.png").arg(port);
        Service service(config, dataDir);
        Answer answer = service.get("/api/tiles/3/2/1.png");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, png);
        QCOMPARE(answer.header("X-Attribution"), QByteArray("© OpenStreetMap contributors"));
        // Exactly one upstream request, with zoom, x and y in the right order.
        QCOMPARE(paths, QStringList{"/osm/3/2/1.png"});
        QVERIFY(agents.first().startsWith("lunkerlog-devservice/"));
        QVERIFY(QFile::exists(dataDir + "/tiles/3/2/1.png"));

        answer = service.get("/api/tiles/3/2/1.png");
        QCOMPARE(answer.body, png);
        QCOMPARE(paths.size(), 1); // from the disk cache

        // An upstream 404 is passed on and must leave no file, or the failure would later be
        // served as a cached tile.
        QCOMPARE(service.get("/api/tiles/4/2/9.png").status, 404);
        QVERIFY(!QFile::exists(dataDir + "/tiles/4/2/9.png"));
    }

    void legalPagesAreHtml_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("privacy") << "/privacy" << "Privacy Policy";
        QTest::newRow("terms") << "/terms" << "Terms of Service";
    }

    // The title must appear as the page heading, so swapping the two pages would fail even though
    // both are HTML.
    void legalPagesAreHtml()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        Service service;
        const Answer answer = service.get(path);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.contentType.startsWith("text/html"));
        QVERIFY(answer.body.startsWith("<!DOCTYPE html>"));
        QVERIFY(QString::fromUtf8(answer.body).contains("<h1>" + title + "</h1>"));
    }

    // A path the service does not know gives 404, while a known path with the wrong method gives
    // 405. Login also has to name the permitted method in the Allow header.
    void unknownPathsAndMethods()
    {
        Service service;
        Answer answer = service.get("/api/nothing-here");
        QCOMPARE(answer.status, 404);
        QVERIFY(answer.json()["message"].is_string());
        answer = service.get("/api/auth/login");
        QCOMPARE(answer.status, 405);
        QCOMPARE(answer.header("Allow"), QByteArray("POST"));
        QVERIFY(answer.json()["message"].is_string());
        QCOMPARE(service.del("/api/venues/popular").status, 405);
        QCOMPARE(service.postJson("/api/users/me", QByteArray("{}")).status, 405);
    }
};

QTEST_MAIN(TestDevServiceTiles)
#include "test_devservice_tiles.moc"
