// The settings screen on the whole app: its rows and what each one changes or starts (library
// folder with the import offer, country picker, units, theme, map tiles, clearing the journal,
// legal pages, the account), the export and backup rows, and the gallery's copy without location.
#include <QtTest>
#include <QPointer>

#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "export/location_stripper.h"
#include "photo_fixtures.h"
#include "settings_state.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

// Links the static QML plugin into the test binary; without this reference its types might not be
// registered when the app imports the module.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;
using testsupport::CannedReply;
using testsupport::RecordedRequest;

using testsupport::shown;
using testsupport::under;

// Each test builds its own AppFixture, all but one through open(), and cleanup() takes it down.
// The helpers report failure by returning false, null or an empty string, so the calling test can
// check the result with QVERIFY or QCOMPARE and stop there.
class TestSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void rowsFollowSettingsAndSignIn();
    void notConfiguredWithoutLibraryRoot();
    void unitsThemeAndTiles();
    void libraryFolderChangeOffersImport();
    void countryPicker();
    void clearAllDataEmptiesTheJournal();
    void legalPages();
    void deleteAccount();
    void exportAndBackup();
    void galleryCopyWithoutLocation();

private:
    // Starts the app signed in on a saved library and opens the settings.
    SettingsScreenState *open(bool signedIn = true);
    QString subtitle(const QString &row) const;
    // Waits for the page stack to stand still.
    bool idle();
    // Scrolls the settings list so that `objectName` is shown, then clicks it.
    bool tap(const QString &objectName);
    // Waits for the dialog titled `title` and presses its action `key` ("": dismisses it).
    bool answer(const QString &title, const QString &key);
    Catch add(const QString &photo, std::optional<QString> species, const DateTime &date,
              std::optional<double> grams = {});

    std::unique_ptr<AppFixture> m_app;
    // Records each posted message; argument 1 is the text. Counts add up over a test, so a later
    // step expects the earlier messages too.
    std::unique_ptr<QSignalSpy> m_messages;
};

// Runs after each test, failed ones included. The spy goes before the app that owns the prompts it
// watches; either pointer may still be empty, which reset() accepts.
void TestSettingsScreen::cleanup()
{
    m_messages.reset();
    m_app.reset();
}

// Returns null when a step takes longer than its limit. With signedIn false it also returns null,
// once the shell page is reached and before the settings are opened. A failed start is only logged
// here; the wait for the shell page then decides.
SettingsScreenState *TestSettingsScreen::open(bool signedIn)
{
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = true, .signedIn = signedIn});
    if (!m_app->start())
        qWarning() << m_app->errors();
    // Created after the start, so messages posted while the app starts are not counted by the
    // tests.
    m_messages = std::make_unique<QSignalSpy>(&m_app->services().prompts(), &Prompts::messagePosted);
    if (!QTest::qWaitFor([this] { return m_app->gatePage() == QLatin1String("shell"); }, 5000))
        return nullptr;
    if (!signedIn)
        return nullptr;
    m_app->resize(400, 800);
    // The click is itself the condition: it is tried again until the button exists and takes it.
    if (!QTest::qWaitFor([this] { return m_app->click(QStringLiteral("home_settings")); }, 5000))
        return nullptr;
    // Gives the page change time to begin; a stack asked too early could still report that it is
    // not busy.
    m_app->settle(400);
    if (!idle())
        return nullptr;
    return m_app->controller<SettingsScreenState>(QStringLiteral("settingsScreen"));
}

// Returns false if there is no page stack or it is still busy after 5 seconds. The short settle
// afterwards lets the last changes of the transition be processed before anyone clicks.
bool TestSettingsScreen::idle()
{
    QQuickItem *stack = m_app->findItem(QStringLiteral("pageStack"));
    const bool still = stack && QTest::qWaitFor([stack] { return !stack->property("busy").toBool(); }, 5000);
    m_app->settle(100);
    return still;
}

