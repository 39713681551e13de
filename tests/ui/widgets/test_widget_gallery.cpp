/*
 * Drives a QML page of widgets in a window with simulated mouse and keyboard input and checks what
 * its items and properties report. A sample photo is written once to a temporary folder; each test
 * then starts on a freshly opened 1280x800 light page that is destroyed afterwards, so no page
 * state carries over. Items are found by object name, so the strings here must match those in the
 * QML. Results that need animation or focus are polled with the QTRY macros or given time by
 * settle(); the rest are compared at once. The screenshot test swaps the shared page for its own.
 */
#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "images/photo_image_provider.h"
#include "screenshot.h"

// A statically linked QML plugin is kept by the linker only if something refers to it; this macro
// makes that reference.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::QmlPageView;

namespace {
// The keys go to the window, so the text lands in whichever item has active focus. Only Latin-1
// characters work: toLatin1() turns any other into 0.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace

class TestWidgetGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void buttonShowsSnackbarWithUndo();
    void snackbarsShowOneAtATime();
    void validatorMessages();
    void loadingDisablesAndRestores();
    void sheetsAndDialog();
    void sheetDragging();
    void navigationFollowsWidthClass();
    void screenshots_data();
    void screenshots();

private:
    // Never returns null, even when the page fails to load; the caller has to check isReady().
    std::unique_ptr<QmlPageView> openGallery(QSize size, bool dark);
    // Declared before m_page and so destroyed after it: the page's image provider resolves paths
    // inside this folder.
    QTemporaryDir m_library;
    // Set by init() for each test and each data row; empty while screenshots() uses its own page.
    std::unique_ptr<QmlPageView> m_page;
};

void TestWidgetGallery::initTestCase()
{
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded, so it is
    // set here, ahead of the first init().
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QVERIFY(m_library.isValid());
    // QImage::save() does not create missing folders.
    QDir(m_library.path()).mkpath(QStringLiteral("photos/2025/06"));
    // A sample "photo": sky over water.
    QImage photo(1200, 800, QImage::Format_RGB32);
    // Both gradients stay within the 0 to 255 that fromHsv() accepts: sky saturation falls from
    // 120 in row 0 to 51 in row 419, water brightness from 200 in row 420 to 106 in row 799.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixelColor(x, y, y < 420 ? QColor::fromHsv(205, 120 - y / 6, 245)
                                              : QColor::fromHsv(200, 190, 200 - (y - 420) / 4));
    QVERIFY(photo.save(m_library.filePath(QStringLiteral("photos/2025/06/sample.jpg")), "JPG", 85));
}

std::unique_ptr<QmlPageView> TestWidgetGallery::openGallery(QSize size, bool dark)
{
    QmlPageView::Options options;
    options.size = size;
    options.dark = dark;
    // Relative to the library folder; the resolver below joins it to the root. It must name the
    // file that initTestCase() saved.
    options.initialProperties = {{QStringLiteral("samplePhotoPath"), QStringLiteral("photos/2025/06/sample.jpg")}};
    const QString root = m_library.path();
    // The root is captured by value in both lambdas because images may be requested long after
    // this function has returned.
    options.setupEngine = [root](QQmlEngine &engine) {
        PhotoImageProvider::install(engine, [root](const QString &relative) { return QDir(root).filePath(relative); });
    };
    return std::make_unique<QmlPageView>(testsupport::appQmlUrl(QStringLiteral("dev/WidgetGalleryPage")), options);
}

void TestWidgetGallery::init()
{
    // The size matters to the tests: navigationFollowsWidthClass() expects the rail at the start,
    // and the sheet tests calculate positions from 1280 and 800.
    m_page = openGallery(QSize(1280, 800), false);
    // When init() fails, Qt Test does not run the test function, so the tests can take a loaded
    // page for granted.
    QVERIFY2(m_page->isReady(), qPrintable(m_page->errors()));
}

void TestWidgetGallery::cleanup()
{
    // Assigning in init() alone would build the new page while the old one still existed.
    m_page.reset();
}

