/*
 * Starts the app in a test fixture and checks which page the root gate shows (progress, setup,
 * signIn or shell) for a given mix of saved library root and stored sign-in. The fixture's options
 * fix that starting state, and canned server replies, chooser answers and failure switches are set
 * before the action that uses them. A test then starts the app, waits for the gate page it needs
 * and only then clicks items or changes controller state, because the gate moves on
 * asynchronously. Log captures prove what was written, and how often, from the moment they are
 * created.
 */
#include <QtTest>

#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "auth_screen_state.h"
#include "photo_fixtures.h"
#include "services/database_service.h"

#include <SQLiteCpp/Database.h>
#include "utils/coro.h"
#include "utils/log.h"

// A statically linked QML plugin is dropped by the linker unless something refers to it; without
// this line "import Lunkerlog" could fail at run time.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;
using testsupport::CannedReply;

namespace {
// Records every page the root gate shows.
class PageRecorder : public QObject {
    Q_OBJECT
public:
    // The gate is known here only as a QObject, so the notify signal of "page" is looked up
    // through the meta-object and not by a member pointer. The direct call to record() adds the
    // page already showing, for which no signal will come.
    explicit PageRecorder(QObject *gate) : m_gate(gate)
    {
        const QMetaProperty page = gate->metaObject()->property(gate->metaObject()->indexOfProperty("page"));
        // indexOfSlot() finds record() by its exact signature and only among slots, so the method
        // must stay in the slots section and keep its empty parameter list.
        connect(gate, page.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("record()")));
        record();
    }
    QStringList pages;
public Q_SLOTS:
    void record()
    {
        const QString page = m_gate->property("page").toString();
        // Only the last entry is compared: a repeated signal for the same page adds nothing, but a
        // return to an earlier page is kept, as in progress, signIn, progress.
        if (pages.isEmpty() || pages.last() != page)
            pages << page;
    }

private:
    // Not owned: the gate has to outlive the recorder. Declaring the recorder after the fixture
    // gives that order, since locals are destroyed in reverse.
    QObject *m_gate;
};

QStringList coldStartLines(const LogCapture &log)
{
    return log.messages(LogLevel::Info, QStringLiteral("ColdStart"));
}

// The tests ask for this state once the gate shows signIn, then set its properties directly in
// place of typing into the fields.
AuthScreenState *authState(AppFixture &app)
{
    return app.controller<AuthScreenState>(QStringLiteral("authScreen"));
}
} // namespace

class TestRootGates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunShowsProgressThenWizard();
    void savedRootAndSignInOpensShell();
    void savedRootWithoutSignInAsksToSignIn();
    void shellSwitchesBarAndRailAt600();
    void signOutReturnsToSignIn();
    void failedSignOutIsShownOnTheSignInScreen();
    void importMenu();
    void signInPanels();
    void themeFollowsSettings();
    void screenshots();
};

