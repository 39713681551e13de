// The catch sheets, the location picker and the pending photos screen in the running application:
// placing a pending photo (picker, then the add-catch sheet) and what leaves it pending, the
// details form's rules on screen, the searchable drop-down's custom entry, the picker's typed
// coordinates and venue search, deleting a pending photo, the home banner and the edit sheet
// opened from the trip page.
#include <QtTest>

#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "map/map_view.h"
#include "pending_photos_state.h"
#include "poi_type_selector_state.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/log.h"

// A statically linked QML module has to be imported by name, or its types are not registered and
// "import Lunkerlog" fails in the helper below.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
// Relative to the Lunkerlog folder under the root. The same string is expected later in the saved
// catch, so a photo that was moved or renamed on the way would show up.
const QString kPendingPath = QStringLiteral("photos/pending/p1.jpg");
const QByteArray kWeather = R"({"temperatureHighCelsius":18.5,"temperatureLowCelsius":9.0,"weatherCode":3})";

// Pages change with a transition, and clicks sent during it may miss their target. Gives false
// after three seconds; the page stack must already exist, so call it after the shell has started.
bool stackIdle(AppFixture &app)
{
    return QTest::qWaitFor([&app] { return !app.findItem("pageStack")->property("busy").toBool(); }, 3000);
}

// Focuses the text input of the field `name` and types `text` into it.
bool typeInto(AppFixture &app, const QString &name, const QString &text, bool clearFirst = false)
{
    // The named item is the whole field; the keys have to go to the input inside it. False means
    // that the field or its input was not found, not that the text was refused.
    QQuickItem *field = app.findItem(name);
    QQuickItem *input = field ? field->findChild<QQuickItem *>(QStringLiteral("text_input")) : nullptr;
    if (!input)
        return false;
    input->forceActiveFocus();
    // Clearing sets the property directly instead of sending keys. Without it the new text joins
    // what is already there; with an empty text the call just empties the field.
    if (clearFirst)
        input->setProperty("text", QString());
    // Characters go in one key press at a time, so the field's own filter judges each of them as
    // it would a user's typing. Use plain ASCII text. Callers compare inputText afterwards when
    // they need to know what was accepted.
    for (const QChar c : text)
        QTest::keyClick(app.window(), c.toLatin1());
    return true;
}

// Scrolls the nearest flickable around the item `name` so that the item is in view.
void reveal(AppFixture &app, const QString &name)
{
    // With no such item the loop does not run and nothing scrolls; the click that follows is what
    // fails.
    QQuickItem *item = app.findItem(name);
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        // Matching by class name avoids a private Qt header and also accepts types derived from
        // it, such as a list view.
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            return;
        // Leaves 40 pixels above the item. The lower bound of 0 on the scroll range matters when
        // the content is shorter than the view, because clamp needs its limits in order. With the
        // item at 700, content of 900 and a view of 500, the wish is 660 but the range ends at
        // 400, so 400 is set.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 40;
        const qreal bottom = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
        p->setProperty("contentY", std::clamp<qreal>(top, 0, bottom));
        app.settle(50);
        return;
    }
}

// A missing field gives a marker with its name instead of an empty string, so a comparison with an
// empty text cannot pass by accident and the failure message says which field was absent.
QString inputText(AppFixture &app, const QString &name)
{
    QQuickItem *field = app.findItem(name);
    QQuickItem *input = field ? field->findChild<QQuickItem *>(QStringLiteral("text_input")) : nullptr;
    return input ? input->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Opens a page of the module on the page stack, or makes a component under the window's content.
QObject *qmlHelper(AppFixture &app)
{
    // The functions live in a small inline QML object because Pages and Qt.createComponent are
    // reached from QML. Both the component and the helper belong to the window, so they last as
    // long as it does; a new pair is made at every call.
    auto *component = new QQmlComponent(&app.engine(), app.window());
    component->setData(QByteArrayLiteral(
                           "import QtQuick\nimport Lunkerlog\nQtObject {\n"
                           "  function open(path, props) { return Pages.open(path, props) }\n"
                           "  function make(path, parentItem) {\n"
                           "    const c = Qt.createComponent('qrc:/qt/qml/Lunkerlog/qml/' + path)\n"
                           "    if (c.status !== Component.Ready) { console.warn(c.errorString()); return null }\n"
                           "    return c.createObject(parentItem, {})\n"
                           "  }\n}\n"),
                       QUrl(QStringLiteral("qrc:/lunkerlog_test/helper.qml")));
    QObject *helper = component->create();
    if (helper)
        helper->setParent(app.window());
    return helper;
}

QQuickItem *openPage(AppFixture &app, const QString &path, const QVariantMap &properties = {})
{
    QVariant item;
    // Functions written in QML without type annotations take and return QVariant, so the arguments
    // must be wrapped exactly like this for the call to be found. If no item comes back the result
    // is null, which the callers check.
    QMetaObject::invokeMethod(qmlHelper(app), "open", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, path),
                              Q_ARG(QVariant, properties));
    return item.value<QQuickItem *>();
}

