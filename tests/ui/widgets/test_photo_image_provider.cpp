#include <QtTest>

#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickTextureFactory>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtQml/qqmlextensionplugin.h>

#include "images/photo_image_provider.h"
#include "photo_fixtures.h"
#include "screenshot.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::QmlPageView;

class TestPhotoImageProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void decodeWidth_data();
    void decodeWidth();
    void responses_data();
    void responses();
    void previews();
    void platformImage_data();
    void platformImage();
    void closingTheEngineStopsDecodes();
    void anotherLibraryCancelsRequests();

private:
    QString writePhoto(const QString &relative, QSize size);
    QTemporaryDir m_library;
    bool m_heic = false;
};

QString TestPhotoImageProvider::writePhoto(const QString &relative, QSize size)
{
    const QString path = m_library.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x80, 0xC0));
    return image.save(path, "JPG") ? path : QString();
}

void TestPhotoImageProvider::initTestCase()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QVERIFY(m_library.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_library.filePath("cache")));
    QVERIFY(!writePhoto(QStringLiteral("photos/2025/06/wide.jpg"), QSize(1000, 500)).isEmpty());
    QVERIFY(!writePhoto(QStringLiteral("photos/2025/06/IMG #1 50%.jpg"), QSize(400, 300)).isEmpty());
    QFile broken(m_library.filePath("photos/2025/06/broken.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8\xFF\xE0 truncated");
    m_heic = testsupport::writeHeic(m_library.filePath("photos/2025/06/IMG_0042.HEIC"), {.seed = 6, .size = {400, 200}});
}

void TestPhotoImageProvider::decodeWidth_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("decoded");
    // The photo is 1000 x 500; requests are in device pixels already.
    QTest::newRow("a width") << QSize(100, 0) << QSize(100, 50);
    QTest::newRow("the width covers the height") << QSize(150, 40) << QSize(150, 75);
    QTest::newRow("the height covers the width") << QSize(150, 100) << QSize(200, 100);
    QTest::newRow("a height alone") << QSize(0, 80) << QSize(160, 80);
    QTest::newRow("no size: own size") << QSize() << QSize(1000, 500);
    QTest::newRow("never enlarged") << QSize(1200, 0) << QSize(1000, 500);
}

void TestPhotoImageProvider::decodeWidth()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, decoded);
    QString error;
    const QImage image = PhotoImageProvider::decode(m_library.filePath("photos/2025/06/wide.jpg"), requested, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), decoded);
}

void TestPhotoImageProvider::responses_data()
{
    QTest::addColumn<QString>("photoPath");
    QTest::addColumn<bool>("withResolver");
    QTest::addColumn<QSize>("expected"); // invalid: the request fails
    QTest::newRow("relative through the resolver") << "photos/2025/06/wide.jpg" << true << QSize(120, 60);
    QTest::newRow("characters that need escaping") << "photos/2025/06/IMG #1 50%.jpg" << true << QSize(120, 90);
    QTest::newRow("absolute path as it is") << m_library.filePath("photos/2025/06/wide.jpg") << false << QSize(120, 60);
    QTest::newRow("missing file") << "photos/2025/06/gone.jpg" << true << QSize();
    QTest::newRow("corrupt file") << "photos/2025/06/broken.jpg" << true << QSize();
    QTest::newRow("relative without a library") << "photos/2025/06/wide.jpg" << false << QSize();
}

