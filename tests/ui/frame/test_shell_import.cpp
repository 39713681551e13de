// The shell's imports end to end: the import menu, the folder sync with its progress view, the
// manual photo import with its dialog and snackbars, and the first-run catalogue prompt check.
#include <QtTest>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtQml/qqmlextensionplugin.h>

#include <string_view>

#include "app_fixture.h"
#include "app_shell_state.h"
#include "auth_screen_state.h"
#include "photo_fixtures.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/first_run_catalog_prompt.h"
#include "venues/services/venue_storage_service.h"

// Runs the shell in a real window built by AppFixture and checks the outcome in up to three
// places: what the window shows, what the notifiers hold and what the database returns. Tests that
// import something queue the chooser's answers first, then start the shell and pick an entry
// through chooseImport(), because the chooser takes its answer from that queue. After the click,
// the folder tests follow SyncNotifier to its end state, while the photo tests answer the prompt
// and wait for the snackbar. Work goes on asynchronously, so a test waits for a positive sign
// before it asserts that something is absent.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;
using testsupport::CannedReply;
using testsupport::PhotoFixture;

namespace {
// Weather body handed out by the fixture's server. importFolderRunsTheSync() reads the high
// temperature of 18.5 back from the stored trip, so that number has to change in both places.
const QByteArray kWeather = R"({"temperatureHighCelsius":18.5,"temperatureLowCelsius":9.0,"weatherCode":3,)"
                            R"("windSpeedKmh":12.0,"windDirectionDegrees":250,"pressureHpa":1012,)"
                            R"("humidityPercent":80,"precipitationMm":0.4})";

// A service that accepts connections and never answers, until released.
class SilentServer : public QObject {
public:
    // Port 0 lets the system choose a free port, so baseUrl() is meaningful only once this has
    // returned true.
    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may find several sockets waiting, so the loop drains the
            // queue until it gets null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // A connection reported after release() is aborted at once; parked, it would leave
                // its client waiting with nothing left to drop it.
                if (m_released)
                    socket->abort();
                else
                    m_sockets << socket;
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int connections() const { return int(m_sockets.size()); }
    // Drops every connection and refuses new ones: the requests waiting fail (a client that
    // retries once on a dropped connection is refused too).
    void release()
    {
        // Set before the close and the aborts, so that a connection handled from here on is
        // dropped rather than parked.
        m_released = true;
        m_server.close();
        for (QTcpSocket *socket : std::as_const(m_sockets))
            if (socket)
                socket->abort();
    }

private:
    QTcpServer m_server;
    // The sockets are children of m_server, which deletes them; this list only watches them. A
    // QPointer turns null when its socket is gone, hence the check in release().
    QList<QPointer<QTcpSocket>> m_sockets;
    bool m_released = false;
};

// Three photos of one catch (one spot, one minute) and one without a position.
QStringList writeCatchFolder(const QString &folder)
{
    const double lat = 52.95, lng = -8.33;
    // The three positioned shots lie 20 seconds apart within 06:42, which is why the tests expect
    // them as one catch. The fourth is taken at 07:00 and has neither latitude nor longitude.
    const QList<QPair<QString, PhotoFixture>> photos = {
        {"20240518_064210.jpg", {lat, lng, DateTime::local(2024, 5, 18, 6, 42, 10), 1}},
        {"IMG_2.jpg", {lat, lng, DateTime::local(2024, 5, 18, 6, 42, 30), 2}},
        {"IMG_3.jpg", {lat, lng, DateTime::local(2024, 5, 18, 6, 42, 50), 3}},
        {"no_gps.jpg", {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 7, 0, 0), 4}},
    };
    QStringList paths;
    for (const auto &[name, photo] : photos) {
        const QString path = QDir(folder).filePath(name);
        // An empty list makes the caller's check for four paths fail during setup instead of much
        // later in the import.
        if (!testsupport::writeJpeg(path, photo))
            return {};
        paths << path;
    }
    return paths;
}

