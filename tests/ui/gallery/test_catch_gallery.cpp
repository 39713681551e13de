// The catch gallery over the whole application: paging by keys, wheel and buttons with the title,
// counter and pagers kept in step; one-catch galleries without overlays; dots or "n of N";
// the swipe hint shown once and remembered; the expanded map, its header and Escape order; map
// tiles following the setting; a catch removed while shown; the catch list tile. Also the texts
// the gallery formats.
#include <QtTest>

#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "catch_gallery_state.h"
#include "catch_tile_state.h"
#include "photo_fixtures.h"
#include "test_support.h"
#include "utils/coro.h"

// Opens the gallery inside the running application and compares what its QML items show with what
// CatchGalleryState and the services hold. Before a test, init() brings up a fresh application and
// a small QML object through which C++ reaches Pages and MapConfig. Tests then store catches with
// addCatch(), open a gallery over their ids and act on the window with keys, clicks and wheel
// events. State changes are compared directly after a key, while pagers and transitions catch up
// later and are polled. The formatting rows call the text functions directly.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

// QtTest runs init() and cleanup() around each test function and each data row, so the application
// is new every time, but the object itself and its m_seed live through the whole run.
class TestCatchGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void formattedTexts_data();
    void formattedTexts();
    void pagingWithKeysButtonsAndWheel();
    void oneCatchWithOnePhotoHasNoOverlays();
    void positionDotsOrText_data();
    void positionDotsOrText();
    void swipeHintShownOnceAndMarkedSeen();
    void expandedMapHeaderAndEscapeOrder();
    void mapTilesFollowTheSetting();
    void metadataFollowsUnitsAndSurvivesRemoval();
    void listTileShowsCatchAndOpensGallery();

private:
    // Stores a catch with `photos` real JPEG photos in the library; gives its id.
    QString addCatch(int photos, const DateTime &date, double latitude = 53.2, double longitude = -9.0);
    QStringList addCatches(const QList<int> &photoCounts);
    QQuickItem *openGallery(const QStringList &ids, int initialIndex);
    int depth() const;
    QString text(const QString &objectName) const;
    bool shown(const QString &objectName) const;
    CatchGalleryState *state() const;
    QQuickItem *catchPage(int index) const;
    void wheel(QPoint angle);

    // Declared before m_pages, so it is destroyed after it: the helper object was created by this
    // application's engine.
    std::unique_ptr<AppFixture> m_app;
    std::unique_ptr<QObject> m_pages;
    // Not reset by init(); it keeps counting, so titles and photo names stay distinct within a
    // test whatever ran before.
    int m_seed = 0;
};

void TestCatchGallery::init()
{
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = true, .signedIn = true});
    QVERIFY2(m_app->start(), qPrintable(m_app->errors()));
    // Waits for the shell, because the gallery is pushed as a page on top of it.
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("shell"));
    m_app->resize(400, 800);
    // A QML object whose functions are called by name through invokeMethod(). The component may go
    // at the end of init(), as the object made from it belongs to m_pages.
    QQmlComponent helper(&m_app->engine());
    helper.setData("import QtQuick\nimport Lunkerlog\nQtObject {\n"
                   "  function open(page, properties) { return Pages.open(page, properties) }\n"
                   "  function depth() { return Pages.depth }\n"
                   "  function mapConfig(url, dir) { MapConfig.cacheDirectory = dir; MapConfig.serviceBaseUrl = url }\n"
                   "}\n",
                   QUrl("qrc:/gallery_test/helper.qml"));
    // create() gives null when the QML does not compile; the next line then prints the reason.
    m_pages.reset(helper.create());
    QVERIFY2(m_pages, qPrintable(helper.errorString()));
}

void TestCatchGallery::cleanup()
{
    // The helper goes first, while the engine that made it still exists.
    m_pages.reset();
    m_app.reset();
}

