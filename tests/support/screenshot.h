#pragma once
// Offscreen views of the app's QML pages for UI tests, and their screenshots. The test
// executable links the QML module and imports its plugin; this helper loads a page by URL
// ("qrc:/qt/qml/Lunkerlog/qml/<path>.qml") in a QQuickView with the software renderer, at a
// given size and theme, and writes grabs to ${LUNKERLOG_BINARY_DIR}/screenshots/<name>.png.

#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQmlEngine;

namespace testsupport {

// The module URL of a QML file of the app: "dev/WidgetGalleryPage" →
// qrc:/qt/qml/Lunkerlog/qml/dev/WidgetGalleryPage.qml.
QUrl appQmlUrl(const QString &pathWithoutSuffix);

// Where screenshots go: ${LUNKERLOG_BINARY_DIR}/screenshots (or ./screenshots), created.
QString screenshotDir();

// Appends every object below `parent` (itself included) named `name` to `found`: visual
// children first (popups reparent their items into the overlay), then QObject ones.
void collectNamed(QObject *parent, const QString &name, QList<QObject *> &found);

class QmlPageView {
public:
    struct Options {
        QSize size{1280, 800};
        bool dark = false;
        QVariantMap initialProperties;
        // Runs on the engine before the page loads (image providers, context objects).
        std::function<void(QQmlEngine &)> setupEngine;
    };

    QmlPageView(const QUrl &page, const Options &options);
    ~QmlPageView();

    // Whether the page loaded; `errors()` says why not.
    bool isReady() const;
    QString errors() const;

    QQuickView &view() { return *m_view; }
    QQmlEngine &engine();
    QQuickItem *root() const;

    // The first item (or other object) under the page with that objectName, or null. Popups live
    // in the window's overlay, so the whole content item is searched.
    QObject *findObject(const QString &objectName) const;
    QQuickItem *findItem(const QString &objectName) const;

    // Switches the theme at once (no colour animation).
    void setDark(bool dark);
    void resize(const QSize &size);

    // Scrolls the Flickables around `item` so that it is in the window.
    void scrollIntoView(QQuickItem *item);
    // Clicks the centre of an item, scrolled into the window first.
    bool click(QQuickItem *item);
    bool click(const QString &objectName);

    // Processes events for `ms` so animations and asynchronous images settle.
    void settle(int ms = 300);

    QImage grab();
    // Writes the grab to screenshotDir()/<name>.png; returns the file path ("" on failure).
    QString saveScreenshot(const QString &name);

private:
    std::unique_ptr<QQuickView> m_view;
    QString m_errors;
};

} // namespace testsupport