// Gives null while the shell's controller does not exist yet; startShell() and the first-run test
// use that as their waiting condition.
AppShellState *shellState(AppFixture &app)
{
    return app.controller<AppShellState>(QStringLiteral("appShell"));
}

// Asks the prompt service, not the window: it can be true while the dialog is still opening, so
// the tests let the window settle before they click a button in it.
bool asking(AppFixture &app)
{
    return app.services().prompts().asking();
}

// Opens the import menu through whichever import button the layout shows and picks `entry`.
bool chooseImport(AppFixture &app, const QString &entry)
{
    // A narrow window (400 wide in these tests) shows import_fab, a wide one (1280) the rail's
    // button. A missing or hidden import_fab therefore means the rail.
    QQuickItem *fab = app.findItem("import_fab");
    const QString button = fab && fab->isVisible() ? QStringLiteral("import_fab") : QStringLiteral("import_fab_rail");
    if (!app.click(button))
        return false;
    // The menu has to finish opening before its entry can take the click.
    app.settle(400);
    return app.click(entry);
}

// On screen: a Loader's discarded items linger, hidden and without a window, until deleted.
bool shown(AppFixture &app, const QString &name)
{
    // An unknown name gives false as well, so a negated check also holds for an item that was
    // never created. Pair it with a positive check where that difference matters.
    QQuickItem *item = app.findItem(name);
    return item && item->isVisible() && item->window();
}

// Hidden or missing items give an empty string, so comparing with a non-empty text checks
// visibility and wording together.
QString visibleText(AppFixture &app, const QString &name)
{
    return shown(app, name) ? app.findItem(name)->property("text").toString() : QString();
}

bool startShell(AppFixture &app)
{
    if (!app.start())
        return false;
    // The gate can name its page before the controller can be found, so both are awaited, for at
    // most five seconds. Callers print the fixture's errors when this gives false.
    return QTest::qWaitFor([&app] { return app.gatePage() == QStringLiteral("shell") && shellState(app); }, 5000);
}
} // namespace

// There is no shared setup: each test builds its own AppFixture, so libraries, queued answers and
// servers do not carry over from one test to the next.
class TestShellImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void holdersLoadTheSavedLibrary();
    void importFolderRunsTheSync();
    void progressViewWhileSyncing();
    void failedSyncShowsWhyItStopped();
    void cancelKeepsWhatWasStored();
    void promptsAnswerEmptyWhenTheWindowGoes();
    void pickPhotos_data();
    void pickPhotos();
    void pickCancelledDoesNothing();
    void pickLocationMakesACatch();
    void firstRunPromptCheck_data();
    void firstRunPromptCheck();
};

void TestShellImport::holdersLoadTheSavedLibrary()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    {
        // A separate DatabaseService writes the catch before the application starts. The scope
        // ends it first, so the shell has to load the record from the saved library and cannot
        // have it in memory already.
        DatabaseService db;
        blockingWait(db.configure(app.rootPath()));
        Catch c;
        c.title = "Pike";
        c.latitude = 53.0;
        c.longitude = -8.0;
        c.date = DateTime::local(2024, 6, 1, 10, 0);
        blockingWait(db.saveCatch(c));
    }
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    // startShell() does not wait for the library to load, so the holder's list is polled.
    QTRY_COMPARE(app.services().catches().catches().size(), 1);
    QCOMPARE(app.services().catches().catches().first().title, QStringLiteral("Pike"));
    // Both import buttons work once a library is open.
    app.resize(400, 800);
    QVERIFY(app.findItem("import_fab")->isEnabled());
    app.resize(1280, 800);
    QVERIFY(app.findItem("import_fab_rail")->isEnabled());
}

