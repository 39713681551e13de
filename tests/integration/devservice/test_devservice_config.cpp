// The stand-in's configuration file.

#include "devservice_fixture.h"

#include <QtTest>

// applyDevServiceConfigFile() reports through its result: empty text means the file was applied,
// any other text is the error. The last test goes one step further and starts a service with a
// setting it cannot use.
class TestDevServiceConfig : public QObject {
    Q_OBJECT

private slots:
    void appliesKnownKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // accessTokenLifetimeSeconds is left out on purpose of the comparison further down: a key
        // that is missing keeps its default.
        const nlohmann::json json = {{"weatherMode", "upstream"}, {"weatherUpstreamUrl", "http://127.0.0.1:9/a"},
                                     {"tilesMode", "upstream"}, {"tilesUpstreamTemplate", "http://127.0.0.1:9/{z}/{x}/{y}.png"},
                                     {"tileCacheDays", 2}, {"googleClientId", "abc"},
                                     {"issuerBase", "https://accounts.google.com/"}, {"userAgent", "ua/1"},
                                     {"loginFailuresPerEmail", 3}, {"loginFailuresPerAddress", 7},
                                     {"registrationsPerAddress", 4}, {"idleTimeoutSeconds", 9}};
        file.write(QByteArray::fromStdString(json.dump()));
        // Closing writes the buffered bytes to disk. The function under test opens the path itself
        // and could otherwise find an empty file.
        file.close();
        DevServiceConfig config;
        QCOMPARE(applyDevServiceConfigFile(path, config), QString());
        QCOMPARE(config.weatherMode, QStringLiteral("upstream"));
        QCOMPARE(config.weatherUpstreamUrl, QStringLiteral("http://127.0.0.1:9/a"));
        QCOMPARE(config.tilesMode, QStringLiteral("upstream"));
        QCOMPARE(config.tileCacheDays, 2);
        QCOMPARE(config.googleClientId, QStringLiteral("abc"));
        // The file gives this address with a trailing slash, which is dropped on reading.
        QCOMPARE(config.issuerBase, QStringLiteral("https://accounts.google.com"));
        QCOMPARE(config.userAgent, QStringLiteral("ua/1"));
        QCOMPARE(config.accessTokenLifetimeSeconds, DevServiceConfig{}.accessTokenLifetimeSeconds);
        QCOMPARE(config.loginFailuresPerEmail, 3);
        QCOMPARE(config.loginFailuresPerAddress, 7);
        QCOMPARE(config.registrationsPerAddress, 4);
        QCOMPARE(config.idleTimeoutSeconds, 9);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("weatherMode=sample");
        // Valid JSON, but not an object, so it has no keys to apply.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("unknown weather mode") << QByteArray("{\"weatherMode\":\"live\"}");
        QTest::newRow("unknown tiles mode") << QByteArray("{\"tilesMode\":\"online\"}");
        QTest::newRow("number for text") << QByteArray("{\"googleClientId\":5}");
        QTest::newRow("negative days") << QByteArray("{\"tileCacheDays\":-1}");
        // A quoted number is refused, not converted.
        QTest::newRow("text for number") << QByteArray("{\"accessTokenLifetimeSeconds\":\"60\"}");
    }

    void refusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile file(dir.filePath("config.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        DevServiceConfig config;
        // The wording of the error is left open; it just has to be there.
        QVERIFY(!applyDevServiceConfigFile(file.fileName(), config).isEmpty());
        // A file that was named but does not exist is an error too, not a silent return to the
        // defaults.
        QVERIFY(!applyDevServiceConfigFile(dir.filePath("missing.json"), config).isEmpty());
    }

    void refusesAnUnusableDataFolder()
    {
        QTemporaryDir dir;
        // A plain file stands where the data path needs a folder. This blocks the creation of
        // "file/sub" whatever rights the test runs with, which a read-only folder would not do for
        // an administrator.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DevServiceConfig config;
        // Port 0 lets the system choose a free port, so a port already in use cannot be the cause
        // of the failure.
        config.port = 0;
        config.dataDir = dir.filePath("file/sub");
        DevService service(config);
        // start() gives the port it listens on, and 0 when it could not start.
        QCOMPARE(service.start(), quint16(0));
    }
};

QTEST_MAIN(TestDevServiceConfig)
#include "test_devservice_config.moc"