QQuickItem *make(AppFixture &app, const QString &path)
{
    QVariant item;
    // The new item is parented to the window's content item, next to the shell and not on the page
    // stack. It has no layout around it, so the caller sets its width and raises it above the
    // shell.
    QMetaObject::invokeMethod(qmlHelper(app), "make", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, path),
                              Q_ARG(QVariant, QVariant::fromValue(app.window()->contentItem())));
    return item.value<QQuickItem *>();
}

bool startShell(AppFixture &app)
{
    if (!app.start())
        return false;
    // Starting returns before the first page is settled, so wait for the gate to reach the shell.
    // On failure the tests print the errors the fixture has gathered.
    return QTest::qWaitFor([&app] { return app.gatePage() == QStringLiteral("shell"); }, 5000);
}

// One pending photo, with or without a capture time, whose file is in the library.
void addPending(AppFixture &app, std::optional<DateTime> date)
{
    PendingPhoto photo;
    // The id ends up in the item names the tests click, such as pending_assign_p1 and
    // pending_delete_p1.
    photo.id = QStringLiteral("p1");
    photo.imagePath = kPendingPath;
    photo.date = date;
    // The file is written before the photo is recorded, so the record does not point at nothing at
    // any moment. Its content is no image; the tests check just that the path still exists.
    QDir(app.rootPath()).mkpath(QStringLiteral("Lunkerlog/photos/pending"));
    QFile file(QDir(app.rootPath()).filePath(QStringLiteral("Lunkerlog/") + kPendingPath));
    file.open(QIODevice::WriteOnly);
    file.write("not really a jpeg");
    file.close();
    blockingWait(app.services().pendingPhotos().addPendingPhoto(photo));
}

// Opens the pending photos screen and, through "Assign location", the picker; taps the map.
bool pickForPending(AppFixture &app)
{
    // Ends with the picker open and settled and with nothing picked. Callers go on with tapMap, or
    // leave the picker to test that case.
    if (!openPage(app, QStringLiteral("screens/PendingPhotosScreen.qml")) || !stackIdle(app))
        return false;
    app.settle(100);
    if (!app.click(QStringLiteral("pending_assign_p1")))
        return false;
    if (!QTest::qWaitFor([&app] { return shown(app, QStringLiteral("location_picker_page")); }, 3000) ||
        !stackIdle(app))
        return false;
    app.settle(200);
    return true;
}

// Clicks the middle of the picker's map; gives the position under the click.
std::optional<MapCoordinate> tapMap(AppFixture &app)
{
    auto *map = qobject_cast<MapView *>(app.findItem(QStringLiteral("location_picker_map")));
    if (!map)
        return std::nullopt;
    // The click lands on a whole pixel, so the position is computed from the rounded point and not
    // from the exact middle. For a map 375 wide the middle is 187.5, and half a pixel would be
    // enough to break the exact comparison with the saved catch. Reading the position after the
    // click relies on the tap not moving the camera.
    const QPoint at = map->mapToScene(QPointF(map->width() / 2, map->height() / 2)).toPoint();
    QTest::mouseClick(app.window(), Qt::LeftButton, Qt::NoModifier, at);
    return map->toCoordinate(map->mapFromScene(QPointF(at)));
}

bool confirmAndWaitForSheet(AppFixture &app)
{
    // The confirm button is enabled once a position has been picked, and that can come a moment
    // after the tap, so poll for it instead of clicking at once.
    if (!QTest::qWaitFor([&app] { return app.findItem(QStringLiteral("location_picker_confirm"))->isEnabled(); }, 2000))
        return false;
    if (!app.click(QStringLiteral("location_picker_confirm")))
        return false;
    if (!QTest::qWaitFor([&app] { return shown(app, QStringLiteral("add_catch_title")); }, 3000))
        return false;
    // The title can already count as shown while the sheet is still opening and the picker
    // leaving. Both have to come to rest before keys and clicks are sent.
    app.settle(400);
    return stackIdle(app);
}
} // namespace

// The tests that need the application each build their own fixture, so no catch or photo carries
// over from one to the next. The pin tag test works on the state object alone.
class TestCatchSheets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placingAPendingPhotoMakesACatch();
    void refusedCatchKeepsTheForm();
    void leavingPickerOrSheetKeepsThePhoto();
    void customValueBecomesAnOption();
    void pickerCoordinatesAndVenues();
    void deleteKeepsTheFile();
    void bannerAndEmptyScreen();
    void editSheetFromTheTripPage();
    void pinTagSelection();
};