void TestShellImport::importFolderRunsTheSync()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    // Any path but the weather's gets a 404, so other requests made while the sync runs cannot
    // pass for weather.
    app.server.setHandler([](const testsupport::RecordedRequest &request) {
        return request.path == "/api/weather" ? CannedReply{200, kWeather} : CannedReply{404, "{}"};
    });
    QTemporaryDir folder;
    QCOMPARE(writeCatchFolder(folder.path()).size(), 4);
    app.platform.folderAnswers << folder.path();
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);

    // What the shell shows at every change of the sync state.
    QStringList seen;
    // Context object of the connection below. Declared after `seen`, it is destroyed before it,
    // which cuts the connection while the lambda's references are still valid.
    QObject watcher;
    SyncNotifier &sync = app.services().sync();
    // Looks at the window inside the signal instead of polling, so a state that lasts only a
    // moment is recorded too.
    connect(&sync, &SyncNotifier::stateChanged, &watcher, [&] {
        // The end of the sync must already show the content; a progress view still on screen here
        // would put a different entry in the list.
        if (!sync.isSyncing()) {
            seen << (shown(app, "syncLoadingView") ? "progress view after the end" : "content");
            return;
        }
        QString line = visibleText(app, "sync_loading_title");
        line += shown(app, "sync_progress_indeterminate") ? QStringLiteral(" | indeterminate")
                                                         : " | " + visibleText(app, "sync_progress_text");
        // Adds a suffix only if the Home destination is still on screen, which makes the
        // comparison with the expected lines fail.
        if (shown(app, "destination_Home"))
            line += " | destinations still there";
        seen << line;
    });

    // Captured from here on, so messages logged during startup stay out of the checks.
    LogCapture log;
    QVERIFY(chooseImport(app, "import_folder"));
    // Waits for `done` rather than for isSyncing() to be false, since the latter also holds before
    // the sync has begun.
    QTRY_VERIFY(app.services().sync().state().status == SyncStatus::done);
    QCOMPARE(app.platform.chooserTitles, QStringList({QString()})); // the folder chooser, without a title
    // The whole sequence is compared, so an additional, missing or swapped state change fails as
    // well: one indeterminate step, the counts from 0 to 4, then the content.
    QCOMPARE(seen, QStringList({"Loading catches... | indeterminate", "Loading catches... | 0 of 4 images",
                                "Loading catches... | 1 of 4 images", "Loading catches... | 2 of 4 images",
                                "Loading catches... | 3 of 4 images", "Loading catches... | 4 of 4 images",
                                "content"}));
    QTRY_VERIFY(shown(app, "destination_Home")); // made afresh

    // The holders got the records, and the trip its weather.
    const QList<Catch> catches = app.services().catches().catches();
    // Of four photos, the three with a position make one catch titled by their shared minute,
    // 06:42, and the one without a position becomes the pending photo.
    QCOMPARE(catches.size(), 1);
    QCOMPARE(catches.first().title, QStringLiteral("Catch 2024-05-18 06:42"));
    QCOMPARE(catches.first().imagePaths.size(), 3);
    QCOMPARE(app.services().pendingPhotos().photos().size(), 1);
    QCOMPARE(app.services().trips().trips().size(), 1);
    QCOMPARE(app.services().trips().trips().first().temperatureHighCelsius, std::optional<double>(18.5));
    // Reads the database itself, since the holder's list alone would not prove that the catch was
    // stored.
    QCOMPARE(blockingWait(app.services().database().getAllCatches()).size(), 1);
    QCOMPARE(log.messages(LogLevel::Info, "SyncProvider").first(), "Sync started: " + folder.path());
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Imported 1 catch, 1 pending photo, 1 trip"));
}