void TestWidgetGallery::buttonShowsSnackbarWithUndo()
{
    QObject *host = m_page->findObject("gallery_snackbars");
    QQuickItem *bar = m_page->findItem("snackbar");
    QVERIFY(host && bar);
    // The bar item exists while hidden, so visibility, not the lookup, tells whether a message is
    // showing.
    QVERIFY(!bar->isVisible());

    QVERIFY(m_page->click("gallery_save_button"));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(m_page->findObject("snackbar_text")->property("text").toString(), QStringLiteral("Catch saved"));
    QQuickItem *action = m_page->findItem("snackbar_action");
    QVERIFY(action && action->isVisible());
    QCOMPARE(action->property("text").toString(), QStringLiteral("Undo"));

    // The host is known only as a QObject, hence the string-based signal. The spy must be in place
    // before the click, as the count is compared straight after it.
    QSignalSpy triggered(host, SIGNAL(actionTriggered(int, QString)));
    QVERIFY(m_page->click(action));
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(m_page->root()->property("lastChoice").toString(), QStringLiteral("undo"));
    QTRY_VERIFY(!bar->isVisible()); // the action dismisses the message
    QVERIFY(!host->property("showing").toBool());
}

void TestWidgetGallery::snackbarsShowOneAtATime()
{
    QObject *host = m_page->findObject("gallery_snackbars");
    QVERIFY(host);
    // The first message stays until dismissed; the second replaces it at once.
    QVERIFY(m_page->click("gallery_queue_button"));
    QTRY_VERIFY(m_page->findItem("snackbar")->isVisible());
    QTRY_COMPARE(host->property("currentText").toString(), QStringLiteral("Second message"));
    // Counts visible bars among all items of that name, so a second bar shown beside the first
    // would be noticed.
    int bars = 0;
    for (QQuickItem *item : m_page->root()->findChildren<QQuickItem *>(QStringLiteral("snackbar")))
        bars += item->isVisible() ? 1 : 0;
    QCOMPARE(bars, 1);
    // The second message was shown by replacing the first, so none is left waiting.
    QCOMPARE(host->property("queuedCount").toInt(), 0);
    QTRY_COMPARE(m_page->findObject("snackbar_text")->property("text").toString(), QStringLiteral("Second message"));

    // A message without time limit ("Catch deleted", Undo) does not hold back a timed one, which
    // then times out by itself.
    QSignalSpy dismissed(host, SIGNAL(dismissed(int, QString)));
    QVariant undoable;
    // Functions written in QML take and return QVariant when invoked from C++, so each argument is
    // wrapped. The returned value is the message's id, which dismissed() carries as its first
    // argument.
    QMetaObject::invokeMethod(host, "show", Q_RETURN_ARG(QVariant, undoable),
                              Q_ARG(QVariant, QStringLiteral("Catch deleted")), Q_ARG(QVariant, QStringLiteral("Undo")),
                              Q_ARG(QVariant, 0), Q_ARG(QVariant, QVariant()));
    QTRY_COMPARE(host->property("currentText").toString(), QStringLiteral("Catch deleted"));
    QVariant timed;
    QMetaObject::invokeMethod(host, "show", Q_RETURN_ARG(QVariant, timed), Q_ARG(QVariant, QStringLiteral("Short")),
                              Q_ARG(QVariant, QString()), Q_ARG(QVariant, 100), Q_ARG(QVariant, QVariant()));
    // The spy was created while "Second message" was showing, so that one is entry 0 and the two
    // messages shown here are entries 1 and 2.
    QTRY_COMPARE(dismissed.size(), 3); // "Second message", "Catch deleted" (both replaced), "Short" (timed out)
    QCOMPARE(dismissed.at(1).at(0).toInt(), undoable.toInt());
    QCOMPARE(dismissed.at(1).at(1).toString(), QStringLiteral("replaced"));
    QCOMPARE(dismissed.at(2).at(0).toInt(), timed.toInt());
    QCOMPARE(dismissed.at(2).at(1).toString(), QStringLiteral("timeout"));
    QTRY_VERIFY(!host->property("showing").toBool());
    QTRY_VERIFY(!m_page->findItem("snackbar")->isVisible());
}

