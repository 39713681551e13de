/*
 * Runs the whole application inside a test and lets the test drive its window by object name. The
 * constructor seeds the in-memory stores and starts the server; start() then builds the services
 * on them, exposes those to a QML engine and loads the main window. Clicks and text lookups go
 * through findItem(), so they share its choice among items of the same name. QML warnings gather
 * in m_errors, and one raised before start() returns makes it fail.
 */
#include "app_fixture.h"
#include "venues/providers/first_run_catalog_prompt.h"

#include <QDir>
#include <QQmlComponent>
#include <QSGRendererInterface>
#include <QTest>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <algorithm>

#include "app_facade.h"
#include "qml_singletons.h"
#include "screenshot.h"
#include "utils/coro.h"

namespace testsupport {

namespace {
// isVisible() already accounts for hidden ancestors; the window test drops items that are in no
// scene. Opacity is not looked at.
bool effectivelyVisible(QQuickItem *item)
{
    return item && item->isVisible() && item->window();
}
} // namespace

QCoro::Task<std::optional<QString>> ScriptedPlatform::pickFolder(QString title)
{
    chooserTitles << title;
    // An empty queue and a queued nullopt look the same to the caller: no folder chosen.
    if (folderAnswers.isEmpty())
        co_return std::nullopt;
    co_return folderAnswers.takeFirst();
}

QCoro::Task<QStringList> ScriptedPlatform::pickFiles(QString title, QStringList nameFilters)
{
    chooserTitles << title;
    fileNameFilters << nameFilters;
    // Checked before the queue, so queued answers stay for later. The text is not cleared here, so
    // each call throws until the test empties it.
    if (!filesFailure.isEmpty())
        throw std::runtime_error(filesFailure.toStdString());
    if (fileAnswers.isEmpty())
        co_return QStringList();
    co_return fileAnswers.takeFirst();
}

QCoro::Task<std::optional<QString>> SlowSecureStore::read(QString key)
{
    if (readDelayMs > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        // Started before the await, because awaiting an inactive timer does not wait.
        timer.start(readDelayMs);
        co_await timer;
    }
    // Looked up only after the delay, so a value stored meanwhile is the one returned.
    co_return co_await InMemorySecureStore::read(key);
}

bool ScriptedPlatform::openUrl(const QUrl &url)
{
    openedUrls << url;
    return browserOpens;
}

AppFixture::AppFixture(Options options) : m_options(options)
{
    // The graphics API has to be chosen before the process creates its first QQuickWindow; the
    // static does it once, however many fixtures are built.
    static const bool softwareSet = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(softwareSet);
    stopwatch.start();
    QDir().mkpath(rootPath());
    QDir().mkpath(documentsPath());
    platform.documents = documentsPath();
    server.start();
    if (options.savedRoot)
        preferences.setString(QStringLiteral("library_root_path"), rootPath());
    if (!options.firstRunCatalogPrompt)
        markFirstRunCatalogPromptShown(preferences);
    if (options.signedIn) {
        secureStore.set(QStringLiteral("auth_jwt_token"), QStringLiteral("header.eyJzdWIiOiJ1c2VyLTEifQ.sig"));
        secureStore.set(QStringLiteral("auth_display_name"), QStringLiteral("Test Angler"));
    }
}

AppFixture::~AppFixture()
{
    // The engine goes first, since its QML uses objects of the services. Left to member
    // destruction, it would outlive m_errors, which is declared after it and which the warnings
    // handler writes to.
    m_engine.reset();
    m_services.reset();
}

bool AppFixture::start()
{
    AppServicesOptions deps;
    deps.serviceBaseUrl = m_options.serviceBaseUrl.isEmpty() ? server.baseUrl() : m_options.serviceBaseUrl;
    deps.preferences = &preferences;
    deps.secureStore = &secureStore;
    deps.platform = &platform;
    deps.googleFactory = [] { return std::unique_ptr<GoogleSignInComponent>(); };
    deps.settingsWaitForStart = true;
    if (m_options.holdSettings) {
        PreferenceStore *store = &preferences;
        bool *released = &m_settingsReleased;
        QObject *releaser = &m_releaser;
        deps.storeSource = [store, released, releaser]() -> QCoro::Task<PreferenceStore *> {
            // The flag covers a release that came before the store was asked for; waiting for the
            // signal then would never end.
            if (!*released)
                co_await qCoro(releaser, &QObject::objectNameChanged);
            co_return store;
        };
    }
    m_services = std::make_unique<AppServices>(deps);
    if (beforeLoad)
        beforeLoad(*m_services);
    blockingWait(m_services->start());

    m_engine = std::make_unique<QQmlApplicationEngine>();
    exposeToQml(*m_services, *m_engine);
    AppFacade::setStopwatch(*m_engine, &stopwatch);
    // Connected before the load, so that warnings raised while Main.qml loads are caught.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &w : warnings)
            m_errors += w.toString() + QLatin1Char('\n');
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/Main.qml")));
    if (m_engine->rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!m_window)
        return false;
    if (!QTest::qWaitForWindowExposed(m_window))
        m_errors += QStringLiteral("The window was not exposed\n");
    return m_errors.isEmpty();
}

void AppFixture::releaseSettings()
{
    // Later requests see the flag, and a waiting one is resumed by the name change. A second call
    // sets the same name and emits nothing.
    m_settingsReleased = true;
    m_releaser.setObjectName(QStringLiteral("released"));
}

void AppFixture::closeWindow()
{
    // m_window is a QPointer and turns null with the engine's root object, after which findItem()
    // returns null.
    m_engine.reset();
}

QString AppFixture::gatePage() const
{
    QList<QObject *> found;
    collectNamed(m_window ? m_window->contentItem() : nullptr, QStringLiteral("rootGate"), found);
    return found.isEmpty() ? QString() : found.first()->property("page").toString();
}

// Prefers a visible item inside pageStack, then the first visible one, then the first of any
// visibility. The last step can return a hidden item, so a caller that needs a visible one must
// check, as click() does.
QQuickItem *AppFixture::findItem(const QString &objectName) const
{
    QList<QObject *> found;
    if (m_window)
        collectNamed(m_window->contentItem(), objectName, found);
    // Of several visible ones, the one on a page over the shell is what the user sees (the
    // shell's own, Home's title say, stays visible under it).
    const auto onPage = [](QQuickItem *item) {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (i->objectName() == QLatin1String("pageStack"))
                return true;
        return false;
    };
    QQuickItem *firstVisible = nullptr;
    for (QObject *object : found) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!effectivelyVisible(item))
            continue;
        if (onPage(item))
            return item;
        if (!firstVisible)
            firstVisible = item;
    }
    if (firstVisible)
        return firstVisible;
    for (QObject *object : found)
        if (auto *item = qobject_cast<QQuickItem *>(object))
            return item;
    return nullptr;
}