// Writes the photo files first and then stores the record that refers to them. An empty id means
// that a file could not be written or the catch was not stored.
QString TestCatchGallery::addCatch(int photos, const DateTime &date, double latitude, double longitude)
{
    Catch c;
    c.title = QStringLiteral("Catch %1").arg(++m_seed);
    c.latitude = latitude;
    c.longitude = longitude;
    c.date = date;
    for (int i = 0; i < photos; ++i) {
        // With m_seed at 3, the first photo becomes photos/2025/06/c3_0.jpg. The folder is fixed
        // and does not follow `date`.
        const QString relative = QStringLiteral("photos/2025/06/c%1_%2.jpg").arg(m_seed).arg(i);
        // The record keeps the relative path, while the file is written where the photo library
        // resolves it, so the gallery finds it in the same way.
        const QString file = m_app->services().photoLibrary().resolvePhoto(relative);
        // The number differs from photo to photo as long as a catch has at most ten: the second
        // photo of catch 2 gets 21.
        if (!testsupport::writeJpeg(file, {latitude, longitude, date, m_seed * 10 + i, QSize(64, 48)}))
            return {};
        c.imagePaths.append(relative);
    }
    const std::optional<Catch> stored = blockingWait(m_app->services().catches().addCatch(c));
    // The id is taken from the stored record, since `c` was never given one here.
    return stored ? stored->id : QString();
}

// Stores one catch per count, an hour apart from 07:00 on, and keeps the order: ids[1] belongs to
// photoCounts[1]. A catch that failed leaves an empty id in its place.
QStringList TestCatchGallery::addCatches(const QList<int> &photoCounts)
{
    QStringList ids;
    DateTime date = DateTime::local(2025, 6, 1, 7, 0);
    for (int photos : photoCounts) {
        ids.append(addCatch(photos, date));
        date = date.addSeconds(3600);
    }
    return ids;
}

// Pushes the gallery page and gives its item, or null if none came back. initialIndex counts
// within `ids`.
QQuickItem *TestCatchGallery::openGallery(const QStringList &ids, int initialIndex)
{
    QVariant item;
    const QVariantMap properties{{"catchIds", ids}, {"initialIndex", initialIndex}};
    // Functions written in QML take and return QVariant, so the arguments and the result are
    // wrapped, the property map included.
    QMetaObject::invokeMethod(m_pages.get(), "open", Q_RETURN_ARG(QVariant, item),
                              Q_ARG(QVariant, QStringLiteral("screens/CatchGalleryScreen.qml")),
                              Q_ARG(QVariant, QVariant(properties)));
    m_app->settle(600); // the push transition
    return item.value<QQuickItem *>();
}

// Counts the pages opened above the shell: the tests expect 1 with a gallery open and 0 once it
// has closed.
int TestCatchGallery::depth() const
{
    QVariant value;
    QMetaObject::invokeMethod(m_pages.get(), "depth", Q_RETURN_ARG(QVariant, value));
    return value.toInt();
}

QString TestCatchGallery::text(const QString &objectName) const
{
    QQuickItem *item = m_app->findItem(objectName);
    // A missing item gives a marker with its name instead of an empty string, so a comparison with
    // "" still requires the item to exist and a failure names it.
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
}

// isVisible() takes the parents into account, but opacity is a separate property, so an item faded
// out completely has to be ruled out as well. Only the item's own opacity is read.
bool TestCatchGallery::shown(const QString &objectName) const
{
    QQuickItem *item = m_app->findItem(objectName);
    return item && item->isVisible() && item->opacity() > 0;
}

// Looked up on each call, so a test that closes and reopens the gallery does not go on with the
// earlier gallery's pointer.
CatchGalleryState *TestCatchGallery::state() const
{
    return m_app->controller<CatchGalleryState>(QStringLiteral("catch_gallery_screen"));
}

QQuickItem *TestCatchGallery::catchPage(int index) const
{
    return m_app->findItem(QStringLiteral("gallery_catch_page_%1").arg(index));
}

// Sends a wheel event to a point a third of the way down the window, over the photo. Qt counts 120
// units for one notch, with negative y for scrolling down. sendEvent() delivers it before
// returning, so state can be compared right afterwards.
void TestCatchGallery::wheel(QPoint angle)
{
    const QPointF centre(m_app->window()->width() / 2.0, m_app->window()->height() / 3.0);
    QWheelEvent event(centre, m_app->window()->mapToGlobal(centre), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_app->window(), &event);
}

