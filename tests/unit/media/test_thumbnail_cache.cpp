#include <QtTest>

#include <QCryptographicHash>
#include <QImageReader>
#include <QTemporaryDir>

#include "media/photo_decoder.h"
#include "media/thumbnail_cache.h"
#include "photo_fixtures.h"
#include "test_support.h"

using testsupport::PhotoFixture;

namespace {
constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyDir = kOwnerOnlyFile | QFileDevice::ExeOwner;

QFileDevice::Permissions ownerBits(const QString &path)
{
    // QFileInfo also reports the ReadUser-style bits of the current user; compare the owner and
    // the group/other bits only.
    return QFileInfo(path).permissions() &
           (kOwnerOnlyDir | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}
} // namespace

class TestThumbnailCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void followsTheSharedLayout();
    void reusedWhileThePhotoIsUnchanged();
    void renewedWhenThePhotoChanges();
    void unreadablePhotos();
    void sizeForAView_data();
    void sizeForAView();
    void orientationApplied();

private:
    QString photo(const QString &name, const PhotoFixture &fixture);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestThumbnailCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath("cache")));
}

QString TestThumbnailCache::photo(const QString &name, const PhotoFixture &fixture)
{
    const QString path = m_dir->filePath(QStringLiteral("photos/") + name);
    return testsupport::writeJpeg(path, fixture) ? path : QString();
}

void TestThumbnailCache::followsTheSharedLayout()
{
    const QString path = photo(QStringLiteral("Lake day #1.jpg"), {.seed = 3, .size = {2000, 1500}});
    QVERIFY(!path.isEmpty());
    const ThumbnailCache cache;
    QCOMPARE(cache.root(), m_dir->filePath("cache/thumbnails"));

    // A 260-point card on a 2x screen.
    QString error;
    const QImage image = cache.imageForWidth(path, 520, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), QSize(512, 384));

    const QString uri = QStringLiteral("file://") + m_dir->filePath("photos/Lake%20day%20%231.jpg");
    QCOMPARE(ThumbnailCache::uriFor(path), uri);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString thumb = m_dir->filePath("cache/thumbnails/x-large/") + md5 + QStringLiteral(".png");
    QVERIFY(QFileInfo::exists(thumb));
    QCOMPARE(QDir(m_dir->filePath("cache/thumbnails/x-large")).entryList(QDir::Files), QStringList{md5 + ".png"});

    QCOMPARE(QImageReader(thumb).format(), QByteArray("png"));
    const QImage stored = QImage(thumb);
    QCOMPARE(stored.text("Thumb::URI"), uri);
    QCOMPARE(stored.text("Thumb::MTime"), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    QCOMPARE(stored.text("Thumb::Size"), QString::number(QFileInfo(path).size()));
    QCOMPARE(stored.size(), QSize(512, 384));

    QCOMPARE(ownerBits(thumb), kOwnerOnlyFile);
    QCOMPARE(ownerBits(m_dir->filePath("cache/thumbnails")), kOwnerOnlyDir);
    QCOMPARE(ownerBits(m_dir->filePath("cache/thumbnails/x-large")), kOwnerOnlyDir);
}