// Holding the settings back freezes the app on the progress page, so a state that normally passes
// quickly can be checked before releaseSettings() lets the gate move on.
void TestRootGates::firstRunShowsProgressThenWizard()
{
    LogCapture log;
    AppFixture app({.holdSettings = true});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QCOMPARE(app.gatePage(), QStringLiteral("progress"));
    QVERIFY(app.findItem("startupProgress") && app.findItem("startupProgress")->isVisible());
    // Gives a log line written too early the time to appear; an immediate check could pass before
    // the mistake shows.
    app.settle(100);
    QVERIFY(coldStartLines(log).isEmpty()); // not while the settings load

    app.releaseSettings();
    QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
    QVERIFY(app.findItem("setupScreen"));
    const QStringList lines = coldStartLines(log);
    QCOMPARE(lines.size(), 1);
    // The pattern is anchored at both ends, so the line must hold a whole number of milliseconds
    // and nothing more, for example "First useful frame reached in 412ms".
    QVERIFY2(QRegularExpression("^First useful frame reached in \\d+ms$").match(lines.first()).hasMatch(),
             qPrintable(lines.first()));

    // Moving on through the gates does not write it again.
    blockingWait(app.services().settings().setLibraryRootPath(app.rootPath()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    QCOMPARE(coldStartLines(log).size(), 1);
    QVERIFY2(app.errors().isEmpty(), qPrintable(app.errors()));
}

// Checks the whole sequence of pages and not just the last one: a user who is signed in must not
// see the sign-in page flash by while the secure store is still being read.
void TestRootGates::savedRootAndSignInOpensShell()
{
    LogCapture log;
    AppFixture app({.savedRoot = true, .signedIn = true, .holdSettings = true});
    app.secureStore.readDelayMs = 100; // the keychain answers late: the window still waits for it
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QObject *gate = app.findItem("rootGate");
    QVERIFY(gate);
    // Attached while the settings are still held, so no page change is missed. A gate that decided
    // before the delayed store answered would record progress, signIn, shell and fail the
    // comparison below.
    PageRecorder recorder(gate);
    app.releaseSettings();
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell"));
    QCOMPARE(recorder.pages, QStringList({"progress", "shell"}));
    QVERIFY(app.services().database().isConfigured()); // the saved root opened the journal
    QCOMPARE(app.services().photoLibrary().root(), std::optional<QString>(app.rootPath()));
    QCOMPARE(coldStartLines(log).size(), 1);
    QVERIFY(log.contains(LogLevel::Info, "AuthService", "Initialized, loggedIn=true"));
}

void TestRootGates::savedRootWithoutSignInAsksToSignIn()
{
    AppFixture app({.savedRoot = true});
    // Queued before the start but meant for the login request. The request count at the end also
    // shows that starting up did not send one of its own.
    app.server.reply(CannedReply{200, R"({"token":"a.b.c","displayName":"Ann"})"});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    QVERIFY(app.findItem("google_sign_in")->isVisible());

    QVERIFY(app.click("auth_email_mode"));
    AuthScreenState *state = authState(app);
    QVERIFY(state);
    QCOMPARE(state->property("mode").toString(), QStringLiteral("login"));
    state->setProperty("email", "ann@example.com");
    state->setProperty("password", "secret");
    QVERIFY(app.click("auth_sign_in"));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell")); // no restart needed
    QCOMPARE(app.server.requests().size(), 1);
    QCOMPARE(app.server.requests().first().path, QStringLiteral("/api/auth/login"));
}

// Tests both sides of the breakpoint: a width of 599 still has the bar and its import button, 600
// already has the rail with its own. The hidden counterparts are checked too, so showing both
// layouts at once would fail.
void TestRootGates::shellSwitchesBarAndRailAt600()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell"));

    app.resize(599, 800);
    QVERIFY(app.findItem("navigationBar")->isVisible());
    QVERIFY(app.findItem("import_fab")->isVisible());
    QVERIFY(!app.findItem("navigationRail")->isVisible());

    app.resize(600, 800);
    QVERIFY(app.findItem("navigationRail")->isVisible());
    QVERIFY(app.findItem("import_fab_rail")->isVisible());
    QVERIFY(!app.findItem("import_fab")->isVisible());
    QVERIFY(!app.findItem("navigationBar")->isVisible());

    // This click lands in the rail, the one on "nav_venues" further down in the bar. Both must
    // change the same navigation index, or the selection would be lost when the width crosses 600.
    QVERIFY(app.click("nav_map"));
    QCOMPARE(app.services().navigation().index(), 2);
    QVERIFY(app.findItem("destination_Map")->isVisible());
    QVERIFY(!app.findItem("destination_Home")->isVisible());
    app.resize(400, 800); // the selection survives the change of layout
    QVERIFY(app.findItem("destination_Map")->isVisible());
    QVERIFY(app.click("nav_venues"));
    QCOMPARE(app.services().navigation().index(), 3);
}

void TestRootGates::signOutReturnsToSignIn()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell"));
    app.services().auth().requestSignOut();
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    // The library root outlives the sign-out. This is why the gate goes to signIn and not back to
    // setup.
    QCOMPARE(app.preferences.getString("library_root_path"), std::optional<QString>(app.rootPath()));
    AuthScreenState *state = authState(app);
    QVERIFY(state);
    // The sign-in screen opens in its "google" mode, not in the email form.
    QCOMPARE(state->property("mode").toString(), QStringLiteral("google"));
    QVERIFY(!app.findItem("auth_warning_banner")->isVisible());
}