void TestCatchGallery::formattedTexts_data()
{
    // The texts are computed while the table is built, so one plain comparison serves the
    // different functions.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date, morning") << galleryDateText(DateTime::local(2025, 6, 14, 6, 42)) << "Jun 14, 2025 6:42 AM";
    QTest::newRow("date, afternoon") << galleryDateText(DateTime::local(2024, 12, 3, 18, 5)) << "Dec 3, 2024 6:05 PM";
    // Midnight is hour 12 on the twelve-hour clock, not 0.
    QTest::newRow("date, midnight") << galleryDateText(DateTime::local(2025, 1, 1, 0, 0)) << "Jan 1, 2025 12:00 AM";
    // Rounded, not cut, to four decimals: 9.05679 becomes 9.0568. The next row shows that shorter
    // values are padded with zeros.
    QTest::newRow("coordinates") << galleryCoordinateText(53.27071, -9.05679) << "53.2707, -9.0568";
    QTest::newRow("coordinates padded") << galleryCoordinateText(53.2, -9) << "53.2000, -9.0000";
    // Up to seven catches are shown as dots, so the text is empty; from eight on it reads "n of
    // N". The index starts at zero, hence 0 gives "1 of 8".
    QTest::newRow("position 7 dots") << galleryPositionText(0, 7) << "";
    QTest::newRow("position 8") << galleryPositionText(0, 8) << "1 of 8";
    QTest::newRow("position last of 12") << galleryPositionText(11, 12) << "12 of 12";

    // The values suit both unit systems: 254 mm is 25.4 cm or exactly 10 inches, and 2500 g is
    // 5.512 lb, that is 5 lb and 0.512 x 16 = 8.2 oz.
    Catch c;
    c.weightGrams = 2500;
    c.lengthMm = 254;
    c.method = QStringLiteral("Spinning");
    c.rig = QStringLiteral("Drop shot");
    // Present but empty, to show that an empty bait gives no tag in the tile.
    c.bait = QStringLiteral("");
    c.imagePaths = {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")};
    // Flattens the list to "icon:text" parts, so that icons, texts and their order are checked in
    // one string.
    auto join = [](const QVariantList &items) {
        QStringList parts;
        for (const QVariant &item : items)
            parts << item.toMap().value("icon").toString() + ":" + item.toMap().value("text").toString();
        return parts.join(" | ");
    };
    QTest::newRow("items metric") << join(galleryMetadataItems(c, UnitSystem::metric))
                                  << "scale:2.50 kg | straighten:25.4 cm | phishing:Spinning | photo_library:3 photos";
    QTest::newRow("items imperial") << join(galleryMetadataItems(c, UnitSystem::imperial))
                                    << "scale:5 lb 8.2 oz | straighten:10.0 in | phishing:Spinning | photo_library:3 photos";
    // No measurements and a single photo: the photo count appears only for more than one, so the
    // list is empty.
    Catch bare;
    bare.imagePaths = {QStringLiteral("a.jpg")};
    QTest::newRow("items none, one photo") << join(galleryMetadataItems(bare, UnitSystem::metric)) << "";
    QTest::newRow("tile tags skip empty") << catchTileTags(c).join(",") << "Spinning,Drop shot";
    QTest::newRow("tile measurements") << join(catchTileMeasurements(c, UnitSystem::metric))
                                       << "scale:2.50 kg | straighten:25.4 cm";
}

void TestCatchGallery::formattedTexts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestCatchGallery::pagingWithKeysButtonsAndWheel()
{
    // Opening the middle of three catches leaves room to page both ways, and the counts 1, 3 and 2
    // give each catch a different counter.
    const QStringList ids = addCatches({1, 3, 2});
    QVERIFY(!ids.contains(QString()));
    QVERIFY(openGallery(ids, 1));
    QCOMPARE(text("gallery_title"), QStringLiteral("2 / 3"));
    QVERIFY(shown("gallery_title"));
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("1 / 3"));
    QVERIFY(shown("gallery_photo_counter"));
    QQuickItem *up = m_app->findItem("gallery_photo_up");
    QQuickItem *down = m_app->findItem("gallery_photo_down");
    QVERIFY(up && down);
    // On the first photo there is nothing above, so that button is disabled; the down button goes
    // the same way on the last photo.
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    QQuickItem *pager = m_app->findItem("gallery_catch_pager");
    QCOMPARE(pager->property("currentIndex").toInt(), 1);

    // Buttons: down twice to the last photo; the vertical pager follows.
    QVERIFY(m_app->click("gallery_photo_down"));
    QTRY_COMPARE(text("gallery_photo_counter_text"), QStringLiteral("2 / 3"));
    QVERIFY(up->isEnabled());
    QVERIFY(m_app->click("gallery_photo_down"));
    QTRY_COMPARE(text("gallery_photo_counter_text"), QStringLiteral("3 / 3"));
    QVERIFY(!down->isEnabled());
    // The gallery can hold pages for several catches, each with a photo pager of this name, so the
    // search is limited to the page of catch 1.
    QQuickItem *photos = catchPage(1)->findChild<QQuickItem *>("gallery_photo_pager");
    QVERIFY(photos);
    // The counter changes first and the pager follows, so its index is polled.
    QTRY_COMPARE(photos->property("currentIndex").toInt(), 2);

    // Keys: Down at the end stays, Up goes back one.
    QTest::keyClick(m_app->window(), Qt::Key_Down);
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("3 / 3"));
    QTest::keyClick(m_app->window(), Qt::Key_Up);
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("2 / 3"));
    // Goes back to the last photo, so that the return to this catch further down can show that the
    // position was reset.
    QTest::keyClick(m_app->window(), Qt::Key_Down);

    // Right: the next catch (two photos) starts at its first photo.
    QTest::keyClick(m_app->window(), Qt::Key_Right);
    QCOMPARE(text("gallery_title"), QStringLiteral("3 / 3"));
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("1 / 2"));
    QTRY_COMPARE(pager->property("currentIndex").toInt(), 2);
    QTest::keyClick(m_app->window(), Qt::Key_Right); // the last catch: nothing moves
    QCOMPARE(text("gallery_title"), QStringLiteral("3 / 3"));

    // Left twice: the single-photo catch has no counter and no buttons.
    QTest::keyClick(m_app->window(), Qt::Key_Left);
    QTest::keyClick(m_app->window(), Qt::Key_Left);
    QCOMPARE(text("gallery_title"), QStringLiteral("1 / 3"));
    QTRY_COMPARE(pager->property("currentIndex").toInt(), 0);
    QVERIFY(!shown("gallery_photo_counter"));
    QVERIFY(!shown("gallery_photo_up"));

    // Back to the three-photo catch: its pager starts again at the first photo.
    QTest::keyClick(m_app->window(), Qt::Key_Right);
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("1 / 3"));
    QTRY_COMPARE(photos->property("currentIndex").toInt(), 0);

    // Wheel: a notch down shows the next photo, a sideways notch the next catch; part of a notch
    // does nothing yet.
    m_app->settle(400);
    wheel(QPoint(0, -120));
    QTRY_COMPARE(text("gallery_photo_counter_text"), QStringLiteral("2 / 3"));
    // Half a notch is kept, not discarded: -60 and -60 add up to the -120 that moves one photo.
    wheel(QPoint(0, -60));
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("2 / 3"));
    wheel(QPoint(0, -60));
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("3 / 3"));
    wheel(QPoint(-120, 0));
    QCOMPARE(text("gallery_title"), QStringLiteral("3 / 3"));

    // A swipe (the pager moved directly) is reported back like a key.
    QMetaObject::invokeMethod(pager, "decrementCurrentIndex");
    QTRY_COMPARE(text("gallery_title"), QStringLiteral("2 / 3"));
    // Warnings collected while paging fail the test even when the texts were right.
    QVERIFY2(m_app->errors().isEmpty(), qPrintable(m_app->errors()));
}

