/*
 * Checks that a photo copy written without its location loses every location tag the fixture
 * carries, while its other metadata and the original file stay as they were. The tests build real
 * JPEGs in a temporary directory, run the copy functions on them, then read the results back with
 * Exiv2 directly as well as through the application's own reader, so a mistake shared by writer
 * and checker would still show. Further tests cover how a free file name is chosen, what is left
 * behind after a failure, and how a selection of catches becomes a report.
 */
#include <QtTest>

#include <QCryptographicHash>

#include "export/location_stripper.h"
#include "photo_fixtures.h"
#include "services/exif_service.h"
#include "test_support.h"
#include "utils/coro.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

struct Keys {
    QStringList exif, xmp, iptc;
};

// Opens the file afresh from disk, so the keys are those really stored there and not those of an
// image object still in memory. Exiv2 lists decoded maker note entries among the EXIF keys, which
// is how Exif.Canon keys turn up here.
Keys keysOf(const QString &path)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Keys k;
    for (const auto &d : image->exifData())
        k.exif << QString::fromStdString(d.key());
    for (const auto &d : image->xmpData())
        k.xmp << QString::fromStdString(d.key());
    for (const auto &d : image->iptcData())
        k.iptc << QString::fromStdString(d.key());
    return k;
}

// A JPEG with a position in every place a camera or an editor puts one, beside metadata to keep.
bool writeTaggedJpeg(const QString &path)
{
    testsupport::PhotoFixture photo;
    photo.latitude = 53.2712;
    photo.longitude = -9.0512;
    photo.taken = DateTime::local(2024, 5, 18, 6, 42, 10);
    if (!testsupport::writeJpeg(path, photo))
        return false;
    // The fixture JPEG already holds the EXIF position and time. It has to be read before it is
    // changed, because writeMetadata replaces the stored metadata with what the image object
    // holds, and the fixture's tags would otherwise be lost.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData &exif = image->exifData();
    // Exiv2 picks its maker note decoder by the make, so the Exif.Canon entry below can be read
    // back only with this value in place.
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D";
    exif["Exif.Image.ImageDescription"] = "Pike at dawn";
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(12, 1);
    exif["Exif.Canon.OwnerName"] = "Ann Angler"; // decoded from the maker note
    Exiv2::XmpData &xmp = image->xmpData();
    // XMP writes a position as degrees, decimal minutes and a direction letter. 0.2712 degrees
    // times 60 is 16.272 minutes and 0.0512 times 60 is 3.072, so this is the same place as in the
    // EXIF tags.
    xmp["Xmp.exif.GPSLatitude"] = "53,16.272N";
    xmp["Xmp.exif.GPSLongitude"] = "9,3.072W";
    xmp["Xmp.photoshop.City"] = "Galway";
    xmp["Xmp.iptc.Location"] = "Lough Corrib";
    xmp["Xmp.dc.creator"] = "Ann Angler";
    Exiv2::IptcData &iptc = image->iptcData();
    iptc["Iptc.Application2.City"] = "Galway";
    iptc["Iptc.Application2.CountryName"] = "Ireland";
    iptc["Iptc.Application2.Caption"] = "Pike at dawn";
    image->writeMetadata();
    return true;
}

QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Sha256);
}

// Gives false for an empty key list, so a check that nothing matches would also pass on a file
// stripped of all its metadata. The tests for kept tags rule that out.
bool anyStartsWith(const QStringList &keys, const QStringList &prefixes)
{
    for (const QString &k : keys)
        for (const QString &p : prefixes)
            if (k.startsWith(p))
                return true;
    return false;
}

} // namespace

class TestLocationStripper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copyHasNoLocationAndKeepsTheRest();
    void namesNeverOverwrite();
    void unreadableFileLeavesNothing();
    void copiesOfASelection();
};

