/*
 * Runs the thumbnail cache and the photo decoder on real JPEG files in a temporary folder. Before
 * each test init() points the cache at an empty folder, after which a test writes photos, asks for
 * images and looks at both the pixels returned and the files left on disk. Staleness is tested by
 * moving modification times by hand, so no test has to wait for the clock. Solid differences in
 * hue tell which photo, or which embedded preview, an image was made from.
 */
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
// A folder needs the execute bit to be entered, so folders are expected as 0700 where files are
// 0600.
constexpr QFileDevice::Permissions kOwnerOnlyDir = kOwnerOnlyFile | QFileDevice::ExeOwner;

// Keeping the group and other bits in the mask makes a comparison with the owner-only constants
// fail as soon as anyone else has access.
QFileDevice::Permissions ownerBits(const QString &path)
{
    // QFileInfo also reports the ReadUser-style bits of the current user; compare the owner and
    // the group/other bits only.
    return QFileInfo(path).permissions() &
           (kOwnerOnlyDir | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Must be called after the file's last write, because writing sets the time again. The return type
// is void because QVERIFY returns without a value; it leaves this helper, not the calling test.
void setModified(const QString &path, const QDateTime &when)
{
    // ReadWrite keeps the contents, whereas WriteOnly alone would truncate the file. setFileTime
    // needs the file to be open.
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
    void storingCanWait();
    void embeddedPreviews_data();
    void embeddedPreviews();
    void standInPreviews();
    void orientationApplied();

private:
    QString photo(const QString &name, const PhotoFixture &fixture);
    // Holds the photos and the cache of the current test; replacing it deletes the folder of the
    // test before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls this before each test function and before each row of a table, so no row sees
// thumbnails made by another. The variable has to be set before a test constructs its
// ThumbnailCache, whose root is expected below it.
void TestThumbnailCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath("cache")));
}

// Returns the path of the written photo, or an empty string if writing failed, which the calling
// test then notices as a missing image or by checking the path.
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
    // The 520 pixels asked for are served by the 512 size without enlarging: 2000x1500 fitted into
    // 512 gives 512x384.
    const QImage image = cache.imageFor(path, {520, 0}, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), QSize(512, 384));

    // The name holds a space and a "#", which must appear as %20 and %23; a bare "#" would begin a
    // URI fragment. The file name of the thumbnail is the MD5 of this exact text, so any
    // difference in escaping would lead to another file.
    const QString uri = QStringLiteral("file://") + m_dir->filePath("photos/Lake%20day%20%231.jpg");
    QCOMPARE(ThumbnailCache::uriFor(path), uri);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString thumb = m_dir->filePath("cache/thumbnails/x-large/") + md5 + QStringLiteral(".png");
    QVERIFY(QFileInfo::exists(thumb));
    // Comparing the whole listing also proves that no temporary file stays behind after the write.
    QCOMPARE(QDir(m_dir->filePath("cache/thumbnails/x-large")).entryList(QDir::Files), QStringList{md5 + ".png"});

    QCOMPARE(QImageReader(thumb).format(), QByteArray("png"));
    const QImage stored = QImage(thumb);
    QCOMPARE(stored.text("Thumb::URI"), uri);
    // The time is kept in whole seconds, so changes within one second have to be told apart by
    // other means, such as the size stored next to it.
    QCOMPARE(stored.text("Thumb::MTime"), QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    QCOMPARE(stored.text("Thumb::Size"), QString::number(QFileInfo(path).size()));
    QCOMPARE(stored.size(), QSize(512, 384));

    QCOMPARE(ownerBits(thumb), kOwnerOnlyFile);
    QCOMPARE(ownerBits(m_dir->filePath("cache/thumbnails")), kOwnerOnlyDir);
    QCOMPARE(ownerBits(m_dir->filePath("cache/thumbnails/x-large")), kOwnerOnlyDir);
}