void TestWidgetGallery::validatorMessages()
{
    QQuickItem *email = m_page->findItem("gallery_email_field");
    QQuickItem *password = m_page->findItem("gallery_password_field");
    QVERIFY(email && password);

    // Typed through the keyboard into the field.
    QVERIFY(m_page->click(email));
    QTRY_VERIFY(email->hasActiveFocus());
    typeText(&m_page->view(), QStringLiteral("angler.example.com"));
    QCOMPARE(email->property("text").toString(), QStringLiteral("angler.example.com"));
    QCOMPARE(email->property("errorText").toString(), QString()); // nothing before a validation

    // Five characters, below the minimum of eight.
    password->setProperty("text", QStringLiteral("short"));
    QVERIFY(m_page->click("gallery_validate_button"));
    QCOMPARE(email->property("errorText").toString(), QStringLiteral("Enter a valid email"));
    QCOMPARE(password->property("errorText").toString(), QStringLiteral("Password must be at least 8 characters"));
    QQuickItem *supporting = email->findChild<QQuickItem *>(QStringLiteral("supporting_text"));
    QVERIFY(supporting && supporting->isVisible());
    QCOMPARE(supporting->property("text").toString(), QStringLiteral("Enter a valid email"));

    // Once failed, the field re-validates as the user types.
    QVERIFY(m_page->click(email));
    QTRY_VERIFY(email->hasActiveFocus());
    QTest::keyClick(&m_page->view(), Qt::Key_Home);
    typeText(&m_page->view(), QStringLiteral("me@"));
    QCOMPARE(email->property("text").toString(), QStringLiteral("me@angler.example.com"));
    // The error goes away without another press of the validate button.
    QCOMPARE(email->property("errorText").toString(), QString());
    QVERIFY(!supporting->isVisible());

    // An empty field gets its own message, not the one for a malformed address.
    email->setProperty("text", QString());
    QVERIFY(m_page->click("gallery_validate_button"));
    QCOMPARE(email->property("errorText").toString(), QStringLiteral("Required"));

    // The eye button flips the shared flag; the field follows it.
    QQuickItem *input = password->findChild<QQuickItem *>(QStringLiteral("text_input"));
    QVERIFY(input);
    QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
    QVERIFY(m_page->click(password->findChild<QQuickItem *>(QStringLiteral("password_visibility_toggle"))));
    QCOMPARE(m_page->root()->property("passwordHidden").toBool(), false);
    QCOMPARE(input->property("echoMode").toInt(), 0); // TextInput.Normal
}

void TestWidgetGallery::loadingDisablesAndRestores()
{
    QQuickItem *loading = m_page->findItem("gallery_loading_button");
    QVERIFY(loading);
    QVERIFY(!loading->isEnabled());
    QSignalSpy clicked(loading, SIGNAL(clicked()));
    // The return value is left alone; what counts is that no clicked() signal arrives.
    m_page->click(loading);
    QCOMPARE(clicked.count(), 0);
    QQuickItem *progress = loading->findChild<QQuickItem *>(QStringLiteral("button_progress"));
    QVERIFY(progress && progress->isVisible());

    QQuickItem *outlined = m_page->findItem("gallery_outlined_button");
    QVERIFY(outlined->isEnabled());
    // One flag on the page root drives the button, and the effect is there as soon as the property
    // is written, so no polling is needed.
    m_page->root()->setProperty("demoLoading", true);
    QVERIFY(!outlined->isEnabled());
    QVERIFY(outlined->findChild<QQuickItem *>(QStringLiteral("button_progress"))->isVisible());
    m_page->root()->setProperty("demoLoading", false);
    QVERIFY(outlined->isEnabled());
    QVERIFY(!outlined->findChild<QQuickItem *>(QStringLiteral("button_progress"))->isVisible());
}