void TestLocationStripper::copyHasNoLocationAndKeepsTheRest()
{
    QTemporaryDir dir;
    const QString original = dir.filePath("library/IMG_1.jpg");
    QVERIFY(writeTaggedJpeg(original));
    const Keys before = keysOf(original);
    // The fixture really carries what must go.
    QVERIFY(anyStartsWith(before.exif, {"Exif.GPSInfo.", "Exif.Canon."}));
    // Exiv2 can show the maker note as one raw tag or as entries of its own group, so either form
    // is accepted here and both must be gone from the copy.
    QVERIFY(before.exif.contains("Exif.Photo.MakerNote") || anyStartsWith(before.exif, {"Exif.MakerNote."}));
    QVERIFY(before.xmp.contains("Xmp.photoshop.City"));
    QVERIFY(!locationTagsIn(original).isEmpty());
    const QByteArray originalDigest = digest(original);
    // Taken before the copy is made. The digest alone would miss a rewrite with identical bytes;
    // the modification time catches that.
    const QDateTime originalTime = QFileInfo(original).lastModified();

    QDir().mkpath(dir.filePath("out"));
    const QString copy = writeCopyWithoutLocation(original, dir.filePath("out"), "IMG_1.jpg");
    QCOMPARE(copy, dir.filePath("out/IMG_1.jpg"));

    const Keys after = keysOf(copy);
    // The maker note has to go as a whole, even the harmless owner name. On failure the remaining
    // keys are printed, which shows at once which tag survived.
    QVERIFY2(!anyStartsWith(after.exif, {"Exif.GPSInfo.", "Exif.Canon.", "Exif.MakerNote."}),
             qPrintable(after.exif.join(' ')));
    QVERIFY(!after.exif.contains("Exif.Photo.MakerNote"));
    QVERIFY(!after.exif.contains("Exif.Image.GPSTag"));
    // The GPS prefix has no closing dot, so it covers both GPSLatitude and GPSLongitude, while the
    // other two name single tags.
    QVERIFY2(!anyStartsWith(after.xmp, {"Xmp.exif.GPS", "Xmp.photoshop.City", "Xmp.iptc.Location"}),
             qPrintable(after.xmp.join(' ')));
    QVERIFY(!after.iptc.contains("Iptc.Application2.City"));
    QVERIFY(!after.iptc.contains("Iptc.Application2.CountryName"));
    QVERIFY(locationTagsIn(copy).isEmpty());
    // Everything else stays.
    for (const char *kept : {"Exif.Image.Model", "Exif.Image.ImageDescription", "Exif.Photo.DateTimeOriginal"})
        QVERIFY2(after.exif.contains(kept), kept);
    QVERIFY(after.xmp.contains("Xmp.dc.creator"));
    QVERIFY(after.iptc.contains("Iptc.Application2.Caption"));
    // The application's own reader finds the time and no position.
    const ExifResult read = blockingWait(ExifService::extractAll(copy));
    QVERIFY(!read.latitude && !read.longitude);
    QCOMPARE(read.dateTime, std::optional<DateTime>(DateTime::local(2024, 5, 18, 6, 42, 10)));
    // The original is untouched.
    QCOMPARE(digest(original), originalDigest);
    QCOMPARE(QFileInfo(original).lastModified(), originalTime);
    // The same reader still finds the position in the original, so its absence from the copy is
    // not just the reader failing to see it.
    QVERIFY(blockingWait(ExifService::extractAll(original)).latitude);
}