void TestPhotoImageProvider::responses()
{
    QFETCH(QString, photoPath);
    QFETCH(bool, withResolver);
    QFETCH(QSize, expected);

    QStringList resolved;
    PhotoImageProvider::Resolver resolver;
    if (withResolver) {
        const QString root = m_library.path();
        resolver = [root, &resolved](const QString &relative) {
            resolved << relative;
            return QDir(root).filePath(relative);
        };
    }
    PhotoImageProvider provider(resolver);
    const QUrl url = PhotoImageProvider::urlFor(photoPath);
    QCOMPARE(url.scheme(), QStringLiteral("image"));
    QCOMPARE(url.host(), QStringLiteral("photo"));
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(url.path(QUrl::FullyEncoded).mid(1), QSize(120, 0)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QVERIFY(finished.wait(5000));

    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    if (expected.isValid()) {
        QVERIFY2(response->errorString().isEmpty(), qPrintable(response->errorString()));
        QVERIFY(texture);
        QCOMPARE(texture->textureSize(), expected);
        // Served through the desktop's thumbnail cache (the 128 size for 120 pixels), which is
        // written once the image is delivered.
        const QString file = withResolver ? m_library.filePath(photoPath) : photoPath;
        QTRY_VERIFY(QFileInfo::exists(ThumbnailCache().thumbnailPath(file, 0)));
    } else {
        QVERIFY(!response->errorString().isEmpty());
        QVERIFY(!texture);
    }
    if (withResolver)
        QCOMPARE(resolved, QStringList{photoPath});
}

// "?preview" asks for the camera's embedded preview: given while the photo is not in the
// thumbnail cache; an empty image when it is or when the photo has none.
void TestPhotoImageProvider::previews()
{
    const QString root = m_library.path();
    const QString camera = QStringLiteral("photos/2025/07/camera.jpg");
    QVERIFY(testsupport::writeJpeg(m_library.filePath(camera), {.seed = 3, .size = {2000, 1500}, .preview = QSize(160, 120)}));
    PhotoImageProvider provider([root](const QString &relative) { return QDir(root).filePath(relative); });
    auto request = [&provider](const QString &photoPath) {
        const QUrl url = PhotoImageProvider::previewUrlFor(photoPath);
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(url.toString(QUrl::FullyEncoded).mid(QStringLiteral("image://photo/").size()),
                                          QSize(240, 180)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        finished.wait(5000);
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        return std::pair{texture ? texture->textureSize() : QSize(), response->errorString()};
    };
    QCOMPARE(request(camera), std::pair(QSize(160, 120), QString()));
    // None embedded: an empty image, not an error (views would log it).
    QCOMPARE(request(QStringLiteral("photos/2025/06/wide.jpg")), std::pair(QSize(1, 1), QString()));

    // Once the thumbnail is cached, the photo itself comes as fast: no stand-in.
    const ThumbnailCache cache; // the provider's own: the same folder
    QVERIFY(!PhotoImageProvider::load(m_library.filePath(camera), QSize(240, 180), &cache).isNull());
    QCOMPARE(request(camera), std::pair(QSize(1, 1), QString()));
}

void TestPhotoImageProvider::platformImage_data()
{
    QTest::addColumn<QString>("photoPath");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("decodedWidth");
    // An 80 x 60 box: a 2:1 photo is decoded 120 wide to cover it, a 4:3 one 80 wide.
    QTest::newRow("relative path shows the resolved file") << "photos/2025/06/wide.jpg" << true << 120;
    QTest::newRow("escaped characters") << "photos/2025/06/IMG #1 50%.jpg" << true << 80;
    QTest::newRow("HEIC through libheif") << "photos/2025/06/IMG_0042.HEIC" << true << 120;
    QTest::newRow("missing file shows the placeholder") << "photos/2025/06/gone.jpg" << false << 0;
    QTest::newRow("corrupt file shows the placeholder") << "photos/2025/06/broken.jpg" << false << 0;
    QTest::newRow("empty path shows the placeholder") << "" << false << 0;
}

void TestPhotoImageProvider::platformImage()
{
    QFETCH(QString, photoPath);
    QFETCH(bool, shown);
    QFETCH(int, decodedWidth);
    if (photoPath.endsWith(".HEIC") && !m_heic)
        QSKIP("heif-enc (libheif-examples) is not installed");

    QTemporaryDir pageDir;
    const QString pagePath = pageDir.filePath("Page.qml");
    QFile page(pagePath);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("import QtQuick\nimport Lunkerlog\n"
               "Item {\n  property string photoPath\n"
               "  PlatformImage { objectName: \"photo\"; width: 80; height: 60; imageWidth: 80; imageHeight: 60; path: parent.photoPath }\n"
               "}\n");
    page.close();

    QmlPageView::Options options;
    options.size = QSize(200, 200);
    options.initialProperties = {{QStringLiteral("photoPath"), photoPath}};
    const QString root = m_library.path();
    options.setupEngine = [root](QQmlEngine &engine) {
        PhotoImageProvider::install(engine, [root](const QString &relative) { return QDir(root).filePath(relative); });
    };
    QmlPageView view(QUrl::fromLocalFile(pagePath), options);
    QVERIFY2(view.isReady(), qPrintable(view.errors()));

    QQuickItem *photo = view.findItem("photo");
    QVERIFY(photo);
    QTRY_VERIFY(photo->property("status").toInt() == (shown ? 1 : 3)); // Image.Ready / Image.Error
    QQuickItem *image = view.findItem("platform_image");
    if (shown) {
        QVERIFY(image->isVisible());
        QCOMPARE(image->property("implicitWidth").toInt(), decodedWidth);
        QTest::qWait(300); // past the fade-in, so the grab shows the photo itself
        view.saveScreenshot(QStringLiteral("platform_image_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        QVERIFY(!view.findItem("platform_image_placeholder"));
    } else {
        QTRY_VERIFY(view.findItem("platform_image_placeholder"));
        QVERIFY(view.findItem("platform_image_placeholder")->isVisible());
        QVERIFY(!image->isVisible());
    }
}

// A window closed while photos are decoding: once the engine is gone no decode may still run (it
// would write into a cache and read image plugins that the exiting process is tearing down).
void TestPhotoImageProvider::closingTheEngineStopsDecodes()
{
    for (int i = 0; i < 8; ++i) // large enough that decoding them keeps the workers busy a while
        QVERIFY(!writePhoto(QStringLiteral("photos/big/%1.jpg").arg(i), QSize(6000, 4000)).isEmpty());
    QTemporaryDir pageDir;
    const QString pagePath = pageDir.filePath("Page.qml");
    QFile page(pagePath);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("import QtQuick\nimport Lunkerlog\n"
               "Row {\n  Repeater { model: 8\n"
               "    PlatformImage { width: 100; height: 60; imageWidth: 1200; path: \"photos/big/\" + index + \".jpg\" }\n"
               "  }\n}\n");
    page.close();

    std::weak_ptr<QThreadPool> workers;
    QmlPageView::Options options;
    options.size = QSize(200, 200);
    const QString root = m_library.path();
    options.setupEngine = [root, &workers](QQmlEngine &engine) {
        workers = PhotoImageProvider::install(engine, [root](const QString &relative) {
                      return QDir(root).filePath(relative);
                  })->workers();
    };
    auto view = std::make_unique<QmlPageView>(QUrl::fromLocalFile(pagePath), options);
    QVERIFY2(view->isReady(), qPrintable(view->errors()));
    QTRY_VERIFY_WITH_TIMEOUT(workers.lock() && workers.lock()->activeThreadCount() > 0, 10000);
    view.reset();
    const std::shared_ptr<QThreadPool> pool = workers.lock();
    QVERIFY(!pool || pool->activeThreadCount() == 0);
}

// Requests made before the library changed are cancelled: the views asking are going away, so each
// gets an empty image at once, neither the old library's photo nor an error (which views print).
// While the new library opens, a missing file is no error either.
void TestPhotoImageProvider::anotherLibraryCancelsRequests()
{
    const QString root = m_library.path();
    PhotoImageProvider provider([root](const QString &relative) { return QDir(root).filePath(relative); });
    std::shared_ptr<QThreadPool> pool = provider.workers().lock();
    QVERIFY(pool);
    // Every worker busy until released, so the requests wait in the queue.
    QSemaphore release;
    const int workers = pool->maxThreadCount();
    for (int i = 0; i < workers; ++i)
        pool->start([&release] { release.acquire(); });
    const auto request = [&provider](const QString &path) {
        return std::unique_ptr<QQuickImageResponse>(provider.requestImageResponse(
            PhotoImageProvider::urlFor(path).path(QUrl::FullyEncoded).mid(1), QSize(120, 0)));
    };
    std::unique_ptr<QQuickImageResponse> present = request(QStringLiteral("photos/2025/06/wide.jpg"));
    std::unique_ptr<QQuickImageResponse> missing = request(QStringLiteral("photos/2025/06/gone.jpg"));
    QSignalSpy presentDone(present.get(), &QQuickImageResponse::finished);
    QSignalSpy missingDone(missing.get(), &QQuickImageResponse::finished);

    provider.setResolver([](const QString &) { return QString(); }); // another library
    release.release(workers);
    QTRY_COMPARE(presentDone.size(), 1);
    QTRY_COMPARE(missingDone.size(), 1);
    for (QQuickImageResponse *response : {present.get(), missing.get()}) {
        QVERIFY2(response->errorString().isEmpty(), qPrintable(response->errorString()));
        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QVERIFY(texture);
        QCOMPARE(texture->textureSize(), QSize(1, 1));
    }

    // Asked after the change, a photo goes through the new resolver as usual.
    provider.setResolver([root](const QString &relative) { return QDir(root).filePath(relative); });
    std::unique_ptr<QQuickImageResponse> after = request(QStringLiteral("photos/2025/06/wide.jpg"));
    QSignalSpy afterDone(after.get(), &QQuickImageResponse::finished);
    QVERIFY(afterDone.wait(5000));
    std::unique_ptr<QQuickTextureFactory> texture(after->textureFactory());
    QVERIFY(texture);
    QCOMPARE(texture->textureSize(), QSize(120, 60));

    // While another library opens, a missing photo is most likely one of the library before: no
    // error then; once the new journal is read, a missing photo is an error again.
    const auto missingAfter = [&request](bool changing, PhotoImageProvider &p) {
        p.setLibraryChanging(changing);
        std::unique_ptr<QQuickImageResponse> response = request(QStringLiteral("photos/2025/06/gone.jpg"));
        QSignalSpy done(response.get(), &QQuickImageResponse::finished);
        done.wait(5000);
        return response->errorString();
    };
    QCOMPARE(missingAfter(true, provider), QString());
    QVERIFY(!missingAfter(false, provider).isEmpty());
}

QTEST_MAIN(TestPhotoImageProvider)
#include "test_photo_image_provider.moc"