// Scrolls only when the row is partly or wholly outside the viewport. Example: a row at 900, 60
// high, in a 700 high view of 1200 content scrolled to 0 ends at 960, past 700; the target 884 is
// limited to 1200 - 700 = 500, and the row then shows at 400.
bool TestSettingsScreen::tap(const QString &objectName)
{
    if (!idle())
        return false;
    QQuickItem *item = m_app->findItem(objectName);
    QQuickItem *screen = m_app->findItem(QStringLiteral("settingsScreen"));
    QQuickItem *flick = screen ? under(screen, QStringLiteral("page_content")) : nullptr;
    // Items that are missing, hidden or outside a scrollable page skip the scrolling, and the
    // click alone decides the result.
    if (item && flick && item->isVisible()) {
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        // Measured against the scrolled content and not the window, so the value does not depend
        // on the current contentY.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        // Never below 0, even when the content is shorter than the view: std::clamp needs a lower
        // bound that is not above the upper one.
        const qreal bottom = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        const qreal y = flick->property("contentY").toReal();
        if (top < y || top + item->height() > y + flick->height())
            flick->setProperty("contentY", std::clamp<qreal>(top - 16, 0, bottom));
        m_app->settle(100);
    }
    return m_app->click(objectName);
}

// A hidden subtitle reads as an empty string, just like a missing one, so comparing with an
// expected text also checks that the row shows it.
QString TestSettingsScreen::subtitle(const QString &row) const
{
    QQuickItem *item = under(m_app->findItem(row), QStringLiteral("settings_row_subtitle"));
    return item && item->isVisible() ? item->property("text").toString() : QString();
}

// Waits for the title as well as for an open question, so that a different dialog is not answered
// by mistake. Returns false if the dialog does not come within 5 seconds or the button cannot be
// clicked.
bool TestSettingsScreen::answer(const QString &title, const QString &key)
{
    Prompts &prompts = m_app->services().prompts();
    if (!QTest::qWaitFor([&] { return prompts.asking() && prompts.questionTitle() == title; }, 5000)) {
        qWarning() << "no dialog" << title << "but" << prompts.questionTitle();
        return false;
    }
    m_app->settle(300); // the dialog's entrance
    if (key.isEmpty())
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
    else if (!m_app->click(key))
        return false;
    m_app->settle(300); // its exit, after which the answer is given
    return true;
}

// The photo name serves as title and as image path, and no file is written for it. Only the
// gallery test, which imports a real photo first, has a picture behind its catch. Returns the
// stored catch.
Catch TestSettingsScreen::add(const QString &photo, std::optional<QString> species, const DateTime &date,
                              std::optional<double> grams)
{
    Catch c;
    c.title = photo;
    c.species = std::move(species);
    c.date = date;
    c.weightGrams = grams;
    c.latitude = 53.27;
    c.longitude = -9.05;
    c.imagePaths = {photo};
    return *blockingWait(m_app->services().catches().addCatch(c));
}

void TestSettingsScreen::rowsFollowSettingsAndSignIn()
{
    // Signing out closes the page with the shell: the state may be gone by the time it is read.
    const QPointer<SettingsScreenState> st = open();
    QVERIFY(st);
    // Nothing is set beforehand, so the texts below describe the state the fixture starts with.
    QCOMPARE(subtitle("settings_library_folder"), QDir::toNativeSeparators(m_app->rootPath()));
    QCOMPARE(subtitle("settings_home_country"), QStringLiteral("Ireland"));
    QCOMPARE(subtitle("settings_units"), QStringLiteral("Metric (kg, cm)"));
    QCOMPARE(subtitle("settings_theme"), QStringLiteral("System default"));
    QCOMPARE(subtitle("settings_about"), QStringLiteral("Lunkerlog v1.0.0"));
    QVERIFY(shown(m_app->findItem("settings_delete_account")));
    QCOMPARE(subtitle("settings_sign_out"), QStringLiteral("Signed in as Test Angler"));

    // Signing out takes rows 11 and 12 away (and the gate shows the sign-in screen).
    QVERIFY(tap("settings_sign_out"));
    // The QPointer turns null when the page's state is destroyed. It has to be tested first, since
    // signedIn() may only be called on a living object.
    QTRY_VERIFY(!st || !st->signedIn());
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("signIn"));
}