void TestWidgetGallery::sheetsAndDialog()
{
    QObject *sheet = m_page->findObject("gallery_import_sheet");
    QVERIFY(sheet);
    QVERIFY(m_page->click("gallery_open_sheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    QCOMPARE(sheet->property("width").toReal(), 640.0); // 1280 wide window, sheet held to 640
    // Centred: (1280 - 640) / 2 = 320.
    QCOMPARE(sheet->property("x").toReal(), 320.0);
    QVERIFY(m_page->click("gallery_pick_photos"));
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(m_page->root()->property("lastChoice").toString(), QStringLiteral("pick"));

    // A scroll-controlled sheet closes with what its content chose.
    QVERIFY(m_page->click("gallery_open_scroll_sheet"));
    // The button may not exist until the sheet has been shown, so each poll looks it up again and
    // tests for null before asking for visibility.
    QTRY_VERIFY(m_page->findItem("gallery_sheet_save") && m_page->findItem("gallery_sheet_save")->isVisible());
    // A visible button may still be moving with its sheet; the pause lets it come to rest before
    // the click is aimed.
    m_page->settle(350);
    QVERIFY(m_page->click("gallery_sheet_save"));
    QTRY_COMPARE(m_page->root()->property("lastChoice").toString(), QStringLiteral("saved"));
    QTRY_VERIFY(!m_page->findItem("gallery_sheet_save")->isVisible());

    QObject *dialog = m_page->findObject("gallery_dialog");
    QVERIFY(m_page->click("gallery_open_dialog"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QCOMPARE(m_page->findObject("dialog_title")->property("text").toString(), QStringLiteral("Import photos?"));
    // The item's name ends in the action's label, and the page records that same label as
    // lastChoice.
    QVERIFY(m_page->click("dialog_action_Import"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(m_page->root()->property("lastChoice").toString(), QStringLiteral("Import"));
}

namespace {
// Drags with the mouse from `from` by `dy`, in small steps so the drag handler takes over.
void dragVertically(QWindow *window, QPoint from, int dy)
{
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on dy: for 30 the offsets
        // run 2, 5, 7 and so on up to 30. At 16 ms a step the drag takes about 0.2 s.
        QTest::mouseMove(window, from + QPoint(0, dy * i / steps), 16);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy), 16);
}

// Scene coordinates are what the mouse functions expect for the window. Call it anew before each
// drag, since the handle moves with its sheet.
QPoint handleCentre(QQuickItem *handle)
{
    return handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
}
} // namespace

void TestWidgetGallery::sheetDragging()
{
    // A plain sheet springs back from a short drag and closes after a long one.
    QObject *sheet = m_page->findObject("gallery_import_sheet");
    QVERIFY(m_page->click("gallery_open_sheet"));
    QTRY_VERIFY(sheet->property("opened").toBool());
    // The resting position must be read after the opening animation, or the spring-back would be
    // compared with a passing value.
    m_page->settle(300);
    const qreal restingY = sheet->property("y").toReal();
    QQuickItem *handle = m_page->findItem("sheet_drag_handle");
    QVERIFY(handle);
    dragVertically(&m_page->view(), handleCentre(handle), 30);
    QTRY_COMPARE(sheet->property("y").toReal(), restingY);
    QVERIFY(sheet->property("visible").toBool());
    dragVertically(&m_page->view(), handleCentre(handle), 120);
    QTRY_VERIFY(!sheet->property("visible").toBool());

    // A draggable sheet opens at half the window and follows the handle.
    QVERIFY(m_page->click("gallery_open_drag_sheet"));
    QObject *dragSheet = nullptr;
    // The lambda runs again at each poll and its result is both stored and tested. Plain and
    // draggable sheets share the handle's object name, so the visible one is picked rather than
    // the first match.
    QTRY_VERIFY(dragSheet = [&]() -> QObject * {
        for (QQuickItem *h : m_page->view().contentItem()->findChildren<QQuickItem *>(QStringLiteral("sheet_drag_handle")))
            if (h->isVisible())
                return h;
        return nullptr;
    }());
    QQuickItem *dragHandle = qobject_cast<QQuickItem *>(dragSheet);
    m_page->settle(300);
    // Relies on the handle lying two levels below the item that has the sheet's height; a change
    // to that nesting in the QML breaks the checks below.
    QQuickItem *popupItem = dragHandle->parentItem()->parentItem();
    // Half of the 800 high window.
    QCOMPARE(popupItem->height(), 400.0);
    dragVertically(&m_page->view(), handleCentre(dragHandle), -100);
    // Dragging up by 100 takes 400 to 500. The tolerance allows for movement used up before the
    // drag takes hold.
    QTRY_VERIFY(qAbs(popupItem->height() - 500.0) < 12);
    // About 500 - 350 = 150 remains, and a quarter of the window is 200.
    dragVertically(&m_page->view(), handleCentre(dragHandle), 350); // below a quarter: closes
    QTRY_VERIFY(!dragHandle->isVisible());
}

void TestWidgetGallery::navigationFollowsWidthClass()
{
    QVERIFY(m_page->findItem("gallery_rail")->isVisible());
    QVERIFY(!m_page->findItem("gallery_navigation_bar")->isVisible());
    QVERIFY(!m_page->findItem("gallery_fab")->isVisible());
    QVERIFY(m_page->findItem("gallery_fab_rail")->isVisible());

    // 599 is the widest window that still gets the bottom bar; 600, tried below, already gets the
    // rail.
    m_page->resize(QSize(599, 800));
    QTRY_VERIFY(m_page->findItem("gallery_navigation_bar")->isVisible());
    QCOMPARE(m_page->findItem("gallery_navigation_bar")->height(), 80.0);
    QVERIFY(!m_page->findItem("gallery_rail")->isVisible());
    QVERIFY(m_page->findItem("gallery_fab")->isVisible());

    QVERIFY(m_page->click("gallery_nav_map"));
    QCOMPARE(m_page->root()->property("navigationIndex").toInt(), 2);

    m_page->resize(QSize(600, 800));
    QTRY_VERIFY(m_page->findItem("gallery_rail")->isVisible());
    QVERIFY(!m_page->findItem("gallery_navigation_bar")->isVisible());
}

// The row names are also used as the names of the saved screenshots, so they must stay unique.
void TestWidgetGallery::screenshots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("widget_gallery_400x800_light") << QSize(400, 800) << false;
    QTest::newRow("widget_gallery_400x800_dark") << QSize(400, 800) << true;
    QTest::newRow("widget_gallery_1280x800_light") << QSize(1280, 800) << false;
    QTest::newRow("widget_gallery_1280x800_dark") << QSize(1280, 800) << true;
}

void TestWidgetGallery::screenshots()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    // Closes the page that init() opened, which has a fixed size and theme.
    m_page.reset();
    auto page = openGallery(size, dark);
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    page->settle(500);
    const QImage shot = page->grab();
    QCOMPARE(shot.size(), size);
    // The page paints the theme's surface, not a blank window.
    const QColor corner = shot.pixelColor(size.width() - 4, 4);
    // Lightness runs from 0 to 255. One comparison covers both themes: a dark page must be below
    // 80, a light one must not.
    QCOMPARE(corner.lightness() < 80, dark);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(!page->saveScreenshot(name).isEmpty());

    // The rest of the page, a window height at a time, for review.
    QQuickItem *flick = page->findItem("gallery_flick");
    QVERIFY(flick);
    // The largest contentY, with the end of the content at the bottom of the view.
    const qreal end = flick->property("contentHeight").toReal() - flick->height();
    int part = 2;
    // Steps overlap by 80, and the last is held to the end. With a view of 800 and content of
    // 2000, end is 1200 and y takes 720 and 1440, giving contentY 720 and 1200. Content that fits
    // the view gives no extra parts. The view must be taller than 80 for y to advance.
    for (qreal y = flick->height() - 80; y < end + flick->height() - 80; y += flick->height() - 80, ++part) {
        flick->setProperty("contentY", std::min(y, end));
        page->settle(100);
        QVERIFY(!page->saveScreenshot(name + QStringLiteral("_part%1").arg(part)).isEmpty());
    }

    // The popups over the page.
    QVERIFY(page->click("gallery_open_dialog"));
    page->settle(300);
    QVERIFY(!page->saveScreenshot(name + QStringLiteral("_dialog")).isEmpty());
    // The dialog has to be gone before the page's own buttons are clicked again.
    QVERIFY(page->click("dialog_action_Skip"));
    page->settle(300);
    QVERIFY(page->click("gallery_save_button"));
    QVERIFY(page->click("gallery_open_sheet"));
    page->settle(400);
    QVERIFY(!page->saveScreenshot(name + QStringLiteral("_sheet")).isEmpty());
}

// Creates an application object with GUI support, which the windows need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWidgetGallery)
#include "test_widget_gallery.moc"