void TestCatchGallery::oneCatchWithOnePhotoHasNoOverlays()
{
    const QStringList ids = addCatches({1});
    QVERIFY(openGallery(ids, 0));
    QTRY_VERIFY(m_app->findItem("gallery_photo"));
    QVERIFY(!shown("gallery_title"));
    QVERIFY(!shown("gallery_dots"));
    QVERIFY(!shown("gallery_position_text"));
    QVERIFY(!shown("gallery_photo_counter"));
    QVERIFY(!shown("gallery_photo_up"));
    QVERIFY(!shown("gallery_photo_down"));
    // Gives a hint time to appear before its absence is checked.
    m_app->settle(300);
    QVERIFY(!m_app->findItem("gallery_swipe_hint"));
    QVERIFY(!state()->swipeHintShown());
    // The photo itself loaded (no broken-image icon).
    QTRY_COMPARE(m_app->findItem("gallery_photo")->property("status").toInt(), 1 /* Image.Ready */);
    QVERIFY(!shown("gallery_broken_image"));

    // A double click zooms in (the small photo to twice its fitted size), another fits it again.
    QQuickItem *screen = m_app->findItem("catch_gallery_screen");
    // Read from the screen each time, so the checks concern whichever photo item is current at
    // that moment.
    auto currentPhoto = [screen] { return screen->property("currentPhoto").value<QQuickItem *>(); };
    QVERIFY(currentPhoto());
    const QPoint centre(m_app->window()->width() / 2, m_app->window()->height() / 3);
    QTest::mouseDClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_VERIFY(currentPhoto()->property("zoomed").toBool());
    QCOMPARE(currentPhoto()->property("zoom").toDouble(), 2.0);
    // Keeps the two double clicks apart, so that the second is not taken as a continuation of the
    // first.
    m_app->settle(300);
    QTest::mouseDClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, centre);
    QTRY_VERIFY(!currentPhoto()->property("zoomed").toBool());
}