bool AppFixture::click(const QString &objectName)
{
    QQuickItem *item = findItem(objectName);
    if (!item || !item->isVisible() || !item->isEnabled())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // In a window 400 wide, an item 100 wide at x 400 has its centre at 450 and is refused.
    // m_window is set here, because findItem() found the item in it.
    if (!QRectF(QPointF(0, 0), m_window->size()).contains(centre))
        return false; // off screen (a page still sliding in, say)
    // The event goes to a position, so an item covering this one may receive it; true means sent,
    // not handled.
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

void AppFixture::resize(int width, int height)
{
    m_window->resize(width, height);
    settle(50);
}

void AppFixture::setDark(bool dark)
{
    // Theme is reached through a short-lived QML object in the same engine; what that object sets
    // on Theme outlasts it. The animation time is zeroed before the switch.
    QQmlComponent component(m_engine.get());
    component.setData(QByteArrayLiteral("import QtQml\nimport Lunkerlog\nQtObject {\n"
                                        "  function apply(dark) { Theme.animationMs = 0; Theme.setSystemDark(dark) }\n"
                                        "}\n"),
                      QUrl(QStringLiteral("qrc:/lunkerlog_appfixture/theme.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (object)
        QMetaObject::invokeMethod(object.get(), "apply", Q_ARG(QVariant, dark));
    settle(50);
}

void AppFixture::settle(int ms)
{
    QTest::qWait(ms);
}

QString AppFixture::screenshot(const QString &name)
{
    settle(100);
    const QString base = qEnvironmentVariableIsSet("LUNKERLOG_BINARY_DIR") ? qEnvironmentVariable("LUNKERLOG_BINARY_DIR")
                                                                            : QDir::currentPath();
    const QString dir = QDir(base).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return m_window->grabWindow().save(path) ? path : QString();
}

QQuickItem *under(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    // The root itself is not compared, and hidden items count. A child's whole subtree is searched
    // before its next sibling.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = under(child, objectName))
            return found;
    }
    return nullptr;
}

bool shown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return item != nullptr;
}

bool shown(const AppFixture &app, const QString &name)
{
    QQuickItem *item = app.findItem(name);
    return item && item->window() && shown(item);
}

QString textOf(const AppFixture &app, const QString &name)
{
    QQuickItem *item = app.findItem(name);
    // The placeholder names the missing item when a comparison fails. The text of a hidden item
    // can be returned too.
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

QString snackbarText(const AppFixture &app)
{
    QQuickItem *host = app.findItem(QStringLiteral("snackbarHost"));
    return host ? host->property("currentText").toString() : QString();
}

} // namespace testsupport