// Whether a thumbnail was reused can't be seen from its pixels, so the test dates the file three
// days back: a rewrite would bring the time to the present.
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
    // Plain red can only come from this file, not from decoding the photo again. It carries the
    // URI and the time but no Thumb::Size, so a thumbnail lacking that entry must still be
    // accepted.
    foreign.fill(Qt::red);
    foreign.setText("Thumb::URI", ThumbnailCache::uriFor(path));
    foreign.setText("Thumb::MTime", QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    QVERIFY(foreign.save(thumb, "PNG"));
    QCOMPARE(cache.thumbnail(path, 1).pixelColor(10, 10), QColor(Qt::red));
}

// Takes one path through several replacements, each differing from the last in fewer ways: first
// time and shape, then only size and pixels, then time and pixels at an equal file size.
void TestThumbnailCache::renewedWhenThePhotoChanges()
{
    const QString path = photo(QStringLiteral("b.jpg"), {.seed = 1, .size = {800, 600}});
    const ThumbnailCache cache;
    const QImage before = cache.thumbnail(path, 0);
    QVERIFY(!before.isNull());
    const QString thumb = cache.thumbnailPath(path, 0);

    // New pixels, a modification time a minute later, and the same file size is not required.
    QVERIFY(testsupport::writeJpeg(path, {.seed = 200, .size = {600, 800}}));
    // A full minute ahead, since a rewrite within the same second would leave the stored time
    // equal.
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    setModified(path, later);

    const QImage after = cache.thumbnail(path, 0);
    // 600x800 fitted into 128 gives 96x128, while the old photo of 800x600 would give 128x96, so
    // the shape alone shows which one was used.
    QCOMPARE(after.size(), QSize(96, 128));
    QCOMPARE(QImage(thumb).text("Thumb::MTime"), QString::number(later.toSecsSinceEpoch()));
    QCOMPARE(QImageReader(thumb).size(), QSize(96, 128));

    // Same modification second but another size (a copy over the file within one second).
    QVERIFY(testsupport::writeJpeg(path, {.seed = 7, .size = {700, 700}}));
    // Sets the very time the cached thumbnail already records, leaving the file size as the sign
    // of the change.
    setModified(path, later);
    QCOMPARE(cache.thumbnail(path, 0).size(), QSize(128, 128));

    // Another photo of exactly the same file size, with a later modification time (an edit that
    // kept the size): renewed too.
    QVERIFY(testsupport::writeJpeg(path, {.seed = 4, .size = {700, 700}}));
    QByteArray first = testsupport::readFile(path);
    QVERIFY(testsupport::writeJpeg(path, {.seed = 9, .size = {700, 700}}));
    QByteArray second = testsupport::readFile(path);
    // Both files are padded with zero bytes to the longer length. Decoders stop at the end of the
    // image, so the pictures stay as they were while the sizes become equal.
    const qsizetype size = std::max(first.size(), second.size());
    first.append(QByteArray(size - first.size(), '\0')); // after the end of the image
    second.append(QByteArray(size - second.size(), '\0'));
    QVERIFY(first != second);
    // Each call asks the cache anew, so the hue belongs to the photo on disk at that moment. The
    // centre is sampled to stay away from the edges.
    auto hueOf = [&] {
        const QImage image = cache.thumbnail(path, 0);
        return image.pixelColor(image.width() / 2, image.height() / 2).hue();
    };
    QVERIFY(testsupport::writeFile(path, first));
    setModified(path, later.addSecs(60));
    // Up to 12 degrees of hue are allowed for, as JPEG compression and scaling shift colours
    // slightly.
    QVERIFY(std::abs(hueOf() - testsupport::photoColour(4).hue()) < 12);
    QVERIFY(testsupport::writeFile(path, second));
    setModified(path, later.addSecs(120));
    QVERIFY(std::abs(hueOf() - testsupport::photoColour(9).hue()) < 12);
    QCOMPARE(QImage(thumb).text("Thumb::MTime"), QString::number(later.addSecs(120).toSecsSinceEpoch()));
}