void TestCatchGallery::positionDotsOrText_data()
{
    QTest::addColumn<int>("catches");
    QTest::addColumn<bool>("dots");
    QTest::addColumn<QString>("positionText");
    // The two rows stand on either side of the limit between dots and text.
    QTest::newRow("7 catches: dots") << 7 << true << "";
    QTest::newRow("8 catches: text") << 8 << false << "2 of 8";
}

void TestCatchGallery::positionDotsOrText()
{
    QFETCH(int, catches);
    QFETCH(bool, dots);
    QFETCH(QString, positionText);
    // The round brackets matter: they make a list of `catches` entries that are each 1, one photo
    // per catch. Braces would make the two-element list {7, 1}.
    const QStringList ids = addCatches(QList<int>(catches, 1));
    // Opened at index 1, so gallery_dot_1 is the current dot and the text reads "2 of 8".
    QVERIFY(openGallery(ids, 1));
    QCOMPARE(shown("gallery_dots"), dots);
    QCOMPARE(shown("gallery_position_text"), !dots);
    if (dots) {
        QQuickItem *row = m_app->findItem("gallery_dots");
        int count = 0;
        // The row may have children that are not dots, so they are counted by name.
        for (QQuickItem *child : row->childItems())
            if (child->objectName().startsWith("gallery_dot_")) {
                ++count;
                // The current dot is 8 wide and white, the others 6.
                QCOMPARE(child->width(), child->objectName() == "gallery_dot_1" ? 8.0 : 6.0);
            }
        QCOMPARE(count, catches);
    } else {
        QCOMPARE(text("gallery_position_text"), positionText);
    }
}

void TestCatchGallery::swipeHintShownOnceAndMarkedSeen()
{
    const QStringList ids = addCatches({1, 3});
    QVERIFY(!m_app->services().settings().state().hasSeenPhotoSwipeHint);

    // Opened on a single-photo catch: no hint, not even after moving to the three-photo catch,
    // and nothing is marked.
    QVERIFY(openGallery(ids, 0));
    QTest::keyClick(m_app->window(), Qt::Key_Right);
    m_app->settle(200);
    QVERIFY(!state()->swipeHintShown());
    // has_value() is tested, not the value: the preference must not have been written at all, not
    // even as false.
    QVERIFY(!m_app->preferences.getBool("has_seen_photo_swipe_hint").has_value());
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    // Waits until the first gallery is gone, so that the lookups below find the second one.
    QTRY_COMPARE(depth(), 0);

    // Opened on the three-photo catch: the hint runs and is marked seen at once.
    QVERIFY(openGallery(ids, 1));
    QTRY_VERIFY(shown("gallery_swipe_hint"));
    // Both the stored preference and the state in memory have to change: the first lasts beyond
    // this run, the second is what the settings service hands out now.
    QTRY_COMPARE(m_app->preferences.getBool("has_seen_photo_swipe_hint"), std::optional<bool>(true));
    QVERIFY(m_app->services().settings().state().hasSeenPhotoSwipeHint);
    // After its 2500 ms it goes away by itself.
    QTRY_VERIFY_WITH_TIMEOUT(!state()->swipeHintShown(), 5000);
    QVERIFY(!m_app->findItem("gallery_swipe_hint"));
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(depth(), 0);

    // Never again.
    QVERIFY(openGallery(ids, 1));
    // Together with the settling in openGallery() this is well under the hint's 2500 ms, so a hint
    // that had started would still be seen.
    m_app->settle(300);
    QVERIFY(!state()->swipeHintShown());
    QVERIFY(!m_app->findItem("gallery_swipe_hint"));
}