// Without a library root the gate stops at the setup page, so open() could not reach the settings.
// The state object is therefore made by hand and attached to the running services. Being a local,
// it is gone before cleanup() destroys the app.
void TestSettingsScreen::notConfiguredWithoutLibraryRoot()
{
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = false, .signedIn = false});
    QVERIFY2(m_app->start(), qPrintable(m_app->errors()));
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("setup"));
    SettingsScreenState st;
    st.attach(m_app->services());
    QCOMPARE(st.libraryText(), QStringLiteral("Not configured"));
    QVERIFY(!st.signedIn());
    QCOMPARE(st.signOutText(), QString());
    QVERIFY(!st.hasLibrary());
}

void TestSettingsScreen::unitsThemeAndTiles()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    SettingsNotifier &settings = m_app->services().settings();

    // The switch and the row both toggle the unit system: the switch goes from metric to imperial,
    // the tap on the row goes back.
    QVERIFY(tap("settings_units_switch"));
    QTRY_VERIFY(settings.state().unitSystem == UnitSystem::imperial);
    QTRY_COMPARE(subtitle("settings_units"), QStringLiteral("Imperial (lb, in)"));
    QVERIFY(tap("settings_units"));
    QTRY_VERIFY(settings.state().unitSystem == UnitSystem::metric);

    // The theme applies at once.
    QObject *theme = m_app->engine().singletonInstance<QObject *>(qmlTypeId("Lunkerlog", 1, 0, "Theme"));
    QVERIFY(theme);
    // 2 selects dark and 1 light. Dark comes first so that the later change to light is a real
    // change, whatever the system default gave at the start.
    st->setTheme(2);
    QTRY_VERIFY(settings.state().themeMode == ThemeMode::dark);
    QTRY_VERIFY(theme->property("dark").toBool());
    QCOMPARE(subtitle("settings_theme"), QStringLiteral("Dark"));
    st->setTheme(1);
    QTRY_VERIFY(!theme->property("dark").toBool());
    QCOMPARE(subtitle("settings_theme"), QStringLiteral("Light"));

    // Tiles off: the map has no tile layer, so it asks for no tiles.
    QQuickItem *tiles = m_app->findItem("map_tile_loader");
    QVERIFY(tiles);
    // The loader must hold an item at the start; otherwise the empty loader checked after
    // switching off would prove nothing.
    QVERIFY(tiles->property("item").value<QObject *>());
    QVERIFY(tap("setting_map_tiles_switch"));
    QTRY_VERIFY(!settings.state().mapTilesEnabled);
    QTRY_VERIFY(!tiles->property("item").value<QObject *>());
    QVERIFY(tap("setting_map_tiles"));
    QTRY_VERIFY(settings.state().mapTilesEnabled);
    QTRY_VERIFY(tiles->property("item").value<QObject *>());
}

void TestSettingsScreen::libraryFolderChangeOffersImport()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    SettingsNotifier &settings = m_app->services().settings();
    QTemporaryDir dir;
    const QString folder = dir.filePath("new-library");
    // Of these four files only photo.JPG counts: the upper-case suffix is accepted, notes.txt is
    // no image, and the two pictures in sub are not at the top level.
    QVERIFY(testsupport::writeFile(folder + "/photo.JPG", "x"));
    QVERIFY(testsupport::writeFile(folder + "/notes.txt", "x"));
    QVERIFY(testsupport::writeFile(folder + "/sub/deep.jpg", "x"));
    QVERIFY(testsupport::writeFile(folder + "/sub/deeper.png", "x"));
    QCOMPARE(SettingsScreenState::findTopLevelImages(folder).size(), 1);
    // A folder that does not exist gives an empty list, not an error.
    QCOMPARE(SettingsScreenState::findTopLevelImages(dir.filePath("missing")), QStringList());

    // Cancelled chooser: nothing is asked.
    QVERIFY(tap("settings_library_folder"));
    m_app->settle(200);
    QVERIFY(!m_app->services().prompts().asking());

    // "Cancel" keeps the root.
    m_app->platform.folderAnswers << folder;
    QVERIFY(tap("settings_library_folder"));
    QVERIFY(answer("Change library folder?", "settings_library_cancel"));
    m_app->settle(100);
    // The root path is optional; an unset one becomes an empty string and fails the comparison
    // instead of being dereferenced.
    QCOMPARE(settings.state().libraryRootPath.value_or(QString()), m_app->rootPath());

    // "Confirm" saves it, then offers the one image at the folder's top level.
    m_app->platform.folderAnswers << folder;
    QVERIFY(tap("settings_library_folder"));
    QVERIFY(answer("Change library folder?", "settings_library_confirm"));
    // Polled, because the second question can appear only after the first has been answered and
    // closed.
    QTRY_COMPARE(m_app->services().prompts().questionTitle(), QStringLiteral("Import photos?"));
    QCOMPARE(m_app->services().prompts().questionText(),
             QStringLiteral("Found 1 image in the selected folder.\n\nWould you like to import them now?"));
    QCOMPARE(m_app->services().prompts().questionActions(), QStringList({"Skip", "Import"}));
    // Read without waiting: the new root must already be saved when the import is offered, so
    // skipping the import does not undo the folder change.
    QCOMPARE(settings.state().libraryRootPath.value_or(QString()), folder);
    QTRY_COMPARE(subtitle("settings_library_folder"), QDir::toNativeSeparators(folder));
    QVERIFY(answer("Import photos?", "settings_import_skip"));
    m_app->settle(100);
    // Skipping must leave the importer idle, though the folder does hold an image.
    QVERIFY(!m_app->services().sync().isSyncing());

    // A folder without images: no offer.
    const QString empty = dir.filePath("empty");
    QVERIFY(QDir().mkpath(empty));
    m_app->platform.folderAnswers << empty;
    QVERIFY(tap("settings_library_folder"));
    QVERIFY(answer("Change library folder?", "settings_library_confirm"));
    QTRY_COMPARE(settings.state().libraryRootPath.value_or(QString()), empty);
    // That no dialog appears cannot be polled for, so the test allows a fixed time for an unwanted
    // offer to show up.
    m_app->settle(200);
    QVERIFY(!m_app->services().prompts().asking());
}

