/*
 * Checks the first-run wizard in two ways: its static helpers for filtering countries, finding
 * images and wording the import offer are called directly, and the rest runs in a started app. In
 * the app, the tests drive the three steps through clicks or the SetupWizard controller, then look
 * at the gate page, the preferences and the opened library. The documents folder is found
 * asynchronously, so tests that depend on the default location wait for loadingDefault() to turn
 * false first. Folder answers are queued before the chooser is opened.
 */
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "setup_wizard.h"
#include "test_support.h"
#include "utils/coro.h"
#include "utils/log.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
// "aland" is lower case on purpose: it is the entry that tells code-unit order from an
// alphabetical order that ignores case. Germany and United Kingdom are there to be filtered out by
// "LAND".
CountryConfigMap sampleCountries()
{
    CountryConfigMap map;
    for (const auto &[code, name] : QList<QPair<QString, QString>>{{"IE", "Ireland"},
                                                                   {"GB", "United Kingdom"},
                                                                   {"NL", "Netherlands"},
                                                                   {"FI", "Finland"},
                                                                   {"DE", "Germany"},
                                                                   {"PL", "Poland"},
                                                                   {"ZZ", "aland"}}) {
        CountryConfig config;
        config.name = name;
        map.insertOrReplace(code, config);
    }
    return map;
}

// Keeps the order of the entries, so comparing the result also checks the sorting.
QStringList names(const QList<CountryListEntry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.second;
    return out;
}

// Used once the gate shows setup, when the wizard's screen and its controller are there.
SetupWizard *wizardOf(AppFixture &app)
{
    return app.controller<SetupWizard>(QStringLiteral("setupScreen"));
}
} // namespace

class TestSetupWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countryFilter();
    void findImages();
    void offerText();
    void walksThroughAndSavesTheRoot();
    void customFolderEqualToDocumentsIsDefault();
    void noDocumentsFolderNeedsAChoice();
    void importOfferStartsTheSync();
    void unopenableSavedRootReturnsToWizard();
};

void TestSetupWizard::countryFilter()
{
    const CountryConfigMap map = sampleCountries();
    // Case-insensitive containment, sorted by name in code-unit order (upper case before lower).
    QCOMPARE(names(SetupWizard::filterCountries(map, "LAND")),
             QStringList({"Finland", "Ireland", "Netherlands", "Poland", "aland"}));
    // An empty search is contained in every name, so nothing is filtered out.
    QCOMPARE(SetupWizard::filterCountries(map, "").size(), map.size());
    QVERIFY(SetupWizard::filterCountries(map, "xyz").isEmpty());
}

// The names cover the edges: an extension in capitals counts, "e.jpg.txt" is judged by its last
// extension, and "sub/f.jpg" is left out because only the folder itself is searched. Three of the
// seven files remain.
void TestSetupWizard::findImages()
{
    QTemporaryDir dir;
    for (const char *name : {"a.JPG", "b.jpeg", "c.png", "d.gif", "e.jpg.txt", "noext", "sub/f.jpg"})
        QVERIFY(testsupport::writeFile(dir.filePath(name), "x"));
    QDir(dir.path()).mkdir("folder.jpg"); // a folder with an image's name is not an image
    const QStringList images = SetupWizard::findImages(dir.path());
    QStringList found;
    for (const QString &p : images)
        found << QFileInfo(p).fileName();
    QCOMPARE(found, QStringList({"a.JPG", "b.jpeg", "c.png"}));
    // A missing folder gives an empty list and not an error.
    QVERIFY(SetupWizard::findImages(dir.filePath("missing")).isEmpty());

    // Nested photos alone give nothing here, while the offer in importOfferStartsTheSync does
    // count them; its number is therefore not simply the size of this list.
    QTemporaryDir onlyNested;
    QVERIFY(testsupport::writeFile(onlyNested.filePath("2024/x.jpg"), "x"));
    QVERIFY(SetupWizard::findImages(onlyNested.path()).isEmpty());
}

// One image takes the singular, three the plural; the texts are compared from the start, so the
// number and the noun are checked together.
void TestSetupWizard::offerText()
{
    QVERIFY(SetupWizard::importOfferText(1).startsWith("Found 1 image in the selected folder.\n\nWould you like"));
    QVERIFY(SetupWizard::importOfferText(3).startsWith("Found 3 images in the selected folder."));
    QVERIFY(SetupWizard::importOfferText(1).endsWith("GPS data will be extracted and catches created automatically."));
}