// The output folder starts with "a.jpg" and "a (3).jpg" taken. The first copy gets number 2, and a
// repeat of it returns that same path without adding a file. The next photo finds 2 and 3 taken by
// other content and gets 4, and the one after it gets 5.
void TestLocationStripper::namesNeverOverwrite()
{
    QTemporaryDir dir;
    const QString original = dir.filePath("a.jpg");
    QVERIFY(writeTaggedJpeg(original));
    const QString out = dir.filePath("out");
    QVERIFY(testsupport::writeFile(out + "/a.jpg", "keep"));
    QVERIFY(testsupport::writeFile(out + "/a (3).jpg", "keep too"));
    const QString other = dir.filePath("b.jpg");
    // This photo and the third share position and time and differ only in the last value. Their
    // copies must still count as different, or the third would be given the path of this one
    // instead of a new number.
    QVERIFY(testsupport::writeJpeg(other, {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 5}));
    const QString third = dir.filePath("c.jpg");
    QVERIFY(testsupport::writeJpeg(third, {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 6}));
    QCOMPARE(writeCopyWithoutLocation(original, out, "a.jpg"), out + "/a (2).jpg");
    // The same photo again: its copy is there already (an export run a second time).
    QCOMPARE(writeCopyWithoutLocation(original, out, "a.jpg"), out + "/a (2).jpg");
    QCOMPARE(writeCopyWithoutLocation(other, out, "a.jpg"), out + "/a (4).jpg");
    // A name without an extension gets its number at the very end, as in "noext (2)".
    QCOMPARE(writeCopyWithoutLocation(original, out, "noext"), out + "/noext");
    QCOMPARE(writeCopyWithoutLocation(other, out, "noext"), out + "/noext (2)");
    QCOMPARE(blockingWait(writeCopyWithoutLocationInBackground(third, out, "a.jpg")), out + "/a (5).jpg");
    // The failure arises in the background call and has to reach the caller through blockingWait
    // with its type intact.
    QVERIFY_THROWS_EXCEPTION(LocationStripError,
                             blockingWait(writeCopyWithoutLocationInBackground(dir.filePath("gone.jpg"), out, "a.jpg")));
    QCOMPARE(testsupport::readFile(out + "/a.jpg"), QByteArray("keep"));
    QCOMPARE(testsupport::readFile(out + "/a (3).jpg"), QByteArray("keep too"));
    // Five files named after "a.jpg" and two after "noext". Hidden files are counted too, so a
    // leftover temporary file would break the total.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

void TestLocationStripper::unreadableFileLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(testsupport::writeFile(dir.filePath("notes.jpg"), "not an image at all"));
    QDir().mkpath(dir.filePath("out"));
    QVERIFY_THROWS_EXCEPTION(LocationStripError, writeCopyWithoutLocation(dir.filePath("notes.jpg"), dir.filePath("out"), "notes.jpg"));
    QVERIFY_THROWS_EXCEPTION(LocationStripError, writeCopyWithoutLocation(dir.filePath("gone.jpg"), dir.filePath("out"), "gone.jpg"));
    // Neither a file that cannot be parsed nor one that does not exist may leave a partial or
    // hidden file in the output folder.
    QCOMPARE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLocationStripper::copiesOfASelection()
{
    QTemporaryDir dir;
    const QString library = dir.filePath("root/Lunkerlog");
    QVERIFY(writeTaggedJpeg(library + "/photos/2024/05/one.jpg"));
    QVERIFY(writeTaggedJpeg(library + "/photos/2024/06/two.jpg"));
    QVERIFY(testsupport::writeFile(library + "/photos/2024/06/broken.jpg", "broken"));
    // Files beside the library that a journal from elsewhere could name: never read.
    QVERIFY(writeTaggedJpeg(dir.filePath("root/private.jpg")));
    Catch first;
    // Seen from the library folder, the last path leads to a file that exists. It must therefore
    // be reported as failed, not as missing.
    first.imagePaths = {"photos/2024/05/one.jpg", "photos/2024/05/missing.jpg", "../private.jpg"};
    Catch second;
    second.imagePaths = {"photos/2024/06/two.jpg", "photos/2024/05/one.jpg", "photos/2024/06/broken.jpg",
                         dir.filePath("root/private.jpg")};
    QList<int> progress;
    // The output folder does not exist yet and has to be created by the call. The seven listed
    // paths hold six different ones, so the total is 6 and the first progress entry is 1 * 10 + 6
    // = 16.
    const PhotoCopyReport report = copyPhotosWithoutLocation(library, {{first, {}}, {second, {}}}, dir.filePath("out/new"),
                                                             [&](int done, int total, const QString &) {
                                                                 progress << done * 10 + total;
                                                                 return true;
                                                             });
    QCOMPARE(report.written, 2); // one.jpg once, although two catches show it
    QCOMPARE(report.missing, QStringList{"photos/2024/05/missing.jpg"});
    // Two written, one missing and three failed add up to the six. Failures keep the order in
    // which the paths first appear, and each starts with the path as the catch gave it, so the
    // relative and the absolute path to private.jpg are two entries.
    QCOMPARE(report.failed.size(), 3);
    QVERIFY(report.failed.at(0).startsWith("../private.jpg: "));
    QVERIFY(report.failed.at(1).startsWith("photos/2024/06/broken.jpg: "));
    QVERIFY(report.failed.at(2).startsWith(dir.filePath("root/private.jpg") + ": "));
    QCOMPARE(progress, (QList<int>{16, 26, 36, 46, 56, 66}));
    QCOMPARE(QDir(dir.filePath("out/new")).entryList(QDir::Files | QDir::Hidden), (QStringList{"one.jpg", "two.jpg"}));
}

// No window system is needed. The moc file has to be included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocationStripper)
#include "test_location_stripper.moc"

#pragma GCC diagnostic pop
