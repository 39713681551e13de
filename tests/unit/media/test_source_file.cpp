// Photos as they are on disk: names that are not UTF-8, pipes where a photo was, read-only
// originals, a full disk, and large files whose metadata alone is read.
#include <QtTest>

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include "media/photo_files.h"
#include "media/source_file.h"
#include "photo_fixtures.h"
#include "services/exif_service.h"
#include "test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A path holding the Latin-1 byte of "é", which is not valid UTF-8.
QByteArray latin1Name(const QString &folder)
{
    return QFile::encodeName(folder) + QByteArray("/latin1-caf\xe9.jpg");
}

// Bytes read by this process so far (read(2) and the like; mapped pages are not counted).
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    }
    return -1;
}
} // namespace

class TestSourceFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesThatAreNotUtf8();
    void pipesAreRefusedAtOnce();
    void copiesHaveTheLibrarysMode();
    void fullDiskIsToldAsSuch();
    void exifReadsOnlyTheMetadata();
};

void TestSourceFile::namesThatAreNotUtf8()
{
    QTemporaryDir dir;
    const QByteArray raw = latin1Name(dir.path());
    QVERIFY(testsupport::writeJpeg(dir.filePath("tmp.jpg"), {53.35, -6.26, std::nullopt, 1}));
    QCOMPARE(::rename(QFile::encodeName(dir.filePath("tmp.jpg")).constData(), raw.constData()), 0);
    QVERIFY(testsupport::writeJpeg(dir.filePath("plain-café.jpg"), {std::nullopt, std::nullopt, std::nullopt, 2}));

    QStringList listed = media::listPhotoFiles(dir.path(), false);
    listed.sort();
    QCOMPARE(listed.size(), 2);
    const QString odd = listed.at(0);
    QCOMPARE(media::encodePath(odd), raw);
    QCOMPARE(media::displayName(media::baseName(odd)), QStringLiteral("latin1-café.jpg"));
    QCOMPARE(listed.at(1), dir.filePath("plain-café.jpg")); // valid UTF-8 names are as they were
    QCOMPARE(media::encodePath(listed.at(1)), QFile::encodeName(dir.filePath("plain-café.jpg")));

    // It is read, measured and copied like any other photo.
    const ExifResult exif = ExifService::extract(odd);
    QVERIFY(exif.hasPosition());
    QVERIFY(media::regularFileSize(odd) > 0);
    media::copyFile(odd, dir.filePath("copy.jpg"));
    QCOMPARE(testsupport::readFile(dir.filePath("copy.jpg")).size(), media::regularFileSize(odd));
}

void TestSourceFile::pipesAreRefusedAtOnce()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("IMG_1.jpg");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // Read on a worker: before the fix the open waited for a writer that never comes.
    QFuture<ExifService::Extraction> reading = QtConcurrent::run(&ExifService::read, fifo);
    const bool finished = QTest::qWaitFor([&] { return reading.isFinished(); }, 5000);
    if (!finished) {
        // Let the stuck reader go so the test can end.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        reading.waitForFinished();
        ::close(writer);
        QFAIL("reading a pipe blocked");
    }
    QVERIFY(reading.result().failure);
    QVERIFY_THROWS_EXCEPTION(media::SourceFileError, std::rethrow_exception(reading.result().failure));
    try {
        media::copyFile(fifo, dir.filePath("copy.jpg"));
        QFAIL("a pipe was copied");
    } catch (const media::SourceFileError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Cannot read " + fifo + ": not a regular file");
    }
    QVERIFY(!QFileInfo::exists(dir.filePath("copy.jpg")));
    QVERIFY(!QFileInfo::exists(dir.filePath("copy.jpg.part")));
    QCOMPARE(media::listPhotoFiles(dir.path(), false), QStringList());
}

void TestSourceFile::copiesHaveTheLibrarysMode()
{
    QTemporaryDir dir;
    const QString original = dir.filePath("original.jpg");
    QVERIFY(testsupport::writeJpeg(original, {std::nullopt, std::nullopt, std::nullopt, 3}));
    QVERIFY(QFile::setPermissions(original, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther)); // 0444
    const QString copy = dir.filePath("copy.jpg");
    media::copyFile(original, copy);
    QCOMPARE(testsupport::readFile(copy), testsupport::readFile(original));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(copy).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & (S_IRUSR | S_IWUSR)), int(S_IRUSR | S_IWUSR));
    // A second copy over the first (a re-run) replaces it.
    media::copyFile(original, copy);
    media::writeNewFile("x", dir.filePath("new.txt"));
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("new.txt")).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & (S_IRUSR | S_IWUSR)), int(S_IRUSR | S_IWUSR));
}

void TestSourceFile::fullDiskIsToldAsSuch()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    QTemporaryDir dir;
    const QString original = dir.filePath("original.jpg");
    QVERIFY(testsupport::writeJpeg(original, {std::nullopt, std::nullopt, std::nullopt, 3}));
    // The partial copy lands on a device that is always full.
    const QString target = dir.filePath("copy.jpg");
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), target + ".part"));
    try {
        media::copyFile(original, target);
        QFAIL("the copy did not fail");
    } catch (const media::SourceFileError &e) {
        QFAIL(e.what());
    } catch (const FileSystemError &e) {
        const QString message = QString::fromUtf8(e.what());
        QVERIFY2(message.startsWith("Cannot write " + target + ": Not enough space on "), qPrintable(message));
    }
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo(target + ".part").isSymLink());
    try {
        media::copyFile(dir.filePath("missing.jpg"), target);
        QFAIL("a missing file was copied");
    } catch (const media::SourceFileError &e) {
        QCOMPARE(QString::fromUtf8(e.what()), "Cannot read " + dir.filePath("missing.jpg") + ": No such file or directory");
    }
}

void TestSourceFile::exifReadsOnlyTheMetadata()
{
    if (bytesRead() < 0)
        QSKIP("no /proc/self/io");
    QTemporaryDir dir;
    const QString path = dir.filePath("large.jpg");
    QVERIFY(testsupport::writeJpeg(path, {53.35, -6.26, DateTime::local(2024, 5, 18, 7), 4}));
    // 256 MiB after the image (a sparse file: no disk space used).
    constexpr qint64 kLarge = qint64(256) << 20;
    QVERIFY(::truncate(QFile::encodeName(path).constData(), kLarge) == 0);

    const qint64 before = bytesRead();
    const ExifResult exif = ExifService::extract(path);
    const qint64 read = bytesRead() - before;
    QVERIFY(exif.hasPosition());
    QVERIFY2(read < (qint64(1) << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

QTEST_GUILESS_MAIN(TestSourceFile)
#include "test_source_file.moc"
