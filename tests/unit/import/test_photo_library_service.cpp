/*
 * Runs the photo library service against real files in a temporary directory. Fixtures are written
 * under source/, the service is configured with the temporary directory or a folder in it, and its
 * copies are expected under Lunkerlog/ inside that root. The imports are asynchronous and are
 * driven to completion by blockingWait, which also lets their exceptions reach the test;
 * resolvePhoto is called directly. Captured log lines are checked along with the files, so where a
 * capture starts relative to configure() matters.
 */
#include <QtTest>

#include "media/source_file.h"
#include "services/photo_library_service.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <filesystem>

class TestPhotoLibraryService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void catchPhotoLayout_data();
    void catchPhotoLayout();
    void pendingPhoto();
    void existingCopyIsReplaced();
    void missingSourcePropagates();
    void notConfigured();
    void resolve();
    void resolveRefusesPathsOutsideTheLibrary_data();
    void resolveRefusesPathsOutsideTheLibrary();
    void reconfigureUsesNewRoot();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString source(const QString &name, const QByteArray &content = "photo bytes")
    {
        const QString path = m_dir->filePath("source/" + name);
        // qFatal stops the whole run. QFAIL cannot be used here, because it expands to a plain
        // return and this function returns a QString.
        if (!testsupport::writeFile(path, content))
            qFatal("cannot write fixture");
        return path;
    }
};

void TestPhotoLibraryService::init()
{
    // QtTest calls init() before each test function and each data row. Assigning a new directory
    // destroys the previous one with its contents, so no row sees files left by another.
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestPhotoLibraryService::catchPhotoLayout_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("relative");
    const QString id = QStringLiteral("0b6f1c2e-8f43-4a8e-9d3c-5a1b2c3d4e5f");
    // The target name is the id plus the source's extension in lower case, and the month folder is
    // padded to two digits. The rest of the source name is dropped.
    QTest::newRow("upper-case extension") << "IMG_0042.JPG" << QDate(2024, 5, 3) << "photos/2024/05/" + id + ".jpg";
    QTest::newRow("november") << "a.jpeg" << QDate(2023, 11, 30) << "photos/2023/11/" + id + ".jpeg";
    QTest::newRow("january") << "b.heic" << QDate(2025, 1, 1) << "photos/2025/01/" + id + ".heic";
    QTest::newRow("no extension") << "RAW0001" << QDate(2024, 5, 3) << "photos/2024/05/" + id;
    // A leading dot does not start an extension, so .hidden is stored without one. With several
    // dots only the part after the last one counts, as the next row shows.
    QTest::newRow("dot file") << ".hidden" << QDate(2024, 5, 3) << "photos/2024/05/" + id;
    QTest::newRow("several dots") << "trip.day1.Png" << QDate(2024, 5, 3) << "photos/2024/05/" + id + ".png";
}

void TestPhotoLibraryService::catchPhotoLayout()
{
    QFETCH(QString, fileName);
    QFETCH(QDate, date);
    QFETCH(QString, relative);
    PhotoLibraryService library;
    library.configure(m_dir->path());
    const QString from = source(fileName);

    // Started after configure(), which logs a line of its own that would break the exact
    // comparison below.
    LogCapture log;
    // Half past eleven at night shows that folders follow the local date. For 30 November in a
    // zone five hours behind UTC, the UTC time is already 1 December, which would give 2023/12.
    const DateTime when = DateTime::local(date.year(), date.month(), date.day(), 23, 30);
    const QString result = blockingWait(library.importPhoto(from, when, "0b6f1c2e-8f43-4a8e-9d3c-5a1b2c3d4e5f"));
    QCOMPARE(result, relative);
    QCOMPARE(testsupport::readFile(m_dir->path() + "/Lunkerlog/" + relative), QByteArray("photo bytes"));
    QVERIFY(QFile::exists(from)); // the source is copied, never moved
    QCOMPARE(log.lines(), QStringList{"info PhotoLibrary: Imported photo: " + relative});
}

void TestPhotoLibraryService::pendingPhoto()
{
    PhotoLibraryService library;
    library.configure(m_dir->path());
    LogCapture log;
    // A pending photo has no date yet, so it goes to one fixed folder and only the id tells files
    // apart.
    const QString result = blockingWait(library.importPendingPhoto(source("beach.PNG"), "id-1"));
    QCOMPARE(result, QStringLiteral("photos/pending/id-1.png"));
    QVERIFY(QFile::exists(m_dir->path() + "/Lunkerlog/photos/pending/id-1.png"));
    QCOMPARE(log.lines(), QStringList{"info PhotoLibrary: Imported pending photo: photos/pending/id-1.png"});
}

void TestPhotoLibraryService::existingCopyIsReplaced()
{
    PhotoLibraryService library;
    library.configure(m_dir->path());
    // Both sources end in .jpg and share an id, so both map to pending/same.jpg. The second import
    // must overwrite the first, not fail or keep the old bytes.
    blockingWait(library.importPendingPhoto(source("one.jpg", "first"), "same"));
    blockingWait(library.importPendingPhoto(source("two.jpg", "second"), "same"));
    QCOMPARE(testsupport::readFile(m_dir->path() + "/Lunkerlog/photos/pending/same.jpg"), QByteArray("second"));
}

