// Phone and camera libraries: HEIC/HEIF photos and folder trees through the folder sync.
#include <QtTest>

#include <QTemporaryDir>
#include <QtEndian>

#include "media/photo_decoder.h"
#include "media/photo_files.h"
#include "media/thumbnail_cache.h"
#include "photo_fixtures.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/pending_photo_notifier.h"
#include "providers/sync_notifier.h"
#include "services/database_service.h"
#include "services/exif_service.h"
#include "services/photo_library_service.h"
#include "services/raw_sync_service.h"
#include "test_support.h"
#include "utils/coro.h"

using testsupport::PhotoFixture;

namespace {
// The position shared by the positioned fixtures, so a test can compare an imported catch with it
// directly.
const double kLat = 53.35;
const double kLon = -6.26;

// Stands in for the weather lookup that the trip notifier takes. The co_return makes it a
// coroutine with the required task type, and it answers "no weather" at once, so an import here
// does not depend on a weather source.
QCoro::Task<std::optional<WeatherData>> noWeather(DateTime, double, double)
{
    co_return std::nullopt;
}

// One complete sync stack on its own root directory. Members are constructed in declaration order,
// not in the order of the initializer list, so db and library must stay first: the notifiers and
// the sync service are built from them. Destruction runs in reverse, which takes the dependents
// down before db and library.
struct Journal {
    explicit Journal(const QString &root) : trips(db, noWeather), catches(db), pending(db), sync(db, library), notifier(sync)
    {
        blockingWait(db.configure(root));
        library.configure(root);
    }
    // Blocks until the whole sync task has finished, so a test can read the report, the catches
    // and the pending photos straight afterwards.
    void run(const QString &folder, bool recursive)
    {
        blockingWait(notifier.startSync(&catches, folder, &pending, &trips, recursive));
    }
    DatabaseService db;
    PhotoLibraryService library;
    FishingTripNotifier trips;
    CatchNotifier catches;
    PendingPhotoNotifier pending;
    RawSyncService sync;
    SyncNotifier notifier;
};

// Blanks the HEVC decoder configuration (parameter sets) of the image: the Exif block and the
// boxes that locate it stay intact, but libheif can no longer decode the pixels.
bool breakPixels(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // An ISO-BMFF box starts with a 4-byte big-endian size, followed by its 4-byte type. The
    // search finds the type, so the size field lies just before it and the box begins at type - 4.
    const qsizetype type = bytes.indexOf("hvcC");
    // Covers both "not found" (-1) and a match too near the start to have a size field in front of
    // it.
    if (type < 4)
        return false;
    const auto *sizeBytes = reinterpret_cast<const uchar *>(bytes.constData() + type - 4);
    const qsizetype size = qFromBigEndian<quint32>(sizeBytes);
    // The size counts the 8 header bytes, so 9 is the least that still holds a version byte. The
    // second test keeps the loop below inside the buffer. With type = 200 and size = 100, the box
    // spans bytes 196 to 295, the version byte is 204, and 205 to 295 are blanked.
    if (size < 9 || type - 4 + size > bytes.size())
        return false;
    // Keeps the version byte, blanks everything after it.
    for (qsizetype i = type + 5; i < type - 4 + size; ++i)
        bytes[i] = 0;
    // readAll() left the position at the end, so without this the bytes would be appended. The
    // length is unchanged, so the file is overwritten in place and the offsets stored in it stay
    // valid.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// Makes paths relative to base and sorts them, so comparisons depend neither on the temporary
// directory nor on the order of the listing.
QStringList names(const QStringList &paths, const QString &base)
{
    QStringList out;
    for (const QString &p : paths)
        out << QDir(base).relativeFilePath(p);
    out.sort();
    return out;
}
} // namespace

class TestPhoneLibraries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void photoNamesInAnyCase();
    void heicBecomesACatchWithAThumbnail();
    void undecodableHeicStillMakesItsCatch();
    void treeWalk();
    void treeImportFollowsTheChoice_data();
    void treeImportFollowsTheChoice();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row. Replacing m_dir deletes the
// previous directory, and the cache variable moves with it, so thumbnails from one test cannot
// satisfy another.
void TestPhoneLibraries::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath("cache")));
}