// "Unknown date" on the card; the picker's tap, then the sheet: a cleared title saves nothing, the
// weight filter refuses a second point and letters, a species typed but not chosen stays absent;
// the catch is dated at the moment of saving and points at the pending file.
void TestCatchSheets::placingAPendingPhotoMakesACatch()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    // The weather path gets a real answer and everything else a 404, so weather on the trip can
    // only have come from this reply. It is installed before the start, so that no request is made
    // without it.
    app.server.setHandler([](const testsupport::RecordedRequest &request) {
        return request.path == "/api/weather" ? testsupport::CannedReply{200, kWeather}
                                               : testsupport::CannedReply{404, "{}"};
    });
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    addPending(app, std::nullopt);

    QVERIFY(openPage(app, QStringLiteral("screens/PendingPhotosScreen.qml")));
    QVERIFY(stackIdle(app));
    app.settle(100);
    QCOMPARE(textOf(app, "pending_photo_name"), QStringLiteral("p1.jpg"));
    QCOMPARE(textOf(app, "pending_photo_date"), QStringLiteral("Unknown date"));
    app.screenshot("catch_pending_photos_light_400x800");
    QVERIFY(app.click("pending_assign_p1"));
    QTRY_VERIFY(shown(app, "location_picker_page"));
    QVERIFY(stackIdle(app));
    app.settle(200);
    QVERIFY(!app.findItem("location_picker_confirm")->isEnabled());
    auto *map = qobject_cast<MapView *>(app.findItem("location_picker_map"));
    QVERIFY(map);
    const double zoom = map->zoom();
    const std::optional<MapCoordinate> tapped = tapMap(app);
    QVERIFY(tapped);
    QTRY_VERIFY(shown(app, "location_picker_pin"));
    QCOMPARE(map->zoom(), zoom); // a tap picks; it does not move the camera
    QVERIFY(confirmAndWaitForSheet(app));

    QCOMPARE(textOf(app, "add_catch_title"), QStringLiteral("Add Catch"));
    QCOMPARE(textOf(app, "add_catch_venue_text"), QStringLiteral("No venue matched"));
    QVERIFY(!shown(app, "add_catch_date"));
    QVERIFY(textOf(app, "add_catch_position").contains(QChar(0x00B0)));
    app.screenshot("catch_add_catch_sheet_light_400x800");

    // Without a title nothing happens.
    QVERIFY(typeInto(app, "catch_title_field", QString(), true));
    reveal(app, "catch_save_button");
    QVERIFY(app.click("catch_save_button"));
    // There is no event to wait for when nothing should happen, so give a wrong save time to
    // appear before checking that the sheet is open and the journal empty.
    app.settle(300);
    QVERIFY(shown(app, "add_catch_title"));
    QVERIFY(app.services().catches().catches().isEmpty());

    QVERIFY(typeInto(app, "catch_title_field", "Evening Pike"));
    // The second point, the x and the minus are dropped and the other characters stay, leaving
    // 2.55. In the default kilograms that is the 2550 grams expected below.
    QVERIFY(typeInto(app, "catch_weight_field", "2.5.x-5"));
    QCOMPARE(inputText(app, "catch_weight_field"), QStringLiteral("2.55"));
    QVERIFY(typeInto(app, "catch_species_field", "Carp"));
    app.settle(200);
    QTest::keyClick(app.window(), Qt::Key_Escape); // closes the list only
    app.settle(200);
    QVERIFY(shown(app, "add_catch_title"));
    const DateTime before = DateTime::now();
    reveal(app, "catch_save_button");
    QVERIFY(app.click("catch_save_button"));
    // The catch is saved and the photo leaves the pending list in separate steps, so each is
    // waited for on its own.
    QTRY_COMPARE(app.services().catches().catches().size(), 1);
    QTRY_VERIFY(app.services().pendingPhotos().photos().isEmpty());

    const Catch made = app.services().catches().catches().first();
    QCOMPARE(made.title, QStringLiteral("Evening Pike"));
    QVERIFY(!made.species);
    QCOMPARE(made.weightGrams, std::optional<double>(2550));
    QCOMPARE(made.imagePaths, QStringList{kPendingPath});
    QCOMPARE(made.latitude, tapped->latitude);
    QCOMPARE(made.longitude, tapped->longitude);
    // The photo had no capture time, so the date must lie between just before the save and now,
    // with a second's slack on both sides.
    QVERIFY(made.date.toQDateTime() >= before.toQDateTime().addSecs(-1));
    QVERIFY(made.date.toQDateTime() <= QDateTime::currentDateTime().addSecs(1));
    // The catch refers to the file where it lies, so placing the photo must not move or delete it.
    QVERIFY(QFile::exists(QDir(app.rootPath()).filePath(QStringLiteral("Lunkerlog/") + kPendingPath)));
    // The day gets its trip, with the weather, as a synced day does: no "Fetch Weather" needed.
    QTRY_COMPARE(app.services().trips().trips().size(), 1);
    // The trip can exist before its weather has arrived, hence a second wait. The 3 is the code in
    // the canned reply.
    QTRY_COMPARE(app.services().trips().trips().first().weatherCode, std::optional<int>(3));
    QCOMPARE(app.services().trips().trips().first().date, normalizeDate(made.date));
}