void TestShellImport::progressViewWhileSyncing()
{
    // The weather never answers, so the sync stays in its trip and weather phase.
    SilentServer silent;
    QVERIFY(silent.start());
    AppFixture app({.savedRoot = true, .signedIn = true, .serviceBaseUrl = silent.baseUrl()});
    QTemporaryDir first, second;
    // Both folders hold the same four photos. The second one answers the second chooser, and
    // nothing from it may reach the library.
    QCOMPARE(writeCatchFolder(first.path()).size(), 4);
    QCOMPARE(writeCatchFolder(second.path()).size(), 4);
    app.platform.folderAnswers << first.path() << second.path();
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(1280, 800);
    LogCapture log;

    QVERIFY(chooseImport(app, "import_folder"));
    // The hidden map asks the same server for tiles, so a connection alone does not say the sync
    // has reached its weather requests: its progress does.
    SyncNotifier &sync = app.services().sync();
    QTRY_VERIFY(sync.isSyncing());
    QCOMPARE(visibleText(app, "sync_loading_title"), QStringLiteral("Loading catches..."));
    // With the weather unanswered the count stands still at 3 of 4, which gives a steady state to
    // examine; the bar's value is then 3 / 4 = 0.75.
    QTRY_COMPARE(visibleText(app, "sync_progress_text"), QStringLiteral("3 of 4 images"));
    QCOMPARE(app.findItem("sync_progress_bar")->property("value").toDouble(), 0.75);
    QVERIFY(!shown(app, "destination_Home"));

    // The rail and the import button stay usable; a second folder import is asked for and dropped.
    QVERIFY(app.click("nav_map"));
    QCOMPARE(app.services().navigation().index(), 2);
    QVERIFY(chooseImport(app, "import_folder"));
    // The second title proves that the folder was asked for again. The short settle leaves time
    // for a second sync to log its start, and the log must still name the first folder alone.
    QTRY_COMPARE(app.platform.chooserTitles.size(), 2);
    app.settle(100);
    QCOMPARE(log.messages(LogLevel::Info, "SyncProvider").filter("Sync started: "),
             QStringList({"Sync started: " + first.path()}));

    // The pictures have to be taken before the server is released, while the progress view is held
    // on screen.
    for (bool dark : {false, true}) {
        app.setDark(dark);
        for (QSize size : {QSize(400, 800), QSize(1280, 800)}) {
            app.resize(size.width(), size.height());
            QVERIFY(!app.screenshot(QStringLiteral("frame_shell_sync_progress_%1_%2x%3")
                                        .arg(dark ? "dark" : "light")
                                        .arg(size.width())
                                        .arg(size.height()))
                         .isEmpty());
        }
    }

    silent.release(); // no weather: the sync ends all the same
    QTRY_VERIFY(!sync.isSyncing());
    // The Map destination is expected, not Home: the tab picked during the sync is the one that
    // comes up when the content is made again.
    QTRY_VERIFY(shown(app, "destination_Map"));
    QVERIFY(!shown(app, "syncLoadingView"));
    QCOMPARE(app.services().catches().catches().size(), 1); // from the first folder only
}

void TestShellImport::failedSyncShowsWhyItStopped()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QTemporaryDir folder;
    QCOMPARE(writeCatchFolder(folder.path()).size(), 4);
    app.platform.folderAnswers << folder.path();
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    // A file where the pending photos' folder belongs: the photo without a position cannot be copied.
    QFile blocker(QDir(app.services().database().libraryPath()).filePath("photos/pending"));
    // Makes the parent folder `photos` only; `pending` itself must become a plain file, because a
    // directory of that name cannot be created beside it.
    QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(chooseImport(app, "import_folder"));
    // A sync that failed ends as `done` too; the error text is what tells it from a successful
    // one.
    QTRY_VERIFY(app.services().sync().state().status == SyncStatus::done);
    QVERIFY(!app.services().sync().errorText().isEmpty());
    // The expected message is built from the notifier's own error text, so the test does not
    // depend on how the system words a file error.
    QTRY_COMPARE(snackbarText(app), "Import stopped: " + app.services().sync().errorText());
    QVERIFY(shown(app, "destination_Home"));
}

