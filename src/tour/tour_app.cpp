/*
 * Starts the application inside the tour's own process and drives it from C++ so that single pages
 * can be opened and photographed. start() has to succeed first: it builds the services, then the
 * QML engine, the window and a small QML helper object, and the page, theme and popup calls go
 * through that helper or the window. No event loop runs here, so every wait polls through
 * settle(), which pumps events by hand. Items are found by walking the visual tree by object name.
 */
#include "tour_app.h"
#include "venues/providers/first_run_catalog_prompt.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QThread>

#include "app_facade.h"
#include "map/map_tile_layer.h"
#include "map/map_view.h"
#include "qml_singletons.h"
#include "utils/coro.h"

namespace tour {

namespace {

// The application's object graph, made the way the program's composition root makes it but with
// in-memory stores, offline choosers and the stand-in as the service.
std::unique_ptr<AppServices> buildAppGraph(const QString &serviceUrl, PreferenceStore &preferences,
                                           SecureStore &secureStore, PlatformServices &platform)
{
    // The options keep addresses of the two stores and the platform, so these must outlive the
    // services; TourApp declares them before m_services for that.
    AppServicesOptions options;
    options.serviceBaseUrl = serviceUrl;
    options.preferences = &preferences;
    options.secureStore = &secureStore;
    options.platform = &platform;
    options.googleFactory = [] { return std::unique_ptr<GoogleSignInComponent>(); };
    options.settingsWaitForStart = true;
    return std::make_unique<AppServices>(options);
}

bool visibleInWindow(QQuickItem *item)
{
    // isVisible() is the effective state, so an item under a hidden parent does not count, nor
    // does one outside a window.
    return item && item->isVisible() && item->window();
}

// Collects matches depth first, a parent before its children, and goes on below a match because
// one name may occur several times.
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, found);
}

const QByteArray kHelperQml = QByteArrayLiteral(R"(import QtQuick
import Lunkerlog
QtObject {
    function setDark(dark) { Theme.animationMs = 0; Theme.setSystemDark(dark) }
    function open(page, properties) { return Pages.open(page, properties) }
    function closeAll() { if (Pages.stack) Pages.stack.closeAll(true) }
}
)");

} // namespace

TourApp::TourApp(const TourSettings &settings, Start start, QHash<QString, QString> *signIn)
    : m_settings(settings), m_start(start), m_signIn(signIn), m_platform(settings.library)
{
    if (start != Start::wizard)
        m_preferences.setString(QStringLiteral("library_root_path"), settings.library);
    // The first-run catalogue prompt has a page of its own; it covers no other page.
    markFirstRunCatalogPromptShown(m_preferences);
    // Only a shell start is given the stored sign-in; with it, a signIn start would not be signed
    // out.
    if (start == Start::shell && m_signIn) {
        for (auto it = m_signIn->cbegin(); it != m_signIn->cend(); ++it)
            m_secureStore.set(it.key(), it.value());
    }
}

TourApp::~TourApp()
{
    // The helper lives in the engine, and the engine's QML uses the services, so they go in this
    // order.
    m_helper.reset();
    m_engine.reset();
    m_services.reset();
}

bool TourApp::start()
{
    m_services = buildAppGraph(m_settings.serviceUrl, m_preferences, m_secureStore, m_platform);
    try {
        blockingWait(m_services->start());
        // The first shell start registers the account and copies the secure store out; later ones
        // were seeded in the constructor and skip this, so the same address is not registered
        // twice with one service.
        if (m_start == Start::shell && (!m_signIn || m_signIn->isEmpty())) {
            blockingWait(m_services->auth().registerAccount(QStringLiteral("tour@example.com"),
                                                           QStringLiteral("tight-lines-42"),
                                                           QStringLiteral("Tour Angler")));
            if (m_signIn)
                *m_signIn = m_secureStore.values();
        }
    } catch (const std::exception &e) {
        m_error = QStringLiteral("start-up failed: ") + QString::fromUtf8(e.what());
        return false;
    }

    m_engine = std::make_unique<QQmlApplicationEngine>();
    // Comes before load(), which already evaluates the bindings of Main.qml.
    exposeToQml(*m_services, *m_engine);
    AppFacade::setStopwatch(*m_engine, nullptr);
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/Main.qml")));
    if (m_engine->rootObjects().isEmpty()) {
        m_error = QStringLiteral("Main.qml did not load");
        return false;
    }
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    if (!m_window) {
        m_error = QStringLiteral("Main.qml is not a window");
        return false;
    }
    m_window->show();
    if (!makeHelper())
        return false;

    const QString expected = m_start == Start::wizard ? QStringLiteral("setup")
                             : m_start == Start::signIn ? QStringLiteral("signIn")
                                                        : QStringLiteral("shell");
    QElapsedTimer timer;
    timer.start();
    while (gatePage() != expected && timer.elapsed() < 15000)
        settle(20);
    // Asks the gate again because the loop also ends on the 15 second limit; a page reached during
    // the last settle() still counts.
    if (gatePage() != expected) {
        m_error = QStringLiteral("the root gate shows \"%1\", not \"%2\"").arg(gatePage(), expected);
        return false;
    }
    return true;
}