// The journal refuses a catch of 99999 kg: the sheet stays open with every field as typed and
// says why; the field showed the limit, in kg, before Save. Fixed, the same sheet saves. The
// fields capitalise as typed: words in the title, sentences in the notes.
void TestCatchSheets::refusedCatchKeepsTheForm()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    addPending(app, std::nullopt);
    QVERIFY(pickForPending(app));
    QVERIFY(tapMap(app));
    QVERIFY(confirmAndWaitForSheet(app));

    // This pointer is valid as long as the sheet stays open. Its last use is before the save that
    // succeeds and closes the sheet.
    QQuickItem *weight = app.findItem("catch_weight_field");
    QCOMPARE(weight->property("label").toString(), QStringLiteral("Weight"));
    QCOMPARE(weight->property("suffixText").toString(), QStringLiteral("kg"));
    QCOMPARE(app.findItem("catch_length_field")->property("label").toString(), QStringLiteral("Length"));
    QCOMPARE(app.findItem("catch_length_field")->property("suffixText").toString(), QStringLiteral("cm"));

    QVERIFY(typeInto(app, "catch_title_field", "big pike", true));
    QCOMPARE(inputText(app, "catch_title_field"), QStringLiteral("Big Pike"));
    QVERIFY(typeInto(app, "catch_weight_field", "99999"));
    // The message is a hint and does not block: the number stays in the field and Save can still
    // be pressed, which is how the refusal by the journal is reached.
    QCOMPARE(weight->property("errorText").toString(), QStringLiteral("Must be under 500 kg"));
    reveal(app, "catch_notes_field");
    QVERIFY(typeInto(app, "catch_notes_field", "nice fish. released"));
    QCOMPARE(inputText(app, "catch_notes_field"), QStringLiteral("Nice fish. Released"));
    app.screenshot("catch_add_catch_sheet_limit_light_400x800");

    reveal(app, "catch_save_button");
    QVERIFY(app.click("catch_save_button"));
    QTRY_COMPARE(textOf(app, "catch_form_error"), QStringLiteral("Invalid catch data"));
    app.settle(300);
    QVERIFY(shown(app, "add_catch_title"));
    QVERIFY(shown(app, "catch_form_error"));
    QCOMPARE(inputText(app, "catch_title_field"), QStringLiteral("Big Pike"));
    QCOMPARE(inputText(app, "catch_weight_field"), QStringLiteral("99999"));
    QCOMPARE(inputText(app, "catch_notes_field"), QStringLiteral("Nice fish. Released"));
    QVERIFY(app.services().catches().catches().isEmpty());
    // The photo may leave the list only once a catch has been stored; otherwise a refused save
    // would lose it for the second attempt.
    QCOMPARE(app.services().pendingPhotos().photos().size(), 1);

    // The old text has to go first, or the 9 would join the 99999 already there. Kilograms again:
    // 9 becomes 9000 grams.
    QVERIFY(typeInto(app, "catch_weight_field", "9", true));
    QCOMPARE(weight->property("errorText").toString(), QString());
    reveal(app, "catch_save_button");
    QVERIFY(app.click("catch_save_button"));
    QTRY_COMPARE(app.services().catches().catches().size(), 1);
    QTRY_VERIFY(!shown(app, "add_catch_title"));
    const Catch made = app.services().catches().catches().first();
    QCOMPARE(made.title, QStringLiteral("Big Pike"));
    QCOMPARE(made.weightGrams, std::optional<double>(9000));
    QCOMPARE(made.description, std::optional<QString>(QStringLiteral("Nice fish. Released")));
    QTRY_VERIFY(app.services().pendingPhotos().photos().isEmpty());
}

void TestCatchSheets::leavingPickerOrSheetKeepsThePhoto()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    // With a capture time the card shows the date alone, and the sheet shows date and time.
    addPending(app, DateTime::local(2024, 5, 18, 6, 42));

    QVERIFY(pickForPending(app));
    // Going back without a tap returns to the same screen with the photo still on it.
    QVERIFY(app.click("page_back"));
    QTRY_VERIFY(!shown(app, "location_picker_page"));
    QVERIFY(stackIdle(app));
    QCOMPARE(textOf(app, "pending_photo_date"), QStringLiteral("May 18, 2024"));

    // The pending screen is still on the stack, so the picker is opened from it directly;
    // pickForPending would open a second one.
    QVERIFY(app.click("pending_assign_p1"));
    QTRY_VERIFY(shown(app, "location_picker_page"));
    QVERIFY(stackIdle(app));
    app.settle(200);
    QVERIFY(tapMap(app));
    QVERIFY(confirmAndWaitForSheet(app));
    QCOMPARE(textOf(app, "add_catch_date"), QStringLiteral("May 18, 2024 6:42 AM"));
    // No drop-down list is open here, so Escape closes the sheet itself. In the tests where a list
    // is open, the first Escape closes just the list.
    QTest::keyClick(app.window(), Qt::Key_Escape);
    QTRY_VERIFY(!shown(app, "add_catch_title"));
    app.settle(300);
    QVERIFY(app.services().catches().catches().isEmpty());
    QCOMPARE(app.services().pendingPhotos().photos().size(), 1);
    QVERIFY(shown(app, "pending_photos_screen"));
}