void TestPhoneLibraries::photoNamesInAnyCase()
{
    for (const char *name : {"a.jpg", "b.JPEG", "c.png", "IMG_0001.HEIC", "d.heic", "e.HeIf", "f.heif"})
        QVERIFY2(media::isPhotoFileName(QString::fromLatin1(name)), name);
    // Near misses: a bare "heic" without a dot, a longer suffix, and a photo suffix that is not
    // the last one.
    for (const char *name : {"heic", "notes.txt", "g.heics", "h.gif", "clip.mov", "i.heic.txt"})
        QVERIFY2(!media::isPhotoFileName(QString::fromLatin1(name)), name);
}

void TestPhoneLibraries::heicBecomesACatchWithAThumbnail()
{
    if (testsupport::heifEncoder().isEmpty())
        QSKIP("heif-enc (libheif-examples) is not installed");
    const QString folder = m_dir->filePath("DCIM");
    const DateTime taken = DateTime::local(2024, 5, 18, 6, 42, 10);
    QVERIFY(testsupport::writeHeic(folder + "/IMG_0042.HEIC", {kLat, kLon, taken, 4, QSize(320, 240)}));

    // The tags come through Exiv2's ISO-BMFF reader.
    const ExifResult exif = blockingWait(ExifService::extractAll(folder + "/IMG_0042.HEIC"));
    QVERIFY(exif.hasPosition());

    Journal journal(m_dir->filePath("root"));
    journal.run(folder, false);
    QCOMPARE(journal.notifier.lastReport().found, 1);
    const QList<Catch> catches = blockingWait(journal.db.getAllCatches());
    QCOMPARE(catches.size(), 1);
    const Catch &c = catches.first();
    // The title comes from the file name without its suffix, with the underscore turned into a
    // space.
    QCOMPARE(c.title, QStringLiteral("IMG 0042"));
    // Exif keeps coordinates as rational degrees, minutes and seconds, so exact equality cannot be
    // expected. 1e-4 degrees of latitude is about 11 metres.
    QVERIFY(qAbs(c.latitude - kLat) < 1e-4);
    QVERIFY(qAbs(c.longitude - kLon) < 1e-4);
    QCOMPARE(c.date, taken);
    QCOMPARE(c.imagePaths.size(), 1);
    // The folder follows the date taken (May 2024), and the suffix is expected in lower case
    // although the source is named .HEIC.
    QVERIFY2(c.imagePaths.first().startsWith("photos/2024/05/") && c.imagePaths.first().endsWith(".heic"),
             qPrintable(c.imagePaths.first()));

    // The library copy decodes, at full size and as a thumbnail through the cache.
    const QString copy = m_dir->filePath("root/Lunkerlog/") + c.imagePaths.first();
    QVERIFY(media::isHeifFile(copy));
    QString error;
    const QImage full = media::readPhoto(copy, QSize(), &error);
    QVERIFY2(!full.isNull(), qPrintable(error));
    QCOMPARE(full.size(), QSize(320, 240));
    // The fixture's colour survives the round trip (roughly: HEVC is lossy).
    const QColor expected = QColor::fromHsv((4 * 37) % 360, 160, 200);
    // A pixel near the bottom right corner. The fixture was written with 4, which gives hue 4 * 37
    // = 148.
    const QColor seen = full.pixelColor(300, 220);
    QVERIFY2(qAbs(seen.red() - expected.red()) < 24 && qAbs(seen.green() - expected.green()) < 24 &&
                 qAbs(seen.blue() - expected.blue()) < 24,
             qPrintable(seen.name() + " vs " + expected.name()));
    const ThumbnailCache cache;
    const QImage thumb = cache.imageFor(copy, {120, 0}, &error);
    QVERIFY2(!thumb.isNull(), qPrintable(error));
    // Only the width is given; the height follows from the aspect ratio: 240 * 120 / 320 = 90.
    QCOMPARE(thumb.size(), QSize(120, 90));
    QVERIFY(QFileInfo::exists(cache.thumbnailPath(copy, 0)));
}

