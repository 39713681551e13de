// "Import Folder" on the application's graph: the "Include sub-folders" question, its remembered
// answer, and the import offers that use that answer without asking.
#include <QtTest>

#include <QTemporaryDir>

#include "app/app_services.h"
#include "app/import_actions.h"
#include "app/prompts.h"
#include "photo_fixtures.h"
#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/sync_notifier.h"
#include "services/preference_store.h"
#include "services_graph.h"
#include "services/secure_store.h"
#include "utils/coro.h"

namespace {
// Answers the folder picker with whatever the test put in `folder`, so importFolder() runs with no
// dialog. The other calls give an empty or fixed answer.
class FolderPlatform : public PlatformServices {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString) override { co_return folder; }
    QCoro::Task<QStringList> pickFiles(QString, QStringList) override { co_return QStringList(); }
    bool openUrl(const QUrl &) override { return false; }
    QCoro::Task<std::optional<QString>> documentsFolder() override { co_return std::nullopt; }
    QString appVersion() const override { return QStringLiteral("test"); }
    // Read when pickFolder() is called, so it has to be set before importFolder(). Left unset, the
    // picker gives no folder.
    std::optional<QString> folder;
};

struct Graph : testsupport::ServicesGraph<FolderPlatform> {
    // An unset `savedSubfolderChoice` writes nothing to the preferences, which leaves the default
    // in force. That differs from a stored false.
    explicit Graph(const QString &root, std::optional<bool> savedSubfolderChoice = std::nullopt)
        : ServicesGraph(root, [savedSubfolderChoice](InMemoryPreferenceStore &preferences) {
              // Tests whether a choice was given, not its value: a false must be stored too.
              if (savedSubfolderChoice)
                  preferences.setBool(QStringLiteral("import_include_subfolders"), *savedSubfolderChoice);
          })
    {
        // With a host attached a question stays open until the test answers it. Detaching the host
        // is how a test dismisses the question.
        services->prompts().attachHost();
    }
};
} // namespace

class TestImportFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void subfolderQuestion_data();
    void subfolderQuestion();
    void folderWithoutSubfoldersIsNotAsked();
    void importOfferUsesTheRememberedChoice();
    void pickPhotosOffersPhoneFormats();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tree;
};

// Qt Test runs this before each test function and each data row, so every run gets a new directory
// and no library carries over from the row before.
void TestImportFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tree = m_dir->filePath("Camera Roll");
    QVERIFY(testsupport::writeJpeg(m_tree + "/top.jpg", {53.35, -6.26, DateTime::local(2024, 5, 1, 8), 1}));
    // Two levels down, with no photo directly in "2024": a count of 2 needs the full descent,
    // while the top folder alone gives 1.
    QVERIFY(testsupport::writeJpeg(m_tree + "/2024/06/deep.jpg", {53.35, -6.26, DateTime::local(2024, 6, 1, 8), 2}));
}

void TestImportFolder::subfolderQuestion_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("catches");   // -1: no sync ran
    QTest::addColumn<bool>("remembered");
    QTest::newRow("include") << "Include Sub-folders" << 2 << true;
    QTest::newRow("top only") << "Top Folder Only" << 1 << false;
    // No answer leaves the setting at its default, so true is expected here although nothing was
    // chosen.
    QTest::newRow("dismissed") << "" << -1 << true;
}

void TestImportFolder::subfolderQuestion()
{
    QFETCH(QString, answer);
    QFETCH(int, catches);
    QFETCH(bool, remembered);
    Graph graph(m_dir->filePath("root"));
    AppServices &app = *graph.services;
    graph.platform.folder = m_tree;

    app.imports().importFolder();
    QTRY_VERIFY(app.prompts().asking());
    QCOMPARE(app.prompts().questionTitle(), QStringLiteral("Include sub-folders"));
    QCOMPARE(app.prompts().questionText(),
             QStringLiteral("\u201CCamera Roll\u201D has sub-folders. Import the photos inside them too?"));
    QCOMPARE(app.prompts().questionActions(), QStringList({"Top Folder Only", "Include Sub-folders"}));
    QCOMPARE(app.prompts().questionKey(), QStringLiteral("import_subfolders_dialog"));
    if (answer.isEmpty())
        app.prompts().detachHost();
    else
        app.prompts().answer(answer);

    if (catches < 0) {
        // There is no event to wait for when nothing should start, so a sync begun by mistake gets
        // 200 ms to show itself.
        QTest::qWait(200);
        QCOMPARE(app.sync().state().status, SyncStatus::idle);
    } else {
        QTRY_COMPARE(app.sync().state().status, SyncStatus::done);
        QCOMPARE(app.sync().lastReport().found, catches);
        QCOMPARE(app.catches().catches().size(), catches);
    }
    QCOMPARE(app.settings().state().includeSubfolders, remembered);
    // The setting reads true both for "include" and for "dismissed". Only the store tells them
    // apart: it holds true after the answer and has no entry after a dismissal.
    QCOMPARE(graph.preferences.getBool(QStringLiteral("import_include_subfolders")),
             answer.isEmpty() ? std::nullopt : std::optional<bool>(remembered));
}

void TestImportFolder::folderWithoutSubfoldersIsNotAsked()
{
    Graph graph(m_dir->filePath("root"));
    AppServices &app = *graph.services;
    // Only a hidden folder below: nothing the import would enter.
    QVERIFY(testsupport::writeJpeg(m_dir->filePath("flat/a.jpg"), {53.35, -6.26, DateTime::local(2024, 5, 1, 8), 3}));
    // If the import entered ".cache", this photo would raise the found count from 1 to 2.
    QVERIFY(testsupport::writeJpeg(m_dir->filePath("flat/.cache/b.jpg"), {53.35, -6.26, DateTime::local(2024, 5, 2, 8), 4}));
    graph.platform.folder = m_dir->filePath("flat");
    app.imports().importFolder();
    QTRY_COMPARE(app.sync().state().status, SyncStatus::done);
    QVERIFY(!app.prompts().asking());
    QCOMPARE(app.sync().lastReport().found, 1);
}

void TestImportFolder::importOfferUsesTheRememberedChoice()
{
    Graph graph(m_dir->filePath("root"));
    AppServices &app = *graph.services;
    QVERIFY(app.settings().state().includeSubfolders); // on by default
    QVERIFY(app.imports().includeSubfolders());
    // Called directly with a path, without the picker or the question; the sync reaches done with
    // nobody answering a prompt.
    app.imports().startFolderSync(m_tree);
    QTRY_COMPARE(app.sync().state().status, SyncStatus::done);
    QCOMPARE(app.sync().lastReport().found, 2);

    // A saved "no" is loaded and followed.
    Graph off(m_dir->filePath("root2"), false);
    AppServices &second = *off.services;
    // Read with no wait, so the stored choice has to be in the settings by the time the graph is
    // constructed.
    QVERIFY(!second.settings().state().includeSubfolders);
    second.imports().startFolderSync(m_tree);
    QTRY_COMPARE(second.sync().state().status, SyncStatus::done);
    QCOMPARE(second.sync().lastReport().found, 1);
}

void TestImportFolder::pickPhotosOffersPhoneFormats()
{
    const QStringList filters = importImageNameFilters();
    QCOMPARE(filters.size(), 1);
    const QString images = filters.first();
    // Each pattern is listed in both cases because name filters can be matched case-sensitively.
    // Only the start is compared, so more formats may follow HEIF.
    QVERIFY(images.startsWith("Images (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG *.heic *.HEIC *.heif *.HEIF"));
}

QTEST_MAIN(TestImportFolder)
#include "test_import_folder.moc"