// Separates two kinds of failure: a missing photo gives an error and leaves no record, while a
// file that exists but can't be decoded leaves a failure record that later views rely on.
void TestThumbnailCache::unreadablePhotos()
{
    const ThumbnailCache cache;
    QString error;
    QVERIFY(cache.imageFor(m_dir->filePath("photos/gone.jpg"), {240, 0}, &error).isNull());
    QVERIFY(error.contains("gone.jpg"));
    QVERIFY(!QFileInfo::exists(cache.failurePath(m_dir->filePath("photos/gone.jpg"))));

    const QString broken = m_dir->filePath("photos/broken.jpg");
    // Begins with the bytes of a JPEG but has no image after them. The length is given explicitly
    // and takes in the terminating zero: 23 characters and one more.
    QVERIFY(testsupport::writeFile(broken, QByteArray("\xFF\xD8\xFF\xE0 not really a photo", 24)));
    error.clear();
    QVERIFY(cache.imageFor(broken, {240, 0}, &error).isNull());
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(cache.thumbnailPath(broken, 1)));
    // Remembered: the next view does not decode it again.
    const QString failure = cache.failurePath(broken);
    QVERIFY(QFileInfo::exists(failure));
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    // Same device as for thumbnails: if the second view decoded the photo and recorded the failure
    // again, the time would no longer be a day old.
    setModified(failure, old);
    QVERIFY(cache.imageFor(broken, {240, 0}).isNull());
    QCOMPARE(QFileInfo(failure).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // Once the photo is replaced by a readable one, it gets its thumbnail.
    QVERIFY(testsupport::writeJpeg(broken, {.seed = 2, .size = {640, 480}}));
    // Moves the photo's time away from the one it had when the failure was recorded, so that the
    // record no longer applies.
    setModified(broken, QDateTime::currentDateTime().addSecs(30));
    QCOMPARE(cache.imageFor(broken, {240, 0}).size(), QSize(240, 180));
}

// Each row gives a photo, a view and the expected size and folder. The smallest stored size that
// nearly fills the view is used: 128 serves a view of 140, and 1024 one of 1100. A thumbnail
// larger than the view is scaled down to it, and one that is slightly smaller is returned as it
// is.
void TestThumbnailCache::sizeForAView_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("view"); // device pixels; a side of 0 is free
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QString>("folder"); // empty: decoded without the cache

    QTest::newRow("small tile, normal size narrowed") << QSize(1600, 1200) << QSize(100, 0) << QSize(100, 75) << "normal";
    QTest::newRow("slightly above 128 still normal") << QSize(1600, 1200) << QSize(140, 0) << QSize(128, 96) << "normal";
    QTest::newRow("card at 2x uses x-large") << QSize(1600, 1200) << QSize(520, 0) << QSize(512, 384) << "x-large";
    // In the 512 size this portrait is only 384 wide, too little for 520. The 1024 size holds it
    // as 768x1024, which is then narrowed to 520x693.
    QTest::newRow("portrait needs the next size") << QSize(1200, 1600) << QSize(520, 0) << QSize(520, 693) << "xx-large";
    QTest::newRow("largest size within the tolerance") << QSize(3000, 2000) << QSize(1100, 0) << QSize(1024, 683) << "xx-large";
    QTest::newRow("wider than any size: direct") << QSize(3000, 2000) << QSize(1400, 0) << QSize(1400, 933) << "";
    // A photo is never enlarged: the thumbnail keeps its 300x200 although the view asks for 500.
    QTest::newRow("photo smaller than the size") << QSize(300, 200) << QSize(500, 0) << QSize(300, 200) << "x-large";
    // A cropping view: the photo must cover its height as well.
    QTest::newRow("card taller than the photo's shape") << QSize(1600, 1200) << QSize(227, 206) << QSize(256, 192) << "large";
    // At 256x192 the height would have to grow by a quarter to reach 240, so 512x384 is taken and
    // reduced until the height fits, leaving 320 of width for the view to crop. The row before
    // needs only 206 from 192, which is within the tolerance.
    QTest::newRow("cover needs the next size") << QSize(1600, 1200) << QSize(227, 240) << QSize(320, 240) << "x-large";
    QTest::newRow("square tile of a portrait photo") << QSize(1200, 1600) << QSize(100, 100) << QSize(96, 128) << "normal";
    QTest::newRow("height alone") << QSize(1600, 1200) << QSize(0, 300) << QSize(400, 300) << "x-large";
    // The height decides: at 1024 wide this panorama is just 256 high, so it is decoded directly
    // at 1600x400.
    QTest::newRow("taller than any size: direct") << QSize(4000, 1000) << QSize(100, 400) << QSize(1600, 400) << "";
}