void TestPhoneLibraries::undecodableHeicStillMakesItsCatch()
{
    if (testsupport::heifEncoder().isEmpty())
        QSKIP("heif-enc (libheif-examples) is not installed");
    // A tiny image, which heif-enc stores in a layout Exiv2's own reader does not follow: its tags
    // come through libheif.
    const QString folder = m_dir->filePath("phone");
    QVERIFY(testsupport::writeHeic(folder + "/damaged.heic",
                                   {kLat, kLon, DateTime::local(2024, 6, 2, 9), 5, QSize(64, 48)}));
    QVERIFY(breakPixels(folder + "/damaged.heic"));
    // Not a HEIF file at all, only named like one: no metadata, so a pending photo.
    QVERIFY(testsupport::writeFile(folder + "/garbage.HEIF", QByteArray(4096, '\x5a')));

    // Confirms that the damage hit only the pixels: position is still readable while decoding
    // fails. Without both checks the import below would prove nothing.
    QVERIFY(blockingWait(ExifService::extractAll(folder + "/damaged.heic")).hasPosition());
    QString error;
    QVERIFY(media::readPhoto(folder + "/damaged.heic", QSize(), &error).isNull());
    QVERIFY2(error.contains("HEIF"), qPrintable(error));

    Journal journal(m_dir->filePath("root"));
    journal.run(folder, false);
    QVERIFY2(journal.notifier.errorText().isEmpty(), qPrintable(journal.notifier.errorText()));
    const QList<Catch> catches = blockingWait(journal.db.getAllCatches());
    QCOMPARE(catches.size(), 1);
    QCOMPARE(catches.first().date, DateTime::local(2024, 6, 2, 9));
    const QList<PendingPhoto> pending = blockingWait(journal.db.getAllPendingPhotos());
    QCOMPARE(pending.size(), 1);
    QVERIFY(pending.first().imagePath.endsWith(".heif"));

    // Both copies give an error (the view shows its placeholder), never an image or a crash.
    const ThumbnailCache cache;
    for (const QString &relative : {catches.first().imagePaths.first(), pending.first().imagePath}) {
        const QString copy = m_dir->filePath("root/Lunkerlog/") + relative;
        // Drops the message left by the earlier decode, so the check below can only pass on an
        // error from this call.
        error.clear();
        QVERIFY(cache.imageFor(copy, {240, 0}, &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY(media::readPhoto(copy, QSize(120, 0)).isNull());
    }
}

void TestPhoneLibraries::treeWalk()
{
    const QString tree = m_dir->filePath("tree");
    // The files hold a single byte, so the listing has to go by names and folders, not by content.
    for (const char *name : {"top.jpg", "a/one.HEIC", "a/b/two.jpeg", "a/b/c/three.png", "a/notes.txt",
                             "Lunkerlog/photos/2024/05/copy.jpg", "a/lunkerlog/copy2.jpg", ".hidden/x.jpg",
                             "a/.thumbs/y.jpg", "outside/z.jpg"})
        QVERIFY(testsupport::writeFile(tree + "/" + name, "x"));
    QVERIFY(QFile::link(tree, tree + "/a/b/loop"));              // back to the top: a loop
    QVERIFY(QFile::link(tree + "/a/b/two.jpeg", tree + "/a/alias.jpg")); // a link to a file counts
    // Moves the folder out of the tree, so z.jpg can be reached only through the directory link
    // made next.
    QVERIFY(QFile::rename(tree + "/outside", m_dir->filePath("outside")));
    QVERIFY(QFile::link(m_dir->filePath("outside"), tree + "/a/linked2"));

    QCOMPARE(names(media::listPhotoFiles(tree, false), tree), QStringList{"top.jpg"});
    // Missing on purpose: the text file, both library folders whatever their case, the hidden
    // folders, and everything behind the two directory links. Following the loop would add entries
    // such as a/b/loop/top.jpg.
    QCOMPARE(names(media::listPhotoFiles(tree, true), tree),
             QStringList({"a/alias.jpg", "a/b/c/three.png", "a/b/two.jpeg", "a/one.HEIC", "top.jpg"}));
    QVERIFY(media::hasEnterableSubfolders(tree));
    QVERIFY(!media::hasEnterableSubfolders(tree + "/a/b/c"));
    // Only hidden folders, a library folder and links: nothing to enter.
    QVERIFY(testsupport::writeFile(m_dir->filePath("flat/.git/x.jpg"), "x"));
    QVERIFY(testsupport::writeFile(m_dir->filePath("flat/Lunkerlog/x.jpg"), "x"));
    QVERIFY(QFile::link(tree, m_dir->filePath("flat/link")));
    QVERIFY(!media::hasEnterableSubfolders(m_dir->filePath("flat")));
}

void TestPhoneLibraries::treeImportFollowsTheChoice_data()
{
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<int>("found");
    // Only a/b/c.jpg qualifies, and it lies below the top level, so it is found with recursion and
    // missed without.
    QTest::newRow("sub-folders on") << true << 1;
    QTest::newRow("sub-folders off") << false << 0;
}

void TestPhoneLibraries::treeImportFollowsTheChoice()
{
    QFETCH(bool, recursive);
    QFETCH(int, found);
    const QString tree = m_dir->filePath("camera");
    const PhotoFixture positioned{kLat, kLon, DateTime::local(2024, 7, 1, 8), 1};
    QVERIFY(testsupport::writeJpeg(tree + "/a/b/c.jpg", positioned));
    // Each fixture has its own date, so the date check below shows which file was imported.
    QVERIFY(testsupport::writeJpeg(tree + "/Lunkerlog/photos/2024/07/old.jpg", {kLat, kLon, DateTime::local(2024, 7, 2, 8), 2}));
    QVERIFY(testsupport::writeJpeg(tree + "/.hidden/x.jpg", {kLat, kLon, DateTime::local(2024, 7, 3, 8), 3}));
    QVERIFY(QFile::link(tree, tree + "/a/b/loop"));

    Journal journal(m_dir->filePath("root"));
    QList<int> totals;
    // Must be connected before run(), which returns only after the sync is over. States with a
    // total of zero are left out, as no count is known then.
    connect(&journal.notifier, &SyncNotifier::stateChanged, this,
            [&] { if (journal.notifier.isSyncing() && journal.notifier.total() > 0) totals << journal.notifier.total(); });
    journal.run(tree, recursive);
    QCOMPARE(journal.notifier.lastReport().found, found);
    const QList<Catch> catches = blockingWait(journal.db.getAllCatches());
    QCOMPARE(catches.size(), found);
    if (found) {
        QCOMPARE(catches.first().title, QStringLiteral("c"));
        QCOMPARE(catches.first().date, DateTime::local(2024, 7, 1, 8));
        QVERIFY(!totals.isEmpty());
        // The announced total must already exclude the library, hidden and looped files, not just
        // the final report.
        QVERIFY(std::all_of(totals.begin(), totals.end(), [found](int t) { return t == found; }));
    }
    // The skipped files must not turn up as pending photos either.
    QVERIFY(blockingWait(journal.db.getAllPendingPhotos()).isEmpty());
}

// The Q_OBJECT class is defined in this .cpp, so its moc code has to be included here, after the
// class.
QTEST_MAIN(TestPhoneLibraries)
#include "test_phone_libraries.moc"