// Goes through the wizard as a user would, with detours on the way: a search without a match, a
// change of country, and a custom folder that is given up again. None of them may leave a trace in
// what is saved at the end.
void TestSetupWizard::walksThroughAndSavesTheRoot()
{
    AppFixture app;
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
    SetupWizard *wizard = wizardOf(app);
    QVERIFY(wizard);
    QCOMPARE(wizard->selectedCountry(), QStringLiteral("IE")); // the settings' default
    QCOMPARE(app.findItem("setup_step_text")->property("text").toString(), QStringLiteral("Step 1 of 3"));

    QVERIFY(app.click("setup_next_step_0"));
    QCOMPARE(wizard->step(), 1);
    app.settle(400); // the page slides in over 300 ms
    QVERIFY(app.findItem("setup_next_step_1")->isEnabled()); // a country is selected from the start
    QVERIFY(app.click("setup_country_IE")); // and shown, though far down the list
    // Set on the controller and not typed; the short settle lets the list and the message catch up
    // before they are read.
    wizard->setSearch("zzzz");
    app.settle(50);
    QCOMPARE(app.findItem("setup_country_no_match")->property("text").toString(),
             QStringLiteral("No countries match \"zzzz\""));
    QVERIFY(app.findItem("setup_country_no_match")->isVisible());
    wizard->setSearch("LAND");
    app.settle(50);
    app.screenshot("frame_setup_country_search");
    QVERIFY(app.findItem("setup_country_IE"));
    for (const QVariant &row : wizard->countries())
        QVERIFY(row.toMap().value("name").toString().toLower().contains("land"));
    // IE is already selected, so clicking it would prove nothing. Selecting GB first makes the
    // click a real change.
    wizard->selectCountry("GB");
    QVERIFY(app.click("setup_country_IE"));
    QCOMPARE(wizard->selectedCountry(), QStringLiteral("IE"));

    QVERIFY(app.click("setup_next_step_1"));
    QCOMPARE(wizard->step(), 2);
    app.settle(400);
    QTRY_VERIFY(!wizard->loadingDefault());
    QCOMPARE(app.findItem("setup_location_title")->property("text").toString(), QStringLiteral("Default location"));
    // The card shows the library folder inside the chosen one, while selectedPath() and the saved
    // preference hold the chosen folder itself, without "/Lunkerlog".
    QCOMPARE(app.findItem("setup_library_folder")->property("text").toString(),
             QDir::toNativeSeparators(app.documentsPath() + "/Lunkerlog"));
    QVERIFY(!app.findItem("setup_use_default_folder")->isVisible());

    // A custom folder, then back to the default.
    app.platform.folderAnswers << std::optional<QString>(app.rootPath());
    QVERIFY(app.click("setup_pick_custom_folder"));
    // The chooser answers asynchronously, so the path is waited for. Going back to the default
    // asks nobody, and its result is compared at once.
    QTRY_COMPARE(wizard->selectedPath(), app.rootPath());
    QCOMPARE(app.platform.chooserTitles, QStringList({"Choose library folder"}));
    app.settle(50);
    QCOMPARE(app.findItem("setup_location_title")->property("text").toString(), QStringLiteral("Custom location"));
    QVERIFY(app.findItem("setup_use_default_folder")->isVisible());
    QVERIFY(app.click("setup_use_default_folder"));
    QCOMPARE(wizard->selectedPath(), app.documentsPath());

    QVERIFY(app.click("setup_next_step_2"));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    QCOMPARE(app.preferences.getString("library_root_path"), std::optional<QString>(app.documentsPath()));
    QCOMPARE(app.preferences.getString("home_country"), std::optional<QString>("IE"));
    QVERIFY(app.services().database().isConfigured());
    // Finishing the wizard also creates the library folder on disk.
    QVERIFY(QFileInfo::exists(app.documentsPath() + "/Lunkerlog"));
}

void TestSetupWizard::customFolderEqualToDocumentsIsDefault()
{
    AppFixture app;
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
    SetupWizard *wizard = wizardOf(app);
    // The pick is judged against the default folder, which must be known before the comparison
    // means anything.
    QTRY_VERIFY(!wizard->loadingDefault());
    app.platform.folderAnswers << std::optional<QString>(app.documentsPath());
    blockingWait(wizard->pickFolder());
    QCOMPARE(wizard->locationTitle(), QStringLiteral("Default location"));
    QVERIFY(!wizard->showUseDefault());
    // The only queued answer was used by the first pick, so this one gets none.
    blockingWait(wizard->pickFolder()); // cancelled: the choice stays
    QCOMPARE(wizard->selectedPath(), app.documentsPath());
}

