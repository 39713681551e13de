/*
 * Shows one QML page in a software-rendered window and lets a test find, scroll, click and
 * photograph its items. The constructor prepares the engine, theme and initial properties before
 * it loads the page, and problems on the way collect in m_errors, which isReady consults. Clicks
 * are mouse events sent to the window at the item's scene position, so an item is scrolled into
 * view first.
 */
#include "screenshot.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <algorithm>

namespace testsupport {

QUrl appQmlUrl(const QString &pathWithoutSuffix)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/") + pathWithoutSuffix + QStringLiteral(".qml"));
}

QString screenshotDir()
{
    const QString base = qEnvironmentVariableIsSet("LUNKERLOG_BINARY_DIR")
                             ? qEnvironmentVariable("LUNKERLOG_BINARY_DIR")
                             : QDir::currentPath();
    const QString dir = QDir(base).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    return dir;
}

void collectNamed(QObject *parent, const QString &name, QList<QObject *> &found)
{
    if (!parent)
        return;
    // findObject walks overlapping trees into one list, so an object met again must not be added
    // twice.
    if (parent->objectName() == name && !found.contains(parent))
        found << parent;
    auto *item = qobject_cast<QQuickItem *>(parent);
    if (item) {
        for (QQuickItem *child : item->childItems())
            collectNamed(child, name, found);
    }
    // An item that is both a visual child and an object child is walked once: walking it twice
    // doubles the work at every level of a deep screen.
    for (QObject *child : parent->children()) {
        // Only children whose visual parent is this item are skipped. One that was reparented
        // elsewhere, such as a popup's content, is still reached through its QObject parent.
        auto *childItem = qobject_cast<QQuickItem *>(child);
        if (item && childItem && childItem->parentItem() == item)
            continue;
        collectNamed(child, name, found);
    }
}

namespace {

// The nearest Flickable around `item`, or null.
QQuickItem *flickableAround(QQuickItem *item)
{
    // Starts at the parent, so passing a Flickable gives the next one outside it. scrollIntoView
    // relies on this to climb outwards.
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (p->inherits("QQuickFlickable"))
            return p;
    return nullptr;
}

} // namespace

QmlPageView::QmlPageView(const QUrl &page, const Options &options)
{
    // The same pixels on every machine, with or without a GPU.
    static const bool softwareSet = [] {
        // The graphics API has to be chosen before the first window is created; the static runs
        // this once per process.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(softwareSet);
    m_view = std::make_unique<QQuickView>();
    // The module's QML files live under qrc:/qt/qml, which Qt 6.4 does not search by itself.
    m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(options.size);
    if (options.setupEngine)
        options.setupEngine(*m_view->engine());
    // Comes after the import path, which the theme snippet needs for `import Lunkerlog`, and
    // before setSource, so the page's first bindings already see the right theme.
    setDark(options.dark);
    if (!options.initialProperties.isEmpty())
        m_view->setInitialProperties(options.initialProperties);
    m_view->setSource(page);
    // On a load error the window stays hidden but m_view exists, so engine() still works while
    // root() is null.
    if (m_view->status() != QQuickView::Ready) {
        for (const QQmlError &error : m_view->errors())
            m_errors += error.toString() + QLatin1Char('\n');
        return;
    }
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        m_errors += QStringLiteral("The window was not exposed\n");
}

QmlPageView::~QmlPageView() = default;

bool QmlPageView::isReady() const
{
    // Theme and exposure errors count too, so a page with a root object can still be not ready.
    return m_errors.isEmpty() && m_view->rootObject();
}

QString QmlPageView::errors() const
{
    return m_errors;
}

QQmlEngine &QmlPageView::engine()
{
    return *m_view->engine();
}

QQuickItem *QmlPageView::root() const
{
    return m_view->rootObject();
}

QObject *QmlPageView::findObject(const QString &objectName) const
{
    QList<QObject *> found;
    collectNamed(m_view->rootObject(), objectName, found);
    collectNamed(m_view->contentItem(), objectName, found);
    // A key may be on several items (a bar and a rail); the one on screen wins.
    for (QObject *object : found) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item && item->isVisible())
            return object;
    }
    // With no visible match this gives the first hidden one, so a found item may still be
    // invisible; an empty list gives null.
    return found.value(0);
}

QQuickItem *QmlPageView::findItem(const QString &objectName) const
{
    return qobject_cast<QQuickItem *>(findObject(objectName));
}

void QmlPageView::setDark(bool dark)
{
    QQmlComponent component(m_view->engine());
    // animationMs is set to zero before the mode changes, so the new colours apply without a
    // transition.
    component.setData(QByteArrayLiteral("import QtQml\nimport Lunkerlog\nQtObject {\n"
                                        "  function apply(dark) { Theme.animationMs = 0; Theme.mode = dark ? \"dark\" : \"light\" }\n"
                                        "}\n"),
                      QUrl(QStringLiteral("qrc:/lunkerlog_testsupport/theme.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        m_errors += component.errorString();
        return;
    }
    // Untyped QML function parameters are QVariants; another argument type would not match
    // `apply`.
    QMetaObject::invokeMethod(object.get(), "apply", Q_ARG(QVariant, dark));
}

void QmlPageView::resize(const QSize &size)
{
    m_view->resize(size);
    settle(50);
}

void QmlPageView::scrollIntoView(QQuickItem *item)
{
    QQuickItem *flickable = flickableAround(item);
    if (!flickable)
        return;
    // Relative to the viewport, so the current scroll offset is already taken off and has to be
    // added back for a content position.
    const QRectF inView = item->mapRectToItem(flickable, QRectF(0, 0, item->width(), item->height()));
    const qreal contentY = flickable->property("contentY").toReal();
    // Content shorter than the view gives 0, which keeps the clamp's bounds in order.
    const qreal maxY = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    // Centred, so bars and buttons floating over the edges of the view do not cover it.
    qreal target = contentY;
    // Items within the middle 60% stay put. In an 800 high view at contentY 100, an item from 700
    // to 740 ends below 640, so the target is 100 + 720 - 400 = 420.
    if (inView.top() < flickable->height() * 0.2 || inView.bottom() > flickable->height() * 0.8)
        target = contentY + inView.center().y() - flickable->height() / 2;
    flickable->setProperty("contentY", std::clamp<qreal>(target, 0, maxY));
    // Repeats with the Flickable as the item, so nested ones are scrolled from the inside out
    // until none is left.
    scrollIntoView(flickable);
}

bool QmlPageView::click(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return false;
    scrollIntoView(item);
    // Taken after scrolling, as the item's scene position has changed by then.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool QmlPageView::click(const QString &objectName)
{
    return click(findItem(objectName));
}

void QmlPageView::settle(int ms)
{
    QTest::qWait(ms);
}

QImage QmlPageView::grab()
{
    return m_view->grabWindow();
}

QString QmlPageView::saveScreenshot(const QString &name)
{
    const QString path = QDir(screenshotDir()).filePath(name + QStringLiteral(".png"));
    const QImage image = grab();
    if (image.isNull() || !image.save(path))
        return {};
    return path;
}

} // namespace testsupport