void TestThumbnailCache::sizeForAView()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, view);
    QFETCH(QSize, shown);
    QFETCH(QString, folder);
    // The fetched variable hides the method of the same name, hence "this->".
    const QString path = this->photo(QStringLiteral("p.jpg"), {.seed = 9, .size = photo});
    const ThumbnailCache cache;
    QString error;
    const QImage image = cache.imageFor(path, view, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), shown);
    QStringList made;
    // Looks through every folder, so a thumbnail stored in a second or a wrong size makes the
    // comparison fail too.
    for (const auto &flavour : ThumbnailCache::kFlavours) {
        if (!QDir(cache.root() + "/" + flavour.folder).entryList(QDir::Files).isEmpty())
            made << QString::fromLatin1(flavour.folder);
    }
    QCOMPARE(made, folder.isEmpty() ? QStringList() : QStringList{folder});
    // The second view is served from what the first one made, at the same size.
    QCOMPARE(cache.imageFor(path, view).size(), shown);
}

// A view is given its image before the new thumbnail is written; the caller writes it after.
void TestThumbnailCache::storingCanWait()
{
    const QString path = photo(QStringLiteral("later.jpg"), {.seed = 3, .size = {1600, 1200}});
    const ThumbnailCache cache;
    ThumbnailCache::StoreLater store;
    // The image returned is already reduced to the view, 120x90, while the one waiting to be
    // stored keeps the full 128x96.
    QCOMPARE(cache.imageFor(path, {120, 0}, nullptr, &store).size(), QSize(120, 90));
    const QString thumb = cache.thumbnailPath(path, 0);
    // The callable is set only when there is something to write; callers test it before calling,
    // as it stays empty on a cache hit.
    QVERIFY(store);
    QVERIFY(!QFileInfo::exists(thumb));
    store();
    QCOMPARE(QImage(thumb).size(), QSize(128, 96));
    QCOMPARE(QImage(thumb).text("Thumb::URI"), ThumbnailCache::uriFor(path));

    // Served from the cache: nothing left to store.
    ThumbnailCache::StoreLater nothing;
    QCOMPARE(cache.imageFor(path, {100, 0}, nullptr, &nothing).size(), QSize(100, 75));
    QVERIFY(!nothing);
}

// Here the box is a limit on both sides, not an area to cover: 512x512 gives 512x384. The rows
// where the preview must not be used each break one condition and meet the others.
void TestThumbnailCache::embeddedPreviews_data()
{
    QTest::addColumn<QSize>("photo");     // as stored
    QTest::addColumn<int>("orientation"); // EXIF; 1 is upright
    QTest::addColumn<QSize>("preview");   // the embedded one, as stored
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<bool>("fromPreview");

    QTest::newRow("covers the box") << QSize(2000, 1500) << 1 << QSize(512, 384) << QSize(200, 0) << QSize(200, 150) << true;
    QTest::newRow("exactly its size") << QSize(2000, 1500) << 1 << QSize(512, 384) << QSize(512, 512) << QSize(512, 384) << true;
    QTest::newRow("too small for the box") << QSize(2000, 1500) << 1 << QSize(160, 120) << QSize(200, 0) << QSize(200, 150) << false;
    // The preview is wide enough for 100 pixels, but it is 4:3 and the photo 16:9, so it would
    // bring black bars along.
    QTest::newRow("letterboxed: another shape") << QSize(2000, 1125) << 1 << QSize(160, 120) << QSize(100, 0) << QSize(100, 56) << false;
    // The preview covers 310 pixels and has the right shape, yet the photo shrinks by less than
    // half (600 to 310), so it is decoded itself.
    QTest::newRow("photo barely reduced") << QSize(600, 450) << 1 << QSize(320, 240) << QSize(310, 0) << QSize(310, 233) << false;
    // Sizes are compared after turning: the stored 400x200 preview becomes 200x400, which reduces
    // to 100x200.
    QTest::newRow("turned photo, preview turned too") << QSize(2000, 1000) << 6 << QSize(400, 200) << QSize(100, 0) << QSize(100, 200) << true;
}