void TestPhotoLibraryService::missingSourcePropagates()
{
    PhotoLibraryService library;
    library.configure(m_dir->path());
    LogCapture log;
    QVERIFY_THROWS_EXCEPTION(media::SourceFileError,
                             blockingWait(library.importPhoto(m_dir->filePath("nope.jpg"),
                                                              DateTime::local(2024, 5, 3), "x")));
    // The success message may only be logged once the copy has worked.
    QVERIFY(log.messages(LogLevel::Info, "PhotoLibrary").isEmpty());
}

void TestPhotoLibraryService::notConfigured()
{
    PhotoLibraryService library;
    const QString from = source("a.jpg");
    const QString message = QStringLiteral(
        "PhotoLibraryService not configured. Call configure() first (happens automatically when SettingsNotifier "
        "loads the library path).");
    // The QtTest macros return from the lambda only, so after a failure the remaining calls still
    // run. An exception of another type is not caught here and leaves the test function.
    const auto expectMessage = [&](auto &&call) {
        try {
            call();
            QFAIL("no error raised");
        } catch (const PhotoLibraryNotConfigured &e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    };
    expectMessage([&] { blockingWait(library.importPhoto(from, DateTime::local(2024, 5, 3), "x")); });
    expectMessage([&] { blockingWait(library.importPendingPhoto(from, "x")); });
    // No blockingWait here: resolving is synchronous and throws straight from the call.
    expectMessage([&] { library.resolvePhoto("photos/pending/x.jpg"); });
    QVERIFY(!QDir(m_dir->path() + "/Lunkerlog").exists());
}

void TestPhotoLibraryService::resolve()
{
    PhotoLibraryService library;
    library.configure(m_dir->path());
    const QString relative = blockingWait(library.importPhoto(source("a.jpg"), DateTime::local(2024, 5, 3), "kept"));

    LogCapture log;
    QCOMPARE(library.resolvePhoto(relative), m_dir->path() + "/Lunkerlog/" + relative);
    QVERIFY(log.lines().isEmpty());

    // With the copy gone, resolving still returns the same path and only adds a warning. Callers
    // therefore cannot take a returned path as proof that the file exists.
    QVERIFY(QFile::remove(m_dir->path() + "/Lunkerlog/" + relative));
    QCOMPARE(library.resolvePhoto(relative), m_dir->path() + "/Lunkerlog/" + relative);
    QCOMPARE(log.lines(), QStringList{"warning PhotoLibrary: Resolved file does not exist: " + relative});
}

void TestPhotoLibraryService::resolveRefusesPathsOutsideTheLibrary_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("ordinary") << "photos/2024/05/a.jpg" << true;
    // Dot segments are accepted while the path stays inside the library, and they come back
    // unchanged: the expected result is the root plus this exact text.
    QTest::newRow("dot segments inside") << "photos/./2024/../2024/a.jpg" << true;
    // Two dots count as a step upwards only when they form a whole segment, not inside a name.
    QTest::newRow("name with two dots") << "photos/a..b.jpg" << true;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("drive letter") << "C:/Windows/win.ini" << false;
    QTest::newRow("backslash root") << "\\\\server\\share\\a.jpg" << false;
    QTest::newRow("climbs out") << "../../secret.jpg" << false;
    // Depth is what matters, not the first segment: photos goes down one level, the first ..
    // returns to the root and the second leaves it.
    QTest::newRow("climbs out later") << "photos/../../outside.jpg" << false;
    // Backslashes must count as separators on every platform, even where the file system allows
    // them in names. The same goes for the drive letter and backslash root rows.
    QTest::newRow("climbs out with backslashes") << "photos\\..\\..\\outside.jpg" << false;
}

void TestPhotoLibraryService::resolveRefusesPathsOutsideTheLibrary()
{
    QFETCH(QString, relative);
    QFETCH(bool, allowed);
    PhotoLibraryService library;
    library.configure(m_dir->path());
    LogCapture log;
    if (allowed)
        QCOMPARE(library.resolvePhoto(relative), m_dir->path() + "/Lunkerlog/" + relative);
    else
        QVERIFY_THROWS_EXCEPTION(UnsafeLibraryPath, library.resolvePhoto(relative));
}

void TestPhotoLibraryService::reconfigureUsesNewRoot()
{
    PhotoLibraryService library;
    LogCapture log;
    library.configure(m_dir->filePath("first"));
    const QString first = blockingWait(library.importPendingPhoto(source("a.jpg"), "one"));
    // A second configure() redirects later imports only. The first photo stays under the old root
    // and is not copied across, so its relative path has no file under the new one.
    library.configure(m_dir->filePath("second"));
    const QString second = blockingWait(library.importPendingPhoto(source("a.jpg"), "two"));
    QVERIFY(QFile::exists(m_dir->filePath("first/Lunkerlog/") + first));
    QVERIFY(QFile::exists(m_dir->filePath("second/Lunkerlog/") + second));
    QVERIFY(!QFile::exists(m_dir->filePath("second/Lunkerlog/") + first));
    QCOMPARE(log.messages(LogLevel::Info, "PhotoLibrary").first(),
             "Configured with path: " + m_dir->filePath("first"));
}

QTEST_GUILESS_MAIN(TestPhotoLibraryService)
#include "test_photo_library_service.moc"