void TestSetupWizard::noDocumentsFolderNeedsAChoice()
{
    AppFixture app;
    // Has to happen before the start, because the wizard asks for the documents folder by itself.
    app.platform.documents.reset();
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
    SetupWizard *wizard = wizardOf(app);
    QTRY_VERIFY(!wizard->loadingDefault());
    // Two steps lead from 0 to 2. The first two pages do not hold the user back, since a country
    // is selected from the start; only the last one needs a folder.
    wizard->next();
    wizard->next();
    QCOMPARE(wizard->step(), 2);
    QCOMPARE(wizard->libraryFolderText(), QStringLiteral("Not selected"));
    // Neither a default nor a selected folder: the two are equal, so the card is the default one.
    QCOMPARE(wizard->locationTitle(), QStringLiteral("Default location"));
    QVERIFY(!wizard->canContinue());
    app.settle(50);
    QVERIFY(!app.findItem("setup_next_step_2")->isEnabled());
    wizard->next(); // nothing happens without a folder
    QCOMPARE(app.gatePage(), QStringLiteral("setup"));
}

// The offer opens after the wizard is done, over the sign-in page. Accepting it there must start
// the sync without waiting for a sign-in.
void TestSetupWizard::importOfferStartsTheSync()
{
    AppFixture app;
    // The content is no JPEG: the offer counts files by name, and the sync below still has to
    // reach "done" with files it cannot read as photos.
    QVERIFY(testsupport::writeFile(app.documentsPath() + "/IMG_1.JPG", "not really a photo"));
    // Sub-folders are included by default: the nested photo counts, the hidden folder's does not.
    QVERIFY(testsupport::writeFile(app.documentsPath() + "/2024/IMG_2.jpg", "nested"));
    QVERIFY(testsupport::writeFile(app.documentsPath() + "/.thumbnails/IMG_3.jpg", "hidden, not counted"));
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
    SetupWizard *wizard = wizardOf(app);
    QTRY_VERIFY(!wizard->loadingDefault());
    wizard->next();
    wizard->next();
    wizard->next(); // finish
    QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));
    // Searched from the window, since the gate has already left the setup page.
    QObject *dialog = app.window()->findChild<QObject *>("setup_import_dialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    // Two of the three files count: IMG_1.JPG and 2024/IMG_2.jpg, but not the one under
    // ".thumbnails".
    QVERIFY(dialog->property("text").toString().startsWith("Found 2 images in the selected folder."));
    app.settle(300);
    app.screenshot("frame_setup_import_offer");
    LogCapture log;
    QVERIFY(app.click("setup_import_accept"));
    // The sync runs on the chosen folder, where the photos are, and not on the library folder
    // inside it.
    QTRY_COMPARE(log.messages(LogLevel::Info, "SyncProvider").filter("Sync started: "),
                 QStringList({"Sync started: " + app.documentsPath()}));
    QTRY_VERIFY(app.services().sync().state().status == SyncStatus::done);
    QVERIFY(!dialog->property("opened").toBool());
}

// A regular file stands where the library folder should be, so opening the saved root fails on any
// system without touching permissions.
void TestSetupWizard::unopenableSavedRootReturnsToWizard()
{
    AppFixture app;
    const QString file = app.documentsPath() + "/not-a-folder";
    QVERIFY(testsupport::writeFile(file, "x"));
    // Written straight to the preferences before the start, as if left by an earlier run.
    app.preferences.setString("library_root_path", file);
    QVERIFY2(app.start(), qPrintable(app.errors()));
    QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
    QQuickItem *banner = app.findItem("setup_load_error_banner");
    QVERIFY(banner && banner->isVisible());
    // The bracket opens the reason for the failure; only the fixed part before it is compared.
    QVERIFY(banner->property("text").toString().startsWith("Could not open your library folder ("));
    app.screenshot("frame_setup_load_error_light_400x800");
    QVERIFY(app.click("setup_dismiss_error"));
    QTRY_VERIFY(!app.findItem("setup_load_error_banner")->isVisible());
    // The root that cannot be opened must not stay in the preferences, or the next start would run
    // into the same failure.
    QCOMPARE(app.preferences.getString("library_root_path"), std::nullopt);
}

QTEST_MAIN(TestSetupWizard)
#include "test_setup_wizard.moc"