// "Other (custom)…" adds a method the list did not have; the list then offers it, bold, as the
// current value. Saved with the title unchanged, the catch is "New Catch".
void TestCatchSheets::customValueBecomesAnOption()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(1280, 800);
    addPending(app, DateTime::local(2024, 5, 18, 6, 42));
    QVERIFY(pickForPending(app));
    QVERIFY(tapMap(app));
    QVERIFY(confirmAndWaitForSheet(app));

    // The filter ignores case and matches inside the name: "TRO" finds Sonaghan Trout and hides
    // Pike.
    QVERIFY(typeInto(app, "catch_species_field", "TRO"));
    app.settle(200);
    QVERIFY(shown(app, "catch_species_option_Sonaghan Trout"));
    QVERIFY(!shown(app, "catch_species_option_Pike"));
    // Clicking the option is what sets the species. Text that was merely typed is not saved, as
    // the first test shows with Carp.
    QVERIFY(app.click("catch_species_option_Brown Trout"));
    app.settle(200);

    reveal(app, "catch_method_field");
    QVERIFY(typeInto(app, "catch_method_field", "zzz"));
    app.settle(200);
    // The custom entry is still offered when the filter text is "zzz".
    QVERIFY(app.click("catch_method_custom"));
    QTRY_VERIFY(shown(app, "catch_method_custom_dialog_field"));
    app.settle(300);
    QVERIFY(app.click("catch_method_custom_dialog_add")); // empty: nothing happens
    app.settle(100);
    QVERIFY(shown(app, "catch_method_custom_dialog_field"));
    // The spaces around the name are typed on purpose; the field and the saved catch both hold the
    // trimmed "Trolling".
    QVERIFY(typeInto(app, "catch_method_custom_dialog_field", "  Trolling "));
    QVERIFY(app.click("catch_method_custom_dialog_add"));
    QTRY_VERIFY(!shown(app, "catch_method_custom_dialog_field"));
    QCOMPARE(inputText(app, "catch_method_field"), QStringLiteral("Trolling"));
    // Typing filters without changing the value; the current value is offered.
    QVERIFY(typeInto(app, "catch_method_field", "Tro", true));
    app.settle(200);
    QVERIFY(shown(app, "catch_method_option_Trolling"));
    QVERIFY(!shown(app, "catch_method_option_Float"));
    app.screenshot("catch_add_catch_sheet_light_1280x800");
    QTest::keyClick(app.window(), Qt::Key_Escape); // closes the list only
    app.settle(200);
    QVERIFY(shown(app, "add_catch_title"));

    reveal(app, "catch_save_button");
    QVERIFY(app.click("catch_save_button"));
    QTRY_COMPARE(app.services().catches().catches().size(), 1);
    const Catch made = app.services().catches().catches().first();
    QCOMPARE(made.title, QStringLiteral("New Catch"));
    QCOMPARE(made.species, std::optional<QString>(QStringLiteral("Brown Trout")));
    QCOMPARE(made.method, std::optional<QString>(QStringLiteral("Trolling")));
    // Unlike an undated photo, this one passes its capture time on to the catch, to the minute and
    // regardless of when Save was pressed.
    QCOMPARE(made.date, DateTime::local(2024, 5, 18, 6, 42));
}