void TestCatchGallery::expandedMapHeaderAndEscapeOrder()
{
    const QString id = addCatch(2, DateTime::local(2025, 6, 14, 6, 42), 53.27071, -9.05679);
    QVERIFY(!id.isEmpty());
    QVERIFY(openGallery({id}, 0));
    // The header does not exist until the map is expanded, so the item itself is looked for here,
    // not its visibility.
    QVERIFY(!m_app->findItem("gallery_map_header"));
    QVERIFY(m_app->click("gallery_mini_map"));
    QTRY_VERIFY(shown("gallery_map_header"));
    QCOMPARE(text("gallery_map_header"), QStringLiteral("53.2707, -9.0568"));

    // Escape closes the map first, then the gallery.
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_VERIFY(!m_app->findItem("gallery_map_header"));
    // The gallery is still open: the first Escape was used up by the map.
    QCOMPARE(depth(), 1);
    QVERIFY(m_app->click("gallery_mini_map"));
    QTRY_VERIFY(shown("gallery_map_header"));
    QVERIFY(m_app->click("gallery_map_close"));
    QTRY_VERIFY(!m_app->findItem("gallery_map_header"));
    // The keys still reach the gallery after the click.
    QTest::keyClick(m_app->window(), Qt::Key_Down);
    QCOMPARE(text("gallery_photo_counter_text"), QStringLiteral("2 / 2"));
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(depth(), 0);
}

void TestCatchGallery::mapTilesFollowTheSetting()
{
    // A new, empty cache directory, so tiles cannot come from an earlier run without a request
    // that the server would count.
    QTemporaryDir cache;
    QMetaObject::invokeMethod(m_pages.get(), "mapConfig", Q_ARG(QVariant, m_app->server.baseUrl()),
                              Q_ARG(QVariant, cache.path()));
    auto tileRequests = [this] {
        int n = 0;
        for (const auto &request : m_app->server.requests())
            n += request.path.startsWith("/api/tiles/") ? 1 : 0;
        return n;
    };
    // Switched off before the gallery opens, so its maps start without tiles rather than dropping
    // them later.
    blockingWait(m_app->services().settings().toggleMapTiles(false));
    const QString id = addCatch(1, DateTime::local(2025, 6, 14, 6, 42), 53.27071, -9.05679);
    // Tile requests the shell's map sent before the switch may still be arriving.
    m_app->settle(1000);
    // Empties the record only after the late requests have arrived; the count below then belongs
    // to the gallery alone.
    m_app->server.clear();
    QVERIFY(openGallery({id}, 0));
    // Expands the map so that the small and the large one both exist when their loaders are
    // checked.
    QVERIFY(m_app->click("gallery_mini_map"));
    QTRY_VERIFY(shown("gallery_map_header"));
    m_app->settle(300);
    for (const char *name : {"gallery_mini_map_tiles", "gallery_expanded_map_tiles"}) {
        QQuickItem *loader = m_app->findItem(name);
        QVERIFY(loader);
        // The loader is there but has loaded nothing, so no tile layer exists that could send
        // requests.
        QVERIFY2(!loader->property("item").value<QObject *>(), name);
    }
    QCOMPARE(m_app->findItem("gallery_mini_map_view")->property("backgroundColor").value<QColor>(),
             QColor("#E0E0E0"));
    QCOMPARE(tileRequests(), 0);

    // Switched on while the gallery is open: both maps load tiles from the service.
    blockingWait(m_app->services().settings().toggleMapTiles(true));
    QTRY_VERIFY(m_app->findItem("gallery_mini_map_tiles")->property("item").value<QObject *>());
    // The expanded map is still open from before, so both loaders must react to the switch without
    // being opened again.
    QTRY_VERIFY(m_app->findItem("gallery_expanded_map_tiles")->property("item").value<QObject *>());
    QTRY_VERIFY(tileRequests() > 0);
}