void TestShellImport::cancelKeepsWhatWasStored()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QTemporaryDir folder;
    // Three photos without a position, taken at 07:01, 07:02 and 07:03. Stopping after the first
    // leaves two that must not be stored.
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(testsupport::writeJpeg(QDir(folder.path()).filePath(QStringLiteral("no_gps_%1.jpg").arg(i)),
                                       {std::nullopt, std::nullopt, DateTime::local(2024, 5, 18, 7, i, 0), i}));
    }
    app.platform.folderAnswers << folder.path();
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);

    // "Cancel" on the progress view as soon as the first photo is stored. The holder's list is
    // current at once, while its `changed()` waits for the batch's commit: watch the progress.
    bool clicked = false;
    QObject watcher;
    PendingPhotoNotifier &pending = app.services().pendingPhotos();
    connect(&app.services().sync(), &SyncNotifier::stateChanged, &watcher, [&] {
        if (!clicked && app.services().sync().isSyncing() && pending.photos().size() == 1)
            clicked = app.click("sync_cancel");
    });
    QVERIFY(chooseImport(app, "import_folder"));
    // Cancelling also ends in `done`; the report's `cancelled` flag makes the difference.
    QTRY_VERIFY(app.services().sync().state().status == SyncStatus::done);
    QVERIFY(clicked);
    QVERIFY(app.services().sync().lastReport().cancelled);
    // The message counts catches, so it says 0 although one pending photo was stored.
    QTRY_COMPARE(snackbarText(app), QStringLiteral("Import cancelled: 0 catches stored"));
    // What was stored stays stored.
    QCOMPARE(pending.photos().size(), 1);
    QCOMPARE(blockingWait(app.services().database().getAllPendingPhotos()).size(), 1);
    QTRY_VERIFY(shown(app, "destination_Home"));
}

void TestShellImport::promptsAnswerEmptyWhenTheWindowGoes()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    // Being optional, it keeps "not answered yet" apart from "answered with an empty string",
    // which is the result expected below.
    std::optional<QString> answer;
    // Takes its pointers as parameters because a coroutine copies those into its frame, whereas
    // captures would stay behind in the lambda object.
    auto ask = [](Prompts *prompts, std::optional<QString> *out) -> QCoro::Task<void> {
        QCoro::Task<QString> asking = prompts->ask(QStringLiteral("Keep it?"), QStringLiteral("A question"),
                                                   QStringList{"No", "Yes"});
        *out = co_await asking;
    };
    QObject owner;
    QCoro::connect(ask(&app.services().prompts(), &answer), &owner, [] {});
    QObject *dialog = app.window()->findChild<QObject *>("prompt_dialog");
    QVERIFY(dialog);
    // The window is closed only after the dialog is fully open, so the question is really pending
    // at that moment.
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(visibleText(app, "dialog_title"), QStringLiteral("Keep it?"));
    app.closeWindow();
    // Closing the window has to resume the waiting coroutine with an empty answer; otherwise
    // `answer` would stay unset and this would time out.
    QTRY_COMPARE(answer, std::optional<QString>(QString()));
    QVERIFY(!app.services().prompts().asking());
}