bool TourApp::makeHelper()
{
    QQmlComponent component(m_engine.get());
    // The source comes from memory; the URL serves as its base address and names it in error
    // messages.
    component.setData(kHelperQml, QUrl(QStringLiteral("qrc:/lunkerlog_tour/helper.qml")));
    m_helper.reset(component.create());
    if (!m_helper) {
        m_error = component.errorString();
        return false;
    }
    return true;
}

QString TourApp::gatePage() const
{
    QQuickItem *gate = findItem(QStringLiteral("rootGate"));
    return gate ? gate->property("page").toString() : QString();
}

QQuickItem *TourApp::findItem(const QString &objectName) const
{
    QList<QQuickItem *> found;
    if (m_window)
        collectNamed(m_window->contentItem(), objectName, found);
    for (QQuickItem *item : found)
        if (visibleInWindow(item))
            return item;
    // Gives a hidden match, or null when nothing matched, so callers that need a visible item must
    // check for it.
    return found.value(0);
}

bool TourApp::waitForItem(const QString &objectName, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Tests visibility and not just null, since findItem() falls back to hidden items.
    while (!visibleInWindow(findItem(objectName)) && timer.elapsed() < ms)
        settle(20);
    return visibleInWindow(findItem(objectName));
}

QQuickItem *TourApp::openPage(const QVariant &page, const QVariantMap &properties)
{
    QVariant item;
    // Untyped QML functions take and return QVariant, so each argument is passed as one or the
    // call finds no match.
    QMetaObject::invokeMethod(m_helper.get(), "open", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, page),
                              Q_ARG(QVariant, QVariant(properties)));
    return item.value<QQuickItem *>();
}

void TourApp::closePages()
{
    QMetaObject::invokeMethod(m_helper.get(), "closeAll");
    // Sheets and dialogs a page left open (they float above every page) close too.
    // They are found as children of the items that declare them: a destination made by a
    // loader is not a child object of the window, so the visual tree is walked.
    bool closed = false;
    QList<QObject *> popups;
    if (m_window) {
        popups = m_window->findChildren<QObject *>();
        QList<QQuickItem *> items{m_window->contentItem()};
        // A popup is a plain object and not an item, so childItems() alone would miss it; each
        // item's object children are gathered as well.
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            items.append(item->childItems());
            for (QObject *child : item->children())
                popups.append(child);
        }
    }
    // Closing starts only after the walk has ended, so it cannot change the lists being walked.
    for (QObject *object : std::as_const(popups)) {
        if (object->inherits("QQuickPopup") && object->property("visible").toBool()) {
            QMetaObject::invokeMethod(object, "close");
            closed = true;
        }
    }
    settle(closed ? 400 : 50); // a closing sheet slides out first
}

void TourApp::setDark(bool dark)
{
    QMetaObject::invokeMethod(m_helper.get(), "setDark", Q_ARG(QVariant, dark));
}

void TourApp::resize(int width, int height)
{
    m_window->resize(width, height);
}

// Scans the whole tree on each round: a visible layer with 11 of 12 tiles loaded keeps it waiting,
// while a page without a map returns true at once. A tile that never arrives costs the full `ms`.
bool TourApp::waitForTiles(int ms)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool loading = false;
        std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            auto *layer = qobject_cast<MapTileLayer *>(item);
            if (layer && visibleInWindow(layer) && layer->loadedTileCount() < layer->visibleTileCount())
                loading = true;
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        if (m_window)
            visit(m_window->contentItem());
        if (!loading)
            return true;
        // Checked after the scan, so even a limit of 0 gets one full look.
        if (timer.elapsed() >= ms)
            return false;
        settle(50);
    }
}

void TourApp::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside an event loop deleteLater() waits forever: closed pages would stay alive
        // behind the stack, unlike in the application.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A short sleep keeps the polling from taking a whole processor core.
        QThread::msleep(2);
    }
}

bool TourApp::save(const QString &path)
{
    // A failed grab gives a null image, reported as false like a failed write; the file suffix
    // selects the image format.
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.save(path);
}

} // namespace tour