void TestSettingsScreen::countryPicker()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    // Reduces the rows to their country codes in the same order, so an index found in this list is
    // also valid for countryRows() with the same search text. The lookups below depend on that.
    const auto codes = [st](const QString &search) {
        QStringList result;
        for (const QVariant &row : st->countryRows(search))
            result << row.toMap().value("code").toString();
        return result;
    };
    QVERIFY(codes("ire").contains("IE"));
    QVERIFY(codes("IRE").contains("IE"));
    QCOMPARE(codes("xyz"), QStringList());
    // The search text may stand anywhere in the name: "land" matches the end of Ireland and does
    // not occur in United Kingdom.
    QCOMPARE(SettingsScreenState::filterCountries({{"IE", "Ireland"}, {"GB", "United Kingdom"}}, "land"),
             (QList<CountryListEntry>{{"IE", "Ireland"}}));

    // Picking the current country again calls nothing.
    QSignalSpy settingsChanged(&m_app->services().settings(), &SettingsNotifier::stateChanged);
    st->pickCountry(QStringLiteral("IE"));
    m_app->settle(100);
    // No stateChanged signal at all means the setting was not even written again with the same
    // value.
    QCOMPARE(settingsChanged.count(), 0);

    // The dialog marks the home country and picks another with a tap.
    QVERIFY(tap("settings_home_country"));
    QTRY_VERIFY(m_app->findItem("settings_country_search"));
    m_app->settle(300);
    QQuickItem *search = m_app->findItem("settings_country_search");
    QVERIFY(search);
    search->setProperty("text", QStringLiteral("ire"));
    QTRY_VERIFY(m_app->findItem("settings_country_IE"));
    // Looks up Ireland's position among the codes, then reads the flag of the row at that
    // position.
    QVERIFY(st->countryRows("ire").value(codes("ire").indexOf("IE")).toMap().value("current").toBool());
    // Takes the United Kingdom if the list has it, else the second entry. value(1) gives an empty
    // string for a shorter list, which the next check rejects along with Ireland itself.
    const QString other = codes("").contains("GB") ? QStringLiteral("GB") : codes("").value(1);
    QVERIFY(!other.isEmpty() && other != QLatin1String("IE"));
    // Typing the full name of the chosen country shortens the list, so its row is created and
    // within reach of the click.
    search->setProperty("text", st->countryRows("").value(codes("").indexOf(other)).toMap().value("name"));
    m_app->settle(200);
    QTRY_VERIFY(m_app->click("settings_country_" + other));
    QTRY_COMPARE(m_app->services().settings().state().homeCountry, other);
    // The picker closes by itself after a choice; its search field is gone with it.
    QTRY_VERIFY(!m_app->findItem("settings_country_search"));
}