// A photo reduced a lot comes from the preview the camera embedded when that is large enough and
// has the photo's shape; it is turned as the photo is.
void TestThumbnailCache::embeddedPreviews()
{
    QFETCH(QSize, photo);
    QFETCH(int, orientation);
    QFETCH(QSize, preview);
    QFETCH(QSize, box);
    QFETCH(QSize, shown);
    QFETCH(bool, fromPreview);
    PhotoFixture fixture{.seed = 0, .size = photo, .preview = preview};
    // Upright photos are written without setting an orientation, so these rows also cover a photo
    // that doesn't state one.
    if (orientation != 1)
        fixture.orientation = orientation;
    const QString path = this->photo(QStringLiteral("camera.jpg"), fixture);
    QVERIFY(!path.isEmpty());
    QString error;
    const QImage image = media::readPhoto(path, box, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), shown);
    // Preview and photo are painted in different colours, so the hue at the centre tells which of
    // them was decoded; the size is the same either way.
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    const QColor expected = fromPreview ? testsupport::previewColour(0) : testsupport::photoColour(0);
    QVERIFY2(std::abs(centre.hue() - expected.hue()) < 12,
             qPrintable(QStringLiteral("hue %1, expected %2").arg(centre.hue()).arg(expected.hue())));
}

// While a photo is decoded its embedded preview stands in: any size will do, larger ones are
// scaled down to the view.
void TestThumbnailCache::standInPreviews()
{
    const QString camera = photo(QStringLiteral("camera.jpg"), {.seed = 0, .size = {2000, 1500}, .preview = QSize(160, 120)});
    // A preview smaller than the view comes back at its own size instead of being enlarged or
    // refused, unlike in readPhoto.
    QCOMPARE(media::readEmbeddedPreview(camera, {300, 0}).size(), QSize(160, 120));
    const QImage small = media::readEmbeddedPreview(camera, {100, 0});
    QCOMPARE(small.size(), QSize(100, 75));
    QVERIFY(std::abs(small.pixelColor(50, 37).hue() - testsupport::previewColour(0).hue()) < 12);

    const QString turned = photo(QStringLiteral("turned.jpg"),
                                 {.seed = 1, .size = {2000, 1000}, .orientation = 6, .preview = QSize(400, 200)});
    QCOMPARE(media::readEmbeddedPreview(turned, {50, 0}).size(), QSize(50, 100));

    const QString plain = photo(QStringLiteral("plain.jpg"), {.seed = 2, .size = {2000, 1500}});
    QString error;
    // Without an embedded preview the result is null and the error names the file; the photo
    // itself is not decoded as a substitute.
    QVERIFY(media::readEmbeddedPreview(plain, {100, 0}, &error).isNull());
    QVERIFY(error.contains("plain.jpg"));
}

void TestThumbnailCache::orientationApplied()
{
    // Stored 400x200, tagged "rotate 90 clockwise": shown 200x400, in the thumbnail too.
    const QString path = photo(QStringLiteral("turned.jpg"), {.seed = 4, .size = {400, 200}, .orientation = 6});
    QCOMPARE(media::shownPhotoSize(path), QSize(200, 400));
    const ThumbnailCache cache;
    QCOMPARE(cache.thumbnail(path, 0).size(), QSize(64, 128));
    // Reads the size straight from the PNG, which shows that the stored pixels are already turned
    // and a reader need not know the orientation.
    QCOMPARE(QImageReader(cache.thumbnailPath(path, 0)).size(), QSize(64, 128));
    QCOMPARE(media::readPhoto(path, QSize(100, 0)).size(), QSize(100, 200));
}

QTEST_MAIN(TestThumbnailCache)
#include "test_thumbnail_cache.moc"