void TestShellImport::pickPhotos_data()
{
    QTest::addColumn<QStringList>("photos"); // names from the catch folder
    QTest::addColumn<QString>("answer");     // the dialog button, or "" to dismiss it
    QTest::addColumn<QString>("dialogText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("catches");
    QTest::addColumn<int>("pending");

    const QString one = QStringLiteral("1 photo has no GPS data.\n\nPick a location for them, or save as pending?");
    // IMG_2.jpg has a position and becomes the catch without a question; the dialog counts
    // no_gps.jpg alone.
    QTest::newRow("save as pending") << QStringList{"IMG_2.jpg", "no_gps.jpg"} << "import_save_pending" << one
                                     << "1 catch saved, 1 pending" << 1 << 1;
    // The location picker opens and is closed without a position.
    QTest::newRow("pick location, picker closed") << QStringList{"no_gps.jpg"} << "import_pick_location" << one
                                   << "1 photo saved as pending (no GPS)" << 0 << 1;
    // Dismissing the dialog and leaving the picker end alike: the photo is kept as pending, not
    // lost.
    QTest::newRow("dismissed") << QStringList{"no_gps.jpg"} << "" << one << "1 photo saved as pending (no GPS)"
                               << 0 << 1;
}

void TestShellImport::pickPhotos()
{
    QFETCH(QStringList, photos);
    QFETCH(QString, answer);
    QFETCH(QString, dialogText);
    QFETCH(QString, message);
    QFETCH(int, catches);
    QFETCH(int, pending);

    AppFixture app({.savedRoot = true, .signedIn = true});
    app.server.reply(CannedReply{200, kWeather});
    QTemporaryDir folder;
    QCOMPARE(writeCatchFolder(folder.path()).size(), 4);
    QStringList picked;
    for (const QString &name : photos)
        picked << QDir(folder.path()).filePath(name);
    // One queued answer is the complete list of paths picked in one chooser.
    app.platform.fileAnswers << picked;
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);

    QVERIFY(chooseImport(app, "import_pick_photos"));
    QTRY_VERIFY(asking(app));
    app.settle(300);
    QCOMPARE(visibleText(app, "dialog_title"), QStringLiteral("Photos without GPS"));
    QCOMPARE(visibleText(app, "dialog_text"), dialogText);
    // The dialog's text is the same in the three rows, so one picture is enough.
    if (QTest::currentDataTag() == QByteArray("save as pending"))
        app.screenshot("frame_shell_no_gps_dialog_light_400x800");
    if (answer.isEmpty())
        QTest::mouseClick(app.window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); // outside the dialog
    else
        QVERIFY(app.click(answer));
    if (answer == QLatin1String("import_pick_location")) {
        QTRY_VERIFY(shown(app, "location_picker_page"));
        // The page stack is busy while its transition runs; the back button is clicked once the
        // page has come to rest.
        QTRY_VERIFY(!app.findItem("pageStack")->property("busy").toBool());
        QVERIFY(app.click("page_back"));
    }
    QTRY_COMPARE(snackbarText(app), message);
    QVERIFY(!asking(app));
    QCOMPARE(app.services().catches().catches().size(), catches);
    QCOMPARE(app.services().pendingPhotos().photos().size(), pending);
    QCOMPARE(blockingWait(app.services().database().getAllPendingPhotos()).size(), pending);
    // The chooser asked for images: the import's own formats first, in both letter cases.
    QCOMPARE(app.platform.chooserTitles, QStringList({"Pick Photos"}));
    // A prefix check: the order of the first formats is fixed, while others may follow them.
    const QString filters = app.platform.fileNameFilters.first().join(' ');
    QVERIFY2(filters.startsWith("Images (*.jpg *.JPG *.jpeg *.JPEG *.png *.PNG "), qPrintable(filters));
    QVERIFY2(filters.contains("*.bmp"), qPrintable(filters));
}

// "Pick Location" opens the picker; typed coordinates and "Confirm" make the photo a catch there,
// dated by the photo's own time.
void TestShellImport::pickLocationMakesACatch()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    app.server.reply(CannedReply{200, kWeather});
    QTemporaryDir folder;
    QCOMPARE(writeCatchFolder(folder.path()).size(), 4);
    app.platform.fileAnswers << QStringList{QDir(folder.path()).filePath("no_gps.jpg")};
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);

    QVERIFY(chooseImport(app, "import_pick_photos"));
    QTRY_VERIFY(asking(app));
    app.settle(300);
    QVERIFY(app.click("import_pick_location"));
    QTRY_VERIFY(shown(app, "location_picker_page"));
    QTRY_VERIFY(!app.findItem("pageStack")->property("busy").toBool());
    // Confirm stays disabled until there is a position, here until the typed values are applied.
    QVERIFY(!app.findItem("location_picker_confirm")->isEnabled());
    QVERIFY(app.click("location_picker_manual"));
    app.settle(100);
    for (const auto &[name, text] : {std::pair{"location_picker_latitude", "53.2707"},
                                     std::pair{"location_picker_longitude", "-9.0568"}}) {
        // The named item is a wrapper; the element that takes the keys is its child `text_input`.
        QQuickItem *input = app.findItem(name)->findChild<QQuickItem *>("text_input");
        QVERIFY(input);
        // Key events sent to the window go to the item with active focus, so focus must move
        // before each value is typed.
        input->forceActiveFocus();
        for (const char c : std::string_view(text))
            QTest::keyClick(app.window(), c);
    }
    QVERIFY(app.click("location_picker_apply"));
    QTRY_VERIFY(app.findItem("location_picker_confirm")->isEnabled());
    QVERIFY(app.click("location_picker_confirm"));

    QTRY_COMPARE(snackbarText(app), QStringLiteral("1 catch saved"));
    QCOMPARE(app.services().catches().catches().size(), 1);
    const Catch made = app.services().catches().catches().first();
    QCOMPARE(made.latitude, 53.2707);
    QCOMPARE(made.longitude, -9.0568);
    QCOMPARE(made.date, DateTime::local(2024, 5, 18, 7, 0, 0));
    // The photo must not be stored twice, once as a catch and once as pending.
    QVERIFY(app.services().pendingPhotos().photos().isEmpty());
    QTRY_VERIFY(!shown(app, "location_picker_page"));
}