void TestThumbnailCache::reusedWhileThePhotoIsUnchanged()
{
    const QString path = photo(QStringLiteral("a.jpg"), {.seed = 5, .size = {1200, 900}});
    const ThumbnailCache cache;
    const QImage first = cache.thumbnail(path, 1);
    QVERIFY(!first.isNull());
    const QString thumb = cache.thumbnailPath(path, 1);
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    setModified(thumb, old);

    const QImage second = cache.thumbnail(path, 1);
    QCOMPARE(second.size(), first.size());
    QCOMPARE(QFileInfo(thumb).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch()); // not rewritten

    // A file manager's thumbnail of the same photo is used as it is, whatever its pixels.
    QImage foreign(256, 192, QImage::Format_RGB32);
    foreign.fill(Qt::red);
    foreign.setText("Thumb::URI", ThumbnailCache::uriFor(path));
    foreign.setText("Thumb::MTime", QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    QVERIFY(foreign.save(thumb, "PNG"));
    QCOMPARE(cache.thumbnail(path, 1).pixelColor(10, 10), QColor(Qt::red));
}

void TestThumbnailCache::renewedWhenThePhotoChanges()
{
    const QString path = photo(QStringLiteral("b.jpg"), {.seed = 1, .size = {800, 600}});
    const ThumbnailCache cache;
    const QImage before = cache.thumbnail(path, 0);
    QVERIFY(!before.isNull());
    const QString thumb = cache.thumbnailPath(path, 0);

    // New pixels, a modification time a minute later, and the same file size is not required.
    QVERIFY(testsupport::writeJpeg(path, {.seed = 200, .size = {600, 800}}));
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    setModified(path, later);

    const QImage after = cache.thumbnail(path, 0);
    QCOMPARE(after.size(), QSize(96, 128));
    QCOMPARE(QImage(thumb).text("Thumb::MTime"), QString::number(later.toSecsSinceEpoch()));
    QCOMPARE(QImageReader(thumb).size(), QSize(96, 128));

    // Same modification second but another size (a copy over the file within one second).
    QVERIFY(testsupport::writeJpeg(path, {.seed = 7, .size = {700, 700}}));
    setModified(path, later);
    QCOMPARE(cache.thumbnail(path, 0).size(), QSize(128, 128));
}

void TestThumbnailCache::unreadablePhotos()
{
    const ThumbnailCache cache;
    QString error;
    QVERIFY(cache.imageForWidth(m_dir->filePath("photos/gone.jpg"), 240, &error).isNull());
    QVERIFY(error.contains("gone.jpg"));
    QVERIFY(!QFileInfo::exists(cache.failurePath(m_dir->filePath("photos/gone.jpg"))));

    const QString broken = m_dir->filePath("photos/broken.jpg");
    QVERIFY(testsupport::writeFile(broken, QByteArray("\xFF\xD8\xFF\xE0 not really a photo", 24)));
    error.clear();
    QVERIFY(cache.imageForWidth(broken, 240, &error).isNull());
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(cache.thumbnailPath(broken, 1)));
    // Remembered: the next view does not decode it again.
    const QString failure = cache.failurePath(broken);
    QVERIFY(QFileInfo::exists(failure));
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    setModified(failure, old);
    QVERIFY(cache.imageForWidth(broken, 240).isNull());
    QCOMPARE(QFileInfo(failure).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // Once the photo is replaced by a readable one, it gets its thumbnail.
    QVERIFY(testsupport::writeJpeg(broken, {.seed = 2, .size = {640, 480}}));
    setModified(broken, QDateTime::currentDateTime().addSecs(30));
    QCOMPARE(cache.imageForWidth(broken, 240).size(), QSize(240, 180));
}

void TestThumbnailCache::sizeForAView_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<int>("width");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("folder"); // empty: decoded without the cache

    QTest::newRow("small tile, normal size narrowed") << QSize(1600, 1200) << 100 << QSize(100, 75) << "normal";
    QTest::newRow("slightly above 128 still normal") << QSize(1600, 1200) << 140 << QSize(128, 96) << "normal";
    QTest::newRow("card at 2x uses x-large") << QSize(1600, 1200) << 520 << QSize(512, 384) << "x-large";
    QTest::newRow("portrait needs the next size") << QSize(1200, 1600) << 520 << QSize(520, 693) << "xx-large";
    QTest::newRow("largest size within the tolerance") << QSize(3000, 2000) << 1100 << QSize(1024, 683) << "xx-large";
    QTest::newRow("wider than any size: direct") << QSize(3000, 2000) << 1400 << QSize(1400, 933) << "";
    QTest::newRow("photo smaller than the size") << QSize(300, 200) << 500 << QSize(300, 200) << "x-large";
}

void TestThumbnailCache::sizeForAView()
{
    QFETCH(QSize, photo);
    QFETCH(int, width);
    QFETCH(QSize, shown);
    QFETCH(QString, folder);
    const QString path = this->photo(QStringLiteral("p.jpg"), {.seed = 9, .size = photo});
    const ThumbnailCache cache;
    QString error;
    const QImage image = cache.imageForWidth(path, width, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), shown);
    QStringList made;
    for (const auto &flavour : ThumbnailCache::kFlavours) {
        if (!QDir(cache.root() + "/" + flavour.folder).entryList(QDir::Files).isEmpty())
            made << QString::fromLatin1(flavour.folder);
    }
    QCOMPARE(made, folder.isEmpty() ? QStringList() : QStringList{folder});
    // The second view is served from what the first one made, at the same size.
    QCOMPARE(cache.imageForWidth(path, width).size(), shown);
}

void TestThumbnailCache::orientationApplied()
{
    // Stored 400x200, tagged "rotate 90 clockwise": shown 200x400, in the thumbnail too.
    const QString path = photo(QStringLiteral("turned.jpg"), {.seed = 4, .size = {400, 200}, .orientation = 6});
    QCOMPARE(media::shownPhotoSize(path), QSize(200, 400));
    const ThumbnailCache cache;
    QCOMPARE(cache.thumbnail(path, 0).size(), QSize(64, 128));
    QCOMPARE(QImageReader(cache.thumbnailPath(path, 0)).size(), QSize(64, 128));
    QCOMPARE(media::readPhoto(path, QSize(100, 0)).size(), QSize(100, 200));
}

QTEST_MAIN(TestThumbnailCache)
#include "test_thumbnail_cache.moc"