// Typed coordinates: 95 is refused with its message and picks nothing, a lone minus is not a
// number, 90 and -180 are picked. A river with a two-point outline: camera at its position at
// zoom 13, nothing drawn; clearing the search goes back to the home country.
void TestCatchSheets::pickerCoordinatesAndVenues()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    Venue river;
    river.id = QStringLiteral("shannon");
    river.name = QStringLiteral("River Shannon");
    river.type = VenueType::river;
    river.country = QStringLiteral("IE");
    river.latitude = 53.35;
    river.longitude = -7.95;
    river.boundaryPoints = BoundaryPoints{{53.3, -7.9}, {53.4, -8.0}};
    blockingWait(app.services().venueList().upsertVenue(river));

    // Opened on its own, without a pending photo behind it, so its confirmed signal can be watched
    // directly.
    QQuickItem *page = openPage(app, QStringLiteral("screens/LocationPickerPage.qml"));
    QVERIFY(page);
    QVERIFY(stackIdle(app));
    app.settle(200);
    auto *map = qobject_cast<MapView *>(app.findItem("location_picker_map"));
    QVERIFY(map);
    QCOMPARE(map->latitude(), 53.5); // Ireland's centre and zoom
    QCOMPARE(map->zoom(), 7.0);

    QVERIFY(app.click("location_picker_manual"));
    app.settle(100);
    QVERIFY(typeInto(app, "location_picker_latitude", "95"));
    // The x is dropped but the leading minus stays, because a longitude may be negative. The
    // weight field refuses the minus as well.
    QVERIFY(typeInto(app, "location_picker_longitude", "-1x0"));
    QCOMPARE(inputText(app, "location_picker_longitude"), QStringLiteral("-10"));
    QVERIFY(app.click("location_picker_apply"));
    app.settle(100);
    // Each field is judged separately: -10 is fine and gets no message, yet the pair is not picked
    // while the latitude is out of range.
    QCOMPARE(app.findItem("location_picker_latitude")->property("errorText").toString(),
             QStringLiteral("Must be between -90 and 90"));
    QCOMPARE(app.findItem("location_picker_longitude")->property("errorText").toString(), QString());
    QVERIFY(!app.findItem("location_picker_confirm")->isEnabled());
    app.screenshot("catch_location_picker_light_400x800");

    // A lone minus has to pass the key filter, since it may begin a number. It is caught on
    // applying, with a different message from the range error.
    QVERIFY(typeInto(app, "location_picker_latitude", "-", true));
    QVERIFY(app.click("location_picker_apply"));
    app.settle(100);
    QCOMPARE(app.findItem("location_picker_latitude")->property("errorText").toString(),
             QStringLiteral("Enter a valid number"));
    // Both limits are inclusive, so the extreme values themselves must be accepted.
    QVERIFY(typeInto(app, "location_picker_latitude", "90", true));
    QVERIFY(typeInto(app, "location_picker_longitude", "-180", true));
    QTest::keyClick(app.window(), Qt::Key_Return); // submitting a field applies
    QTRY_VERIFY(app.findItem("location_picker_confirm")->isEnabled());
    QVERIFY(!shown(app, "location_picker_manual_entry"));
    QCOMPARE(map->zoom(), 14.0);

    // Venue search ignores case and matches inside the name, so "shan" finds River Shannon.
    QVERIFY(typeInto(app, "location_picker_search", "shan"));
    app.settle(200);
    QVERIFY(app.click("location_picker_venue_River Shannon"));
    app.settle(100);
    QCOMPARE(map->zoom(), 13.0);
    QCOMPARE(map->latitude(), 53.35);
    QVERIFY(!shown(app, "location_picker_boundary_line"));
    QVERIFY(!shown(app, "location_picker_boundary_area"));
    QVERIFY(app.click("location_picker_search_clear"));
    app.settle(100);
    QCOMPARE(map->zoom(), 7.0);
    // Choosing or clearing a venue never moved the pin.
    QSignalSpy confirmed(page, SIGNAL(confirmed(double, double)));
    // The spy must exist before this click. It takes the signal by its text because the page is
    // known here only as a QQuickItem, which has no such member to point to.
    QVERIFY(app.click("location_picker_confirm"));
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.first().at(0).toDouble(), 90.0);
    QCOMPARE(confirmed.first().at(1).toDouble(), -180.0);
}

void TestCatchSheets::deleteKeepsTheFile()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    addPending(app, std::nullopt);
    QVERIFY(openPage(app, QStringLiteral("screens/PendingPhotosScreen.qml")));
    QVERIFY(stackIdle(app));
    app.settle(100);

    QVERIFY(app.click("pending_delete_p1"));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300);
    QCOMPARE(textOf(app, "dialog_title"), QStringLiteral("Delete pending photo?"));
    QVERIFY(app.click("pending_delete_cancel"));
    app.settle(300);
    QCOMPARE(app.services().pendingPhotos().photos().size(), 1);

    QVERIFY(app.click("pending_delete_p1"));
    QTRY_VERIFY(app.services().prompts().asking());
    app.settle(300);
    QVERIFY(app.click("pending_delete_confirm"));
    QTRY_VERIFY(app.services().pendingPhotos().photos().isEmpty());
    // Checks the database as well as the list in memory, so a photo that was only hidden from the
    // screen would be noticed.
    QVERIFY(blockingWait(app.services().database().getAllPendingPhotos()).isEmpty());
    // Deleting removes the record and leaves the image file on disk.
    QVERIFY(QFile::exists(QDir(app.rootPath()).filePath(QStringLiteral("Lunkerlog/") + kPendingPath)));
    QTRY_VERIFY(shown(app, "pending_photos_empty"));
    // The card may already be gone or still exist unseen while it is being removed; both count.
    QVERIFY(!app.findItem("pending_photo_p1") || !shown(app, "pending_photo_p1"));
}