void TestSettingsScreen::clearAllDataEmptiesTheJournal()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    add("a.jpg", QStringLiteral("Pike"), DateTime::local(2025, 6, 1, 9), 3000);
    // The trip list is derived from the catches, so it is waited for; it has to be filled before
    // the test can show that it is emptied.
    QTRY_COMPARE(m_app->services().tripFilters().tripList().size(), 1);
    // A venue's pins, held for an open profile.
    PoiNotifier *pins = m_app->services().pois().venuePoiProvider(QStringLiteral("Lough Derg"));
    Poi pin;
    pin.venueName = QStringLiteral("Lough Derg");
    pin.type = QStringLiteral("parking");
    pin.tags = {QStringLiteral("parking")};
    pin.createdAt = DateTime::now();
    blockingWait(pins->addPoi(pin));
    QCOMPARE(pins->pois().size(), 1);

    // "Cancel" keeps everything.
    QVERIFY(tap("settings_clear_data"));
    QVERIFY(answer("Clear All Data", "settings_clear_cancel"));
    m_app->settle(100);
    QCOMPARE(m_app->services().catches().catches().size(), 1);

    // Starts capturing before the tap, so the line logged by the clearing cannot be missed.
    LogCapture log;
    QVERIFY(tap("settings_clear_data"));
    QCOMPARE(m_app->services().prompts().questionActions(), QStringList({"Cancel", "Delete Everything"}));
    // The answer that deletes is drawn in the error colour, "Cancel" is not.
    QCOMPARE(m_app->services().prompts().questionActionsDestructive(), QVariantList({false, true}));
    QTRY_VERIFY(m_app->findItem("settings_clear_confirm") && m_app->findItem("settings_clear_cancel"));
    QVERIFY(m_app->findItem("settings_clear_confirm")->property("contentColor")
            != m_app->findItem("settings_clear_cancel")->property("contentColor"));
    m_app->settle(300);
    m_app->screenshot(QStringLiteral("settings_clear_dialog_light_400x800"));
    QVERIFY(answer("Clear All Data", "settings_clear_confirm"));
    // The log line marks the point from which the catches must already be empty, so they are read
    // without waiting. The trip list and the pins follow later and are polled.
    QTRY_VERIFY(log.contains(LogLevel::Info, "Settings", "All data cleared by user"));
    QVERIFY(m_app->services().catches().catches().isEmpty());
    QTRY_VERIFY(m_app->services().tripFilters().tripList().isEmpty());
    QVERIFY(m_app->services().statistics().pbBySpeciesProvider()->value().isEmpty());
    QTRY_VERIFY(pins->pois().isEmpty()); // the pin holders follow the emptied journal
    QTRY_VERIFY(!m_messages->isEmpty());
    QCOMPARE(m_messages->last().at(1).toString(), QStringLiteral("All data has been cleared."));
    QCOMPARE(m_messages->last().at(3).toInt(), 4000);
    // The journal on disk is empty too.
    QVERIFY(blockingWait(m_app->services().database().getAllCatches()).isEmpty());
}

void TestSettingsScreen::legalPages()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    QVERIFY(tap("settings_privacy"));
    // The address is built from the fixture's own server, and the fixture's platform object
    // records it in openedUrls.
    QCOMPARE(m_app->platform.openedUrls.last(), QUrl(m_app->server.baseUrl() + "/privacy"));
    m_app->settle(50);
    // A page that opens posts no message, so the count of 1 further down belongs to the failed one
    // alone.
    QVERIFY(m_messages->isEmpty());

    // From here on opening a page fails, and the user is told the address instead.
    m_app->platform.browserOpens = false;
    QVERIFY(tap("settings_terms"));
    QTRY_COMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->last().at(1).toString(), "Could not open " + m_app->server.baseUrl() + "/terms");
    // The slash that ends the base and the one that starts the path become a single slash.
    QCOMPARE(SettingsScreenState::legalPageAddress("https://x.example/", "/privacy"),
             QStringLiteral("https://x.example/privacy"));
}