void TestCatchGallery::metadataFollowsUnitsAndSurvivesRemoval()
{
    Catch c;
    const QString first = addCatch(2, DateTime::local(2025, 6, 14, 6, 42));
    const QString second = addCatch(1, DateTime::local(2025, 6, 15, 9, 0));
    // Takes the stored record, id included, changes it and hands it back, so updateCatch()
    // replaces the catch instead of adding another.
    QList<Catch> all = m_app->services().catches().catches();
    auto it = std::find_if(all.begin(), all.end(), [&](const Catch &x) { return x.id == first; });
    QVERIFY(it != all.end());
    c = *it;
    c.species = QStringLiteral("Pike");
    // Below a kilogram the metric text stays in grams. In imperial 500 g is 1.102 lb, that is 1 lb
    // and 0.102 x 16 = 1.6 oz.
    c.weightGrams = 500;
    c.lengthMm = 254;
    c.method = QStringLiteral("Spinning");
    c.description = QStringLiteral("Off the reed bed");
    blockingWait(m_app->services().catches().updateCatch(c));

    QVERIFY(openGallery({first, second}, 0));
    QCOMPARE(text("gallery_species"), QStringLiteral("Pike"));
    QCOMPARE(text("gallery_date"), QStringLiteral("Jun 14, 2025 6:42 AM"));
    QCOMPARE(text("gallery_meta_item_0"), QStringLiteral("500 g"));
    QCOMPARE(text("gallery_meta_item_1"), QStringLiteral("25.4 cm"));
    QCOMPARE(text("gallery_meta_item_2"), QStringLiteral("Spinning"));
    QCOMPARE(text("gallery_meta_item_3"), QStringLiteral("2 photos"));
    QCOMPARE(text("gallery_description"), QStringLiteral("Off the reed bed"));
    QTRY_VERIFY(shown("gallery_pb_trophy")); // the only pike with a weight is the heaviest
    m_app->screenshot(QStringLiteral("gallery_metadata_400x800"));

    // Changed while the gallery is open, so the texts already on screen have to follow.
    blockingWait(m_app->services().settings().setUnitSystem(UnitSystem::imperial));
    QTRY_COMPARE(text("gallery_meta_item_0"), QStringLiteral("1 lb 1.6 oz"));
    QCOMPARE(text("gallery_meta_item_1"), QStringLiteral("10.0 in"));

    // The shown catch is deleted: its page stays and the gallery goes on paging.
    blockingWait(m_app->services().catches().removeCatch(first));
    m_app->settle(100);
    QCOMPARE(text("gallery_species"), QStringLiteral("Pike"));
    QTest::keyClick(m_app->window(), Qt::Key_Right);
    // Still "2 / 2": the deletion does not shorten a gallery that is already open.
    QCOMPARE(text("gallery_title"), QStringLiteral("2 / 2"));
    // The second catch was stored without species or weight, so neither the name nor the trophy
    // may stay from the page before.
    QVERIFY(!shown("gallery_species"));
    QVERIFY(!shown("gallery_pb_trophy"));
    QVERIFY2(m_app->errors().isEmpty(), qPrintable(m_app->errors()));

    // Ids the journal does not hold get no page; the position counts the ones found.
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(depth(), 0);
    // Of the three ids, `first` has been deleted and "missing" never existed, which leaves one
    // catch. The index 2 lies beyond that single page, and the title is empty as in any one-catch
    // gallery.
    QVERIFY(openGallery({first, "missing", second}, 2));
    QCOMPARE(text("gallery_title"), QString());
    QCOMPARE(state()->count(), 1);
}