// The banner: "1 photo need attention", no space at all with none; tapping it opens the screen.
// The "Add a Catch" card starts the photo chooser.
void TestCatchSheets::bannerAndEmptyScreen()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    QQuickItem *banner = make(app, QStringLiteral("parts/home/PendingPhotosBanner.qml"));
    QVERIFY(banner);
    banner->setWidth(360);
    // Lifts the banner above the shell's own pages, so that the later click lands on it.
    banner->setZ(10);
    QCOMPARE(banner->implicitHeight(), 0.0);
    QVERIFY(!banner->isVisible());

    // The photo is added after the banner was made, so this also shows that it follows the list
    // without being created again.
    addPending(app, std::nullopt);
    QTRY_VERIFY(banner->isVisible());
    QCOMPARE(textOf(app, "home_pending_banner_title"), QStringLiteral("1 photo need attention"));
    QVERIFY(banner->implicitHeight() > 12);
    QVERIFY(app.click("home_pending_banner"));
    QTRY_VERIFY(shown(app, "pending_photos_screen"));
    QVERIFY(stackIdle(app));
    QVERIFY(!shown(app, "pending_photos_empty"));

    // Removing the last photo while the screen is open has to switch it to its empty state and
    // collapse the banner behind it.
    blockingWait(app.services().pendingPhotos().removePendingPhoto(QStringLiteral("p1")));
    QTRY_VERIFY(shown(app, "pending_photos_empty"));
    QCOMPARE(banner->implicitHeight(), 0.0);
    app.screenshot("catch_pending_photos_empty_light_400x800");
    QVERIFY(app.click("page_back"));
    QVERIFY(stackIdle(app));

    QQuickItem *card = make(app, QStringLiteral("parts/home/AddCatchCard.qml"));
    QVERIFY(card);
    card->setWidth(360);
    card->setZ(10);
    app.settle(100);
    QVERIFY(app.click("home_add_photo_cta"));
    QTRY_COMPARE(app.platform.chooserTitles, QStringList{"Pick Photos"});
}

// The trip page's edit button: weight and length in the add sheet's units (kg and cm, then lb and
// in); letters, signs and a second point are refused as typed; a value left as shown is kept
// exactly; an emptied field clears it; the other fields are stored trimmed, title and photos stay.
void TestCatchSheets::editSheetFromTheTripPage()
{
    AppFixture app({.savedRoot = true, .signedIn = true});
    {
        // A separate database service writes the catch before the application starts and is
        // destroyed at the end of this block, so the two do not use the same folder at once. The
        // catch is given no id here; it is read back from the running application below.
        DatabaseService db;
        blockingWait(db.configure(app.rootPath()));
        Catch c;
        c.title = QStringLiteral("Big Pike");
        c.species = QStringLiteral("Pike");
        c.weightGrams = 2500;
        c.latitude = 53.0;
        c.longitude = -8.0;
        c.date = DateTime::local(2025, 5, 10, 7);
        c.imagePaths = {QStringLiteral("photos/2025/05/c.jpg")};
        blockingWait(db.saveCatch(c));
    }
    QVERIFY2(startShell(app), qPrintable(app.errors()));
    app.resize(400, 800);
    QTRY_COMPARE(app.services().catches().catches().size(), 1);
    const QString id = app.services().catches().catches().first().id;
    // Must be in place before the first save, whose log line is checked further down.
    LogCapture log;

    QVERIFY(openPage(app, QStringLiteral("screens/TripDetailPage.qml"),
                     {{QStringLiteral("day"), QDateTime(QDate(2025, 5, 10), QTime(0, 0))}}));
    QVERIFY(stackIdle(app));
    app.settle(300);
    QTRY_VERIFY(app.findItem("edit_catch_" + id));
    auto *flick = app.findItem("tripDetailPage")->findChild<QQuickItem *>("page_content");
    const auto openSheet = [&] {
        // The click fails while the button is out of view, so scroll 200 pixels and try again, up
        // to 20 times. If it never succeeds, the wait for the sheet below gives false.
        for (int i = 0; i < 20 && !app.click("edit_catch_" + id); ++i) { // scroll it into view
            if (flick)
                flick->setProperty("contentY", flick->property("contentY").toReal() + 200);
            app.settle(50);
        }
        if (!QTest::qWaitFor([&] { return shown(app, "edit_catch_title"); }, 3000))
            return false;
        app.settle(400);
        return true;
    };
    const auto save = [&] {
        reveal(app, "edit_catch_save");
        // Succeeds only if the sheet closes, so a save that was refused and left it open counts as
        // a failure.
        return app.click("edit_catch_save") && QTest::qWaitFor([&] { return !shown(app, "edit_catch_title"); }, 3000);
    };
    QVERIFY(openSheet());
    QCOMPARE(inputText(app, "edit_catch_weight"), QStringLiteral("2.5"));
    QCOMPARE(app.findItem("edit_catch_weight")->property("label").toString(), QStringLiteral("Weight"));
    QCOMPARE(app.findItem("edit_catch_weight")->property("suffixText").toString(), QStringLiteral("kg"));
    QCOMPARE(app.findItem("edit_catch_length")->property("suffixText").toString(), QStringLiteral("cm"));
    QCOMPARE(inputText(app, "edit_catch_species"), QStringLiteral("Pike"));
    app.screenshot("catch_edit_catch_sheet_light_400x800");

    QVERIFY(typeInto(app, "edit_catch_weight", "abc4.5kg", true));
    QCOMPARE(inputText(app, "edit_catch_weight"), QStringLiteral("4.5"));
    // The minus, the x and the second point are dropped, which leaves 35.55 centimetres, stored as
    // 355.5 millimetres.
    QVERIFY(typeInto(app, "edit_catch_length", "-3x5.5.5", true));
    QCOMPARE(inputText(app, "edit_catch_length"), QStringLiteral("35.55"));
    QVERIFY(typeInto(app, "edit_catch_method", " Float ", true));
    QVERIFY(typeInto(app, "edit_catch_species", "", true));
    QVERIFY(save());
    Catch saved = app.services().catches().catches().first();
    QCOMPARE(saved.weightGrams, std::optional<double>(4500));
    QCOMPARE(saved.lengthMm, std::optional<double>(355.5));
    QVERIFY(!saved.species);
    QCOMPARE(saved.method, std::optional<QString>(QStringLiteral("Float")));
    QCOMPARE(saved.title, QStringLiteral("Big Pike"));
    QCOMPARE(saved.imagePaths, QStringList{"photos/2025/05/c.jpg"});
    QVERIFY(log.contains(LogLevel::Info, "EditCatchSheet", "Saved edits for catch " + id));
    QCOMPARE(blockingWait(app.services().database().getAllCatches()).first().method,
             std::optional<QString>(QStringLiteral("Float")));

    // Imperial: pounds and inches; saved untouched, the grams stay as they were.
    blockingWait(app.services().settings().setUnitSystem(UnitSystem::imperial));
    QVERIFY(openSheet());
    // 4500 g is 9.9208 lb, shown as 9.921, and 355.5 mm is 13.996 in, shown as 14.0. Converted
    // back, these would give about 4500.09 g and 355.6 mm, so the exact comparisons after saving
    // fail if untouched fields are written from their rounded text.
    QCOMPARE(inputText(app, "edit_catch_weight"), QStringLiteral("9.921"));
    QCOMPARE(app.findItem("edit_catch_weight")->property("suffixText").toString(), QStringLiteral("lb"));
    QCOMPARE(inputText(app, "edit_catch_length"), QStringLiteral("14.0"));
    QCOMPARE(app.findItem("edit_catch_length")->property("suffixText").toString(), QStringLiteral("in"));
    QVERIFY(save());
    saved = app.services().catches().catches().first();
    QCOMPARE(saved.weightGrams, std::optional<double>(4500));
    QCOMPARE(saved.lengthMm, std::optional<double>(355.5));

    // An emptied weight clears it.
    QVERIFY(openSheet());
    QVERIFY(typeInto(app, "edit_catch_weight", "", true));
    QVERIFY(save());
    // An emptied weight is stored as no value, not as zero.
    QVERIFY(!app.services().catches().catches().first().weightGrams);
}