void TestSettingsScreen::deleteAccount()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    int status = 500;
    // The handler holds a reference to status, so assigning a new value later changes the next
    // reply without setting a new handler. Any request but the account deletion gets a 404 with an
    // empty JSON object.
    m_app->server.setHandler([&status](const RecordedRequest &r) {
        if (r.method == "DELETE" && r.path == QLatin1String("/api/users/me"))
            return CannedReply{status, R"({"message":"Server unavailable"})"};
        return CannedReply{404, "{}"};
    });

    // Dismissed: nothing is sent.
    QVERIFY(tap("settings_delete_account"));
    QVERIFY(answer("Delete Account", ""));
    m_app->settle(100);
    // Counts over all requests received so far, which leaves out whatever else the app has asked
    // the server for.
    const auto deletes = [this] {
        return std::count_if(m_app->server.requests().cbegin(), m_app->server.requests().cend(),
                             [](const RecordedRequest &r) { return r.method == "DELETE"; });
    };
    QCOMPARE(deletes(), 0);

    // The service refuses: the message, still signed in.
    QVERIFY(tap("settings_delete_account"));
    QCOMPARE(m_app->services().prompts().questionActions(), QStringList({"Cancel", "Delete My Account"}));
    QVERIFY(answer("Delete Account", "settings_delete_confirm"));
    QTRY_COMPARE(m_messages->count(), 1);
    // The second part of the message is the text from the server's JSON reply.
    QCOMPARE(m_messages->last().at(1).toString(), QStringLiteral("Could not delete account: Server unavailable"));
    QVERIFY(st->signedIn());

    // 204 is the success answer without content; the same taps now lead to the deletion.
    status = 204;
    QVERIFY(tap("settings_delete_account"));
    QVERIFY(answer("Delete Account", "settings_delete_confirm"));
    QTRY_COMPARE(m_messages->count(), 2);
    QCOMPARE(m_messages->last().at(1).toString(), QStringLiteral("Account deleted."));
    // The sign-out has to be complete when the message is posted, so it is read at once, while the
    // gate's page may follow later.
    QVERIFY(!m_app->services().auth().signedIn());
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("signIn"));
}

void TestSettingsScreen::exportAndBackup()
{
    SettingsScreenState *st = open();
    QVERIFY(st);
    add("a.jpg", QStringLiteral("Pike"), DateTime::local(2025, 6, 1, 9), 3000);
    // The comma and the quotes in the species name are there for the CSV check below.
    add("b.jpg", QStringLiteral("Perch, \"big\""), DateTime::local(2025, 7, 1, 9));
    QTemporaryDir out;

    // Choices are checked before anything is asked.
    QCOMPARE(st->exportJournal("csv", "2025-13-01", ""), QStringLiteral("Enter the first day as YYYY-MM-DD"));
    QCOMPARE(st->exportJournal("csv", "", "1.7.2025"), QStringLiteral("Enter the last day as YYYY-MM-DD"));
    QCOMPARE(st->exportJournal("csv", "2025-07-02", "2025-07-01"), QStringLiteral("The first day is after the last day"));
    QCOMPARE(st->exportJournal("xls", "", ""), QStringLiteral("Choose a format"));
    // No chooser title was recorded, so none of the four refused calls got as far as asking for a
    // folder.
    QVERIFY(m_app->platform.chooserTitles.isEmpty());

    // Cancelled chooser: nothing written, no message.
    QCOMPARE(st->exportJournal("csv", "", ""), QString());
    // An empty return value does not mean that a file was written: the choices were fine, but no
    // folder was chosen.
    m_app->settle(100);
    QVERIFY(m_messages->isEmpty());
    QVERIFY(!st->exporting());

    m_app->platform.folderAnswers << out.path();
    QCOMPARE(st->exportJournal("csv", "", ""), QString());
    QTRY_COMPARE(m_messages->count(), 1);
    QCOMPARE(m_messages->last().at(1).toString(), QStringLiteral("Exported 2 catches"));
    QVERIFY(!st->exporting());
    // The file name carries the current date in ISO form.
    const QString csv = out.filePath("lunkerlog-journal-" + QDate::currentDate().toString(Qt::ISODate) + ".csv");
    const QByteArray written = testsupport::readFile(csv);
    // A field with a comma or quotes is wrapped in quotes and its inner quotes are doubled, so a
    // reader of the file gets the name back as one field.
    QVERIFY2(written.contains("\"Perch, \"\"big\"\"\""), written.constData());

    // A range keeps July only.
    m_app->platform.folderAnswers << out.path();
    // The second catch lies on July 1, the first day of the range, so this also shows that the
    // first day is included; the June 1 catch falls outside.
    QCOMPARE(st->exportJournal("geojson", "2025-07-01", "2025-07-31"), QString());
    QTRY_COMPARE(m_messages->count(), 2);
    QCOMPARE(m_messages->last().at(1).toString(), QStringLiteral("Exported 1 catch"));

    // Backup into a folder of its own; a folder inside the library is refused.
    m_app->platform.folderAnswers << m_app->rootPath() + "/Lunkerlog";
    QVERIFY(tap("settings_backup"));
    QTRY_COMPARE(m_messages->count(), 3);
    QVERIFY2(m_messages->last().at(1).toString().startsWith("Backup failed: "),
             qPrintable(m_messages->last().at(1).toString()));

    // This folder does not exist yet, and the test does not create it before the backup.
    const QString destination = out.filePath("backup");
    m_app->platform.folderAnswers << destination;
    QVERIFY(tap("settings_backup"));
    QTRY_COMPARE(m_messages->count(), 4);
    QVERIFY2(m_messages->last().at(1).toString().startsWith("Library backed up: "),
             qPrintable(m_messages->last().at(1).toString()));
    // The copy lands in a Lunkerlog folder below the chosen one, with the journal database in it.
    QVERIFY(QFileInfo::exists(destination + "/Lunkerlog/journal.db"));
    QVERIFY(!st->backingUp());
}

