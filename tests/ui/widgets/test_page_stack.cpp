// The page stack over the shell: Pages.open with properties, by file URL, module path or
// component; Escape and the page's back button close the top page; the stack empties when the
// root gate leaves the shell. AppPage centres its content column.
#include <QtTest>

#include <QPointer>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "test_support.h"
#include "utils/coro.h"

// Drives the page stack of a running app from C++ and checks its depth, the titles and geometry of
// its pages, and when those pages are destroyed. Before each test, init writes a small QML page to
// disk, starts the app, waits for the gate to report the shell and builds a QML helper object. The
// tests reach Pages through that helper by way of open and depth, then act on the window with key
// presses and clicks. Closing runs through transitions and deferred deletion, so most results
// after a close are polled rather than compared at once.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
// The title and the body text are both bound to note, so a test can tell from either one that its
// properties reached the page. The maximum width of 400 is well below the 1280 window, which makes
// the centring measurable.
const char kTestPage[] = R"(import QtQuick
import QtQuick.Layouts
import Lunkerlog
AppPage {
    objectName: "test_page"
    property string note: ""
    title: "Trip " + note
    maxContentWidth: 400
    actions: IconButton { objectName: "test_page_action"; iconName: "edit" }
    Text {
        objectName: "test_page_body"
        Layout.fillWidth: true
        text: "Body of " + note
    }
}
)";
} // namespace

class TestPageStack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void escapeAndBackButtonClosePages();
    void opensByModulePathAndComponent();
    void leavingTheShellEmptiesTheStack();

private:
    // Gives null when the QML call returns no item, so callers check the result before using it.
    QQuickItem *open(const QVariant &page, const QVariantMap &properties = {});
    int depth() const;

    QTemporaryDir m_dir;
    QUrl m_pageUrl;
    std::unique_ptr<AppFixture> m_app;
    // Declared after m_app so that it is also destroyed first when cleanup has not run.
    std::unique_ptr<QObject> m_pages; // calls Pages from QML
};

void TestPageStack::init()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(testsupport::writeFile(m_dir.filePath("TestPage.qml"), kTestPage));
    m_pageUrl = QUrl::fromLocalFile(m_dir.filePath("TestPage.qml"));
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = true, .signedIn = true});
    QVERIFY2(m_app->start(), qPrintable(m_app->errors()));
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("shell"));
    // The component can go at the end of init: the object it creates lives on and belongs to the
    // caller, here m_pages.
    QQmlComponent helper(&m_app->engine());
    helper.setData("import QtQuick\nimport Lunkerlog\nQtObject {\n"
                   "  function open(page, properties) { return Pages.open(page, properties) }\n"
                   "  function depth() { return Pages.depth }\n"
                   "}\n",
                   QUrl("qrc:/page_stack_test/helper.qml"));
    m_pages.reset(helper.create());
    QVERIFY2(m_pages, qPrintable(helper.errorString()));
}

void TestPageStack::cleanup()
{
    // The helper was created by the app's engine, so it goes before the app.
    m_pages.reset();
    m_app.reset();
}

QQuickItem *TestPageStack::open(const QVariant &page, const QVariantMap &properties)
{
    QVariant item;
    // Untyped QML functions take and return QVariant, so each argument is passed as one; the map
    // is wrapped for the same reason.
    QMetaObject::invokeMethod(m_pages.get(), "open", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, page),
                              Q_ARG(QVariant, QVariant(properties)));
    return item.value<QQuickItem *>();
}

int TestPageStack::depth() const
{
    QVariant value;
    QMetaObject::invokeMethod(m_pages.get(), "depth", Q_RETURN_ARG(QVariant, value));
    return value.toInt();
}