// The selection keeps the order of adding; the last custom tag added shows as a chip until saved.
void TestCatchSheets::pinTagSelection()
{
    PoiTypeSelectorState st;
    st.setCustomTags({"Bait Shop"});
    QCOMPARE(st.buttonText(), QStringLiteral("Select at least one tag"));
    // Spaces alone are no tag and are refused. A proper name is trimmed and selected at once, as
    // the choice below shows.
    QVERIFY(!st.addCustomTag("   "));
    QVERIFY(st.addCustomTag(" Jetty "));
    QCOMPARE(st.choice().value("type").toString(), QStringLiteral("Jetty"));
    // The type moves to the newly selected tag, while the tags keep the order in which they were
    // added.
    st.toggle("parking");
    QCOMPARE(st.choice().value("type").toString(), QStringLiteral("parking"));
    QCOMPARE(st.choice().value("tags").toStringList(), (QStringList{"Jetty", "parking"}));
    QCOMPARE(st.buttonText(), QStringLiteral("Place Pin (2 tags)"));
    QStringList keys;
    for (const QVariant &chip : st.chips())
        keys << chip.toMap().value("key").toString();
    // The built-in tags come first, then the saved custom ones, then the one just added.
    QCOMPARE(keys, (QStringList{"fishing_spot", "parking", "boat_ramp", "kayak_launch", "Bait Shop", "Jetty"}));
    st.toggle("Jetty");
    QCOMPARE(st.selection(), QStringList{"parking"});
    // Once Jetty is among the saved tags it must not appear twice: four built-in and two custom
    // chips make 6, not 7.
    st.setCustomTags({"Bait Shop", "Jetty"});
    QCOMPARE(st.chips().size(), 6);
}

// The generated moc file is included after this because the test class, with its Q_OBJECT, is
// defined in a source file and not in a header.
QTEST_MAIN(TestCatchSheets)
#include "test_catch_sheets.moc"