void TestSettingsScreen::galleryCopyWithoutLocation()
{
    QVERIFY(open());
    // A photo with a position in the library, the record of its species.
    QTemporaryDir src;
    const QString original = src.filePath("pike.jpg");
    // The position written here is what the saved copy must lose. The file lies outside the
    // library, so it still has to be imported.
    QVERIFY(testsupport::writeJpeg(original, {.latitude = 53.27, .longitude = -9.05,
                                              .taken = DateTime::local(2025, 6, 1, 9), .seed = 3}));
    const QString relative =
        blockingWait(m_app->services().photoLibrary().importPhoto(original, DateTime::local(2025, 6, 1, 9), "p1"));
    add(relative, QStringLiteral("Pike"), DateTime::local(2025, 6, 1, 9), 3000);
    // The import returns a path relative to the library, which is what the catch stores; reading
    // the file takes the resolved path.
    const QString inLibrary = m_app->services().photoLibrary().resolvePhoto(relative);
    const QByteArray before = testsupport::readFile(inLibrary);
    // Checks the starting point: if the import had dropped the tags, a copy without them would
    // prove nothing about the saving.
    QVERIFY(!locationTagsIn(inLibrary).isEmpty());

    // The way to the gallery leads back from the settings to the home page and through the
    // species' record. Each page change has to finish before the next click.
    QVERIFY(idle());
    QTRY_VERIFY(m_app->click("page_back"));
    QTRY_VERIFY(!m_app->findItem("settingsScreen"));
    QVERIFY(idle());
    QTRY_VERIFY(m_app->findItem("home_pb_Pike"));
    QTRY_VERIFY(m_app->click("home_pb_Pike"));
    QTRY_VERIFY(m_app->findItem("catch_gallery_screen"));
    QVERIFY(idle());

    QTemporaryDir out;
    m_app->platform.folderAnswers << out.path();
    QVERIFY(m_app->click("gallery_save_without_location"));
    QTRY_COMPARE(m_messages->count(), 1);
    // completeBaseName() removes only the last suffix, so dots inside the photo's name are kept in
    // the expected one.
    const QString name = QFileInfo(relative).completeBaseName() + "-no-location.jpg";
    QCOMPARE(m_messages->last().at(1).toString(), "Saved a copy without location: " + name);
    QVERIFY(QFileInfo::exists(out.filePath(name)));
    QCOMPARE(locationTagsIn(out.filePath(name)), QStringList());
    // The library photo must be the same byte for byte: the tags are taken out of the copy only.
    QCOMPARE(testsupport::readFile(inLibrary), before);
}

QTEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