// No file answer is queued, which here stands for a chooser closed without a choice.
void TestShellImport::pickCancelledDoesNothing()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    LogCapture log;
    QVERIFY(chooseImport(app, "import_pick_photos"));
    // Waits until the chooser was really asked for; the checks below would otherwise pass before
    // the import had even begun.
    QTRY_COMPARE(app.platform.chooserTitles.size(), 1);
    app.settle(300);
    QVERIFY(!asking(app));
    QVERIFY(snackbarText(app).isEmpty());
    QVERIFY(log.messages(LogLevel::Info, "CatchImportService").isEmpty());
    QVERIFY(app.services().pendingPhotos().photos().isEmpty());
}

// The prompt is wanted only when it was not shown before and the library has no venue; the second
// and third rows break one condition each.
void TestShellImport::firstRunPromptCheck_data()
{
    QTest::addColumn<bool>("promptShown");
    QTest::addColumn<bool>("hasVenue");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("fresh library") << false << false << true;
    QTest::newRow("prompt shown before") << true << false << false;
    QTest::newRow("library has venues") << false << true << false;
}

void TestShellImport::firstRunPromptCheck()
{
    QFETCH(bool, promptShown);
    QFETCH(bool, hasVenue);
    QFETCH(bool, wanted);

    AppFixture app({.savedRoot = true, .signedIn = true, .firstRunCatalogPrompt = true});
    app.preferences.setString("home_country", "GB");
    if (promptShown)
        markFirstRunCatalogPromptShown(app.preferences);
    // The venue is saved through a separate store before the application starts, so it is already
    // in the library when the check runs.
    if (hasVenue) {
        QNetworkAccessManager network;
        ServiceClient client(&network, app.server.baseUrl());
        VenueStorageService store(client);
        blockingWait(store.configure(app.rootPath()));
        Venue v;
        v.id = newVenueId();
        v.name = "Lough Derg";
        v.region = "Clare";
        v.country = "IE";
        v.latitude = 52.9;
        v.longitude = -8.3;
        blockingWait(store.save(v));
    }
    QVERIFY(app.start());
    QTRY_VERIFY(shellState(app));
    AppShellState *shell = shellState(app);
    QTRY_VERIFY(shell->firstRunChecked());
    app.settle(200);
    // Created after the first check has finished, so it counts later signals alone. The outcome of
    // the first check is read from firstRunPromptCountry().
    QSignalSpy again(shell, &AppShellState::firstRunPromptWanted);
    shell->frameDrawn(); // later frames do not check again
    app.settle(100);
    QCOMPARE(again.count(), 0);
    QCOMPARE(shell->firstRunPromptCountry(), wanted ? QStringLiteral("GB") : QString());
    // The flag may be set only in the row that set it itself. In the other two it must still be
    // unset or false after the check.
    QVERIFY(!app.preferences.getBool(kFirstRunPromptKey).value_or(false) || promptShown); // checking marks nothing
}

QTEST_MAIN(TestShellImport)
#include "test_shell_import.moc"