void TestCatchGallery::listTileShowsCatchAndOpensGallery()
{
    Catch c;
    const QString a = addCatch(3, DateTime::local(2025, 6, 14, 6, 42));
    const QString b = addCatch(1, DateTime::local(2025, 6, 15, 6, 42));
    const QString d = addCatch(1, DateTime::local(2025, 6, 16, 6, 42));
    // Kept in a local list, so that both iterators belong to the same container.
    QList<Catch> all = m_app->services().catches().catches();
    c = *std::find_if(all.begin(), all.end(), [&](const Catch &x) { return x.id == b; });
    c.species = QStringLiteral("Trout");
    c.lengthMm = 254;
    c.bait = QStringLiteral("Worm");
    blockingWait(m_app->services().catches().updateCatch(c));

    // A column of three tiles: the first with no handler, the second with an edit handler, the
    // third with a delete handler. The counters show which handler ran.
    QQmlComponent component(&m_app->engine());
    component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Lunkerlog\nColumnLayout {\n"
                      "  property var ids: []\n  property int edits: 0\n  property int deletes: 0\n"
                      "  width: 400\n"
                      "  CatchListTile { Layout.fillWidth: true; catchRecord: ids[0]; catches: ids; index: 0 }\n"
                      "  CatchListTile { Layout.fillWidth: true; catchRecord: ids[1]; catches: ids; index: 1;\n"
                      "                  editHandler: () => edits++ }\n"
                      "  CatchListTile { Layout.fillWidth: true; catchRecord: ids[2]; catches: ids; index: 2;\n"
                      "                  deleteHandler: () => deletes++ }\n"
                      "}\n",
                      QUrl("qrc:/gallery_test/tiles.qml"));
    // The ids are passed in at creation, because the tiles' bindings read ids[0] to ids[2] as soon
    // as they are evaluated.
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{"ids", QStringList{a, b, d}}}));
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *tiles = qobject_cast<QQuickItem *>(made.get());
    // Puts the column into the window's scene; `made` still owns it. The high z keeps it above the
    // shell, so the clicks reach the tiles.
    tiles->setParentItem(m_app->window()->contentItem());
    tiles->setZ(1000);
    m_app->settle(100);

    auto child = [&](const QString &name) { return tiles->findChild<QQuickItem *>(name); };
    QVERIFY(child("catch_tile_" + a) && child("catch_tile_" + b));
    QCOMPARE(child("catch_tile_" + b)->findChild<QQuickItem *>("catch_tile_species")->property("text").toString(),
             QStringLiteral("Trout"));
    // Given neither handler: no buttons. Given one handler: that button only.
    QVERIFY(!child("edit_catch_" + a)->isVisible());
    QVERIFY(!child("delete_catch_" + a)->isVisible());
    QVERIFY(child("edit_catch_" + b)->isVisible());
    QVERIFY(!child("delete_catch_" + b)->isVisible());
    QVERIFY(!child("edit_catch_" + d)->isVisible());
    QVERIFY(child("delete_catch_" + d)->isVisible());
    QVERIFY(m_app->click("edit_catch_" + b));
    QVERIFY(m_app->click("delete_catch_" + d));
    // One click, one call. The depth of 1 checked further down also shows that these button clicks
    // opened no gallery.
    QCOMPARE(made->property("edits").toInt(), 1);
    QCOMPARE(made->property("deletes").toInt(), 1);
    m_app->screenshot(QStringLiteral("catch_list_tiles_400x800"));
    // The thumbnail badge counts the photos of the three-photo catch only.
    QVERIFY(child("catch_tile_" + a)->findChild<QQuickItem *>("catch_thumbnail_count")->isVisible());
    QCOMPARE(child("catch_tile_" + a)->findChild<QQuickItem *>("catch_thumbnail_count_text")->property("text").toString(),
             QStringLiteral("3"));
    QVERIFY(!child("catch_tile_" + b)->findChild<QQuickItem *>("catch_thumbnail_count")->isVisible());

    // Tapping the second tile opens the gallery over all three at the second.
    QVERIFY(m_app->click("catch_tile_" + b));
    QTRY_COMPARE(depth(), 1);
    // Removes the tiles, which lie above the other content; the gallery has to go on without the
    // tile that opened it.
    made.reset();
    m_app->settle(600);
    QCOMPARE(text("gallery_title"), QStringLiteral("2 / 3"));
    QCOMPARE(text("gallery_species"), QStringLiteral("Trout"));
}

QTEST_MAIN(TestCatchGallery)
#include "test_catch_gallery.moc"