void TestRootGates::failedSignOutIsShownOnTheSignInScreen()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell"));
    // Switched on only after the shell is up, so it affects nothing but the sign-out. The gate
    // must still leave the shell even though the tokens could not be deleted.
    app.secureStore.failRemovals = true; // the keychain refuses to delete the tokens
    app.services().auth().requestSignOut();
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    QQuickItem *banner = app.findItem("auth_warning_banner");
    QVERIFY(banner);
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(banner->property("text").toString(), app.services().auth().warning());
    // The comparison above would also hold if both texts were empty, so the text is checked on its
    // own.
    QVERIFY(!banner->property("text").toString().isEmpty());
    QVERIFY(app.click("auth_dismiss_warning"));
    QTRY_VERIFY(!banner->isVisible());
}

// Runs both entries of the import menu in one app: picking photos at a narrow width, where the
// import is made to fail and must be reported, then importing a folder from the rail's button at a
// wide one.
void TestRootGates::importMenu()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    app.server.reply(CannedReply{404, "{}"});
    QTemporaryDir photos;
    const QString photo = photos.filePath("IMG_1.jpg");
    QVERIFY(testsupport::writeJpeg(photo, {52.95, -8.33, DateTime::local(2024, 5, 18, 6, 42, 10), 1}));
    // Answers are queued ahead because the choosers are asked in the middle of a click: the photo
    // list serves "import_pick_photos", the folder serves "import_folder".
    app.platform.fileAnswers << QStringList{photo};
    app.platform.folderAnswers << photos.path();
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell"));
    // The shell page alone does not prove that the journal is open, and the library path is needed
    // next to find its file.
    QTRY_VERIFY(app.services().database().isConfigured());
    // The journal loses its trips table: the catch is stored, filing it under a trip fails.
    {
        // A second connection to the app's own journal file, closed at the end of this block
        // before the import writes to it. Without the create flag a wrong path throws, where an
        // empty new file would hide the mistake.
        SQLite::Database journal((app.services().database().libraryPath() + "/journal.db").toStdString(),
                                 SQLite::OPEN_READWRITE);
        journal.exec("DROP TABLE trips");
    }
    app.resize(400, 800);
    // Created only now, so messages from the start do not count; the error list below is compared
    // as a whole and must hold exactly one entry.
    LogCapture log;

    // The menu slides in: its rows are clicked once it is open, however long that takes on a busy
    // machine (a fixed wait was not always enough under load).
    QObject *menu = app.window()->findChild<QObject *>("import_menu");
    QVERIFY(menu);
    QVERIFY(app.click("import_fab"));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 15000);
    QVERIFY(app.click("import_pick_photos"));
    QQuickItem *snackbars = app.findItem("snackbarHost");
    QTRY_VERIFY_WITH_TIMEOUT(snackbars->property("currentText").toString().startsWith("Import failed: "), 15000);
    // The message has to carry the database's own reason, which names the dropped table, and not
    // just say that the import failed.
    QVERIFY2(snackbars->property("currentText").toString().contains("trips"),
             qPrintable(snackbars->property("currentText").toString()));
    QCOMPARE(log.messages(LogLevel::Error, "AppShell"), QStringList({"Photo import failed"}));

    // Waits for "visible" and not for "opened" to turn false: a popup stops being "opened" as soon
    // as its exit transition starts, but stays visible until that ends, and could still take the
    // next click.
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), 15000);
    app.resize(1280, 800);
    QTRY_VERIFY(shown(app, "import_fab_rail"));
    QVERIFY(app.click("import_fab_rail"));
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 15000);
    QVERIFY(app.click("import_folder"));
    // The filter leaves out other lines of the same tag; what remains must be a single start with
    // the chosen folder.
    QTRY_COMPARE(log.messages(LogLevel::Info, "SyncProvider").filter("Sync started: "),
                 QStringList({"Sync started: " + photos.path()}));
}