void TestPageStack::escapeAndBackButtonClosePages()
{
    m_app->resize(1280, 800);
    // QPointer turns null when the page is destroyed, so the later checks prove deletion and not
    // just removal from the stack.
    QPointer<QQuickItem> page = open(m_pageUrl.toString(), {{"note", "June 14"}});
    QVERIFY(page);
    QCOMPARE(depth(), 1);
    m_app->settle(600); // the push transition
    QVERIFY(m_app->findItem("pageStack")->isVisible());
    QCOMPARE(m_app->findItem("page_title")->property("text").toString(), QStringLiteral("Trip June 14"));
    QVERIFY(m_app->findItem("test_page_action")->isVisible());
    QVERIFY(m_app->findItem("appShell")); // the shell stays under the page

    // The content fills the page under its title bar; its column is centred and no wider than
    // the page's maximum.
    QCOMPARE(m_app->findItem("page_content")->height(), 800.0 - 64.0);
    // With the window 1280 wide and the column 400, the body's left edge is expected at 440.
    QQuickItem *body = m_app->findItem("test_page_body");
    QCOMPARE(body->property("text").toString(), QStringLiteral("Body of June 14"));
    QCOMPARE(body->width(), 400.0);
    QCOMPARE(body->mapToScene(QPointF(0, 0)).x(), (1280.0 - 400.0) / 2);

    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(depth(), 0);
    QTRY_VERIFY(!page);
    QTRY_VERIFY(!m_app->findItem("pageStack")->isVisible());

    // Two pages: Escape closes only the top one, the back button the one below.
    QPointer<QQuickItem> first = open(m_pageUrl.toString(), {{"note", "first"}});
    QPointer<QQuickItem> second = open(m_pageUrl.toString(), {{"note", "second"}});
    QVERIFY(first && second);
    QCOMPARE(depth(), 2);
    m_app->settle(600);
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(depth(), 1);
    QTRY_VERIFY(!second);
    // Both pages carry the same object names, so the pop has to finish before the title is looked
    // up; its text then tells which page is left.
    m_app->settle(600);
    QCOMPARE(m_app->findItem("page_title")->property("text").toString(), QStringLiteral("Trip first"));
    QVERIFY(m_app->click("page_back"));
    QTRY_COMPARE(depth(), 0);
    QTRY_VERIFY(!first);

    // With nothing open, Escape leaves the shell as it is.
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    // A fixed wait, because the depth is already 0 and polling for it would pass before a wrong
    // reaction could show.
    m_app->settle(100);
    QCOMPARE(depth(), 0);
    QVERIFY(m_app->findItem("appShell")->isVisible());
    QVERIFY2(m_app->errors().isEmpty(), qPrintable(m_app->errors()));
}

void TestPageStack::opensByModulePathAndComponent()
{
    // A path under the module's qml folder.
    QQuickItem *section = open(QStringLiteral("dev/GallerySection.qml"), {{"title", "Buttons"}});
    QVERIFY(section);
    QCOMPARE(section->property("title").toString(), QStringLiteral("Buttons"));
    QCOMPARE(depth(), 1);

    // A component made elsewhere.
    QQmlComponent component(&m_app->engine(), m_pageUrl);
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    // The component is a local passed by pointer; both pages are closed before it goes out of
    // scope.
    QQuickItem *page = open(QVariant::fromValue(&component), {{"note", "component"}});
    QVERIFY(page);
    QCOMPARE(page->property("title").toString(), QStringLiteral("Trip component"));
    QCOMPARE(depth(), 2);
    m_app->settle(600);
    QVERIFY(m_app->click("page_back"));
    QTRY_COMPARE(depth(), 1);
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_COMPARE(depth(), 0);
    QVERIFY2(m_app->errors().isEmpty(), qPrintable(m_app->errors()));
}

void TestPageStack::leavingTheShellEmptiesTheStack()
{
    QPointer<QQuickItem> page = open(m_pageUrl.toString(), {{"note", "before sign-out"}});
    QVERIFY(page);
    blockingWait(m_app->services().auth().signOut());
    // Once the gate has moved on, the depth must already be 0, so it is compared without polling;
    // the page itself may be deleted a little later.
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("signIn"));
    QCOMPARE(depth(), 0);
    QTRY_VERIFY(!page);
    QVERIFY(m_app->findItem("authScreen")->isVisible());
}

QTEST_MAIN(TestPageStack)
#include "test_page_stack.moc"