// Walks through login, register and password reset in one app, so it also covers what is kept and
// what is cleared when the panels change.
void TestRootGates::signInPanels()
{
    AppFixture app({.savedRoot = true});
    app.server.reply(CannedReply{401, R"({"message":"Wrong password"})"});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    app.resize(400, 800);
    AuthScreenState *state = authState(app);

    QVERIFY(app.click("auth_email_mode"));
    // Without an "@" the address is refused before anything is sent. The queued 401 therefore
    // stays unused and answers the second attempt, made with a valid address.
    state->setProperty("email", "ann.example.com");
    state->setProperty("password", "secret");
    QVERIFY(app.click("auth_sign_in"));
    QCOMPARE(app.findItem("auth_email")->property("errorText").toString(), QStringLiteral("Enter a valid email"));
    QVERIFY(app.server.requests().isEmpty());
    state->setProperty("email", "ann@example.com");
    QVERIFY(app.click("auth_sign_in"));
    QTRY_COMPARE(app.findItem("auth_error_banner")->property("text").toString(), QStringLiteral("Wrong password"));
    QVERIFY(app.findItem("auth_error_banner")->isVisible());
    app.screenshot("frame_sign_in_login_error_light_400x800");

    QVERIFY(app.click("auth_to_register"));
    QVERIFY(!app.findItem("auth_error_banner")->isVisible()); // switching clears the banner
    QCOMPARE(app.findItem("auth_password")->property("label").toString(), QStringLiteral("Password (min 8 characters)"));
    // The email moves along from login to register, whereas the reset panel below opens with an
    // empty one.
    QCOMPARE(app.findItem("auth_email")->property("text").toString(), QStringLiteral("ann@example.com"));
    app.screenshot("frame_sign_in_register_light_400x800");

    QVERIFY(app.click("auth_to_login"));
    QVERIFY(app.click("auth_forgot_password"));
    QCOMPARE(state->property("mode").toString(), QStringLiteral("forgotPassword"));
    QCOMPARE(app.findItem("auth_email")->property("text").toString(), QString());
    app.server.reply(CannedReply{200, "{}"});
    state->setProperty("email", "ann@example.com");
    QVERIFY(app.click("auth_send_reset"));
    QTRY_VERIFY(app.findItem("auth_reset_confirmation")->isVisible());
    QVERIFY(!app.findItem("auth_email")->isVisible());
    QVERIFY(!app.findItem("auth_send_reset")->isVisible());
    app.screenshot("frame_sign_in_reset_done_light_400x800");
    // Leaving the finished reset and entering it again must bring back the form and not the old
    // confirmation.
    QVERIFY(app.click("auth_back_to_login"));
    QVERIFY(app.click("auth_forgot_password"));
    QVERIFY(app.findItem("auth_email")->isVisible());
}

void TestRootGates::themeFollowsSettings()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("shell"));
    // C++ cannot read the QML Theme singleton directly, so a small object binds to its values and
    // exposes them as properties. It has to be created in the app's engine, since each engine has
    // its own instance of a QML singleton.
    QQmlComponent probe(&app.engine());
    probe.setData("import QtQml\nimport Lunkerlog\nQtObject { property bool dark: Theme.dark; property string mode: Theme.mode }",
                  QUrl("qrc:/frame_test/probe.qml"));
    std::unique_ptr<QObject> theme(probe.create());
    QVERIFY2(theme, qPrintable(probe.errorString()));
    // The wait returns once the setting is changed, and the checks that follow do not retry: the
    // theme must already have followed by then.
    blockingWait(app.services().settings().setThemeMode(ThemeMode::dark));
    QCOMPARE(theme->property("mode").toString(), QStringLiteral("dark"));
    QVERIFY(theme->property("dark").toBool());
    blockingWait(app.services().settings().setThemeMode(ThemeMode::light));
    QVERIFY(!theme->property("dark").toBool());
}

void TestRootGates::screenshots()
{
    struct Case {
        const char *name;
        AppFixture::Options options;
    };
    // Three starting states, each taken in two themes and two sizes, give 12 pictures, with names
    // such as "frame_shell_dark_1280x800".
    const Case cases[] = {
        {"setup", {}},
        {"sign_in", {.savedRoot = true}},
        {"shell", {.savedRoot = true, .signedIn = true}},
    };
    for (const Case &c : cases) {
        AppFixture app(c.options);
        QVERIFY2(app.start(), qPrintable(app.errors()));
        // The three cases end on different pages, so it is enough here that the progress page is
        // gone.
        QTRY_VERIFY(app.gatePage() != QStringLiteral("progress"));
        for (bool dark : {false, true}) {
            app.setDark(dark);
            for (QSize size : {QSize(400, 800), QSize(1280, 800)}) {
                app.resize(size.width(), size.height());
                const QString file = app.screenshot(QStringLiteral("frame_%1_%2_%3x%4")
                                                        .arg(c.name, dark ? "dark" : "light")
                                                        .arg(size.width())
                                                        .arg(size.height()));
                QVERIFY(!file.isEmpty());
            }
        }
    }
}

QTEST_MAIN(TestRootGates)
#include "test_root_gates.moc"
