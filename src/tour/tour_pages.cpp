#include "tour_pages.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

#include "catch_gallery_state.h"

namespace tour {

namespace {

// A page that shows by itself once the application has started: its item `objectName`.
std::function<QString(TourApp &)> shown(const QString &objectName)
{
    return [objectName](TourApp &app) {
        return app.waitForItem(objectName) ? QString() : QStringLiteral("\"%1\" is not shown").arg(objectName);
    };
}

// A destination of the shell, chosen through the navigation index.
std::function<QString(TourApp &)> destination(int index, const QString &objectName)
{
    return [index, objectName](TourApp &app) {
        app.services().navigation().setIndex(index);
        return app.waitForItem(objectName) ? QString() : QStringLiteral("\"%1\" is not shown").arg(objectName);
    };
}

// The species statistics page, scrolled so that its item `objectName` is at the top; it stays
// there when the window is resized (the tour shows one page at several sizes).
QString showStatsScrolled(TourApp &app, const QString &objectName)
{
    QQuickItem *page = app.openPage(QStringLiteral("screens/SpeciesStatsScreen.qml"));
    if (!page)
        return QStringLiteral("not opened");
    auto *flick = page->findChild<QQuickItem *>(QStringLiteral("page_content"));
    if (!flick)
        return QStringLiteral("no scrolling content");
    // A library without species shows the empty state alone: nothing to scroll to.
    QQuickItem *header = app.findItem(objectName);
    if (!header || !header->isVisible())
        return {};
    const auto scroll = [flick, header] {
        auto *content = flick->property("contentItem").value<QQuickItem *>();
        if (!content)
            return;
        const qreal top = header->mapToItem(content, QPointF(0, 0)).y() - 16;
        const qreal bottom = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp<qreal>(top, 0, bottom));
    };
    const auto later = [page, scroll] { QTimer::singleShot(50, page, scroll); };
    QObject::connect(flick, &QQuickItem::widthChanged, page, later);
    QObject::connect(flick, &QQuickItem::heightChanged, page, later);
    QObject::connect(header, &QQuickItem::yChanged, page, later);
    later();
    app.settle(200);
    return {};
}

std::function<QString(TourApp &)> statsScrolledTo(const QString &objectName)
{
    return [objectName](TourApp &app) { return showStatsScrolled(app, objectName); };
}

// The gallery over every catch, newest first, opened at the newest catch with several photos (the
// newest catch when none has). With `expandMap`, the map panel is opened too.
std::function<QString(TourApp &)> gallery(bool expandMap)
{
    return [expandMap](TourApp &app) {
        QList<Catch> catches = app.services().catches().catches();
        std::stable_sort(catches.begin(), catches.end(),
                         [](const Catch &a, const Catch &b) { return a.date > b.date; });
        QStringList ids;
        int start = -1;
        for (const Catch &c : catches) {
            if (start < 0 && c.photoCount() > 1)
                start = int(ids.size());
            ids.append(c.id);
        }
        const QVariantMap properties{{QStringLiteral("catchIds"), ids},
                                     {QStringLiteral("initialIndex"), std::max(0, start)}};
        QQuickItem *page = app.openPage(QStringLiteral("screens/CatchGalleryScreen.qml"), properties);
        if (!page)
            return QStringLiteral("not opened");
        // The push transition ends and the photo shown is decoded before the first screenshot.
        app.settle(600);
        auto *state = page->findChild<CatchGalleryState *>();
        if (!state)
            return QStringLiteral("no gallery controller");
        if (!ids.isEmpty()) {
            QElapsedTimer waited;
            waited.start();
            auto photoShown = [page] {
                auto *photo = page->property("currentPhoto").value<QQuickItem *>();
                return photo && photo->property("status").toInt() != 2; // not Image.Loading
            };
            while (!photoShown() && waited.elapsed() < 10000)
                app.settle(20);
            app.settle(200); // the photo's fade-in
        }
        // A library without catches shows the empty gallery, without a map.
        if (expandMap && !ids.isEmpty()) {
            state->setMapExpanded(true);
            if (!app.waitForItem(QStringLiteral("gallery_map_header")))
                return QStringLiteral("the map panel is not shown");
        }
        return QString();
    };
}

} // namespace

// A page opened over the shell is one more row, for example:
//   {"trip_detail", Start::shell, [](TourApp &app) {
//        const QVariantMap day{{"day", <the newest trip's day from app.services().trips()>}};
//        return app.openPage(QStringLiteral("screens/TripDetailPage.qml"), day) ? QString()
//                                                                               : QStringLiteral("not opened");
//    }},
const QList<TourPage> &tourPages()
{
    static const QList<TourPage> pages = {
        {QStringLiteral("wizard"), Start::wizard, shown(QStringLiteral("setupScreen"))},
        {QStringLiteral("signin"), Start::signIn, shown(QStringLiteral("authScreen"))},
        {QStringLiteral("home"), Start::shell, destination(0, QStringLiteral("destination_Home"))},
        {QStringLiteral("catches"), Start::shell, destination(1, QStringLiteral("destination_Catches"))},
        {QStringLiteral("map"), Start::shell, destination(2, QStringLiteral("destination_Map"))},
        {QStringLiteral("venues"), Start::shell, destination(3, QStringLiteral("destination_Venues"))},
        {QStringLiteral("species_stats"), Start::shell,
         [](TourApp &app) {
             return app.openPage(QStringLiteral("screens/SpeciesStatsScreen.qml")) ? QString()
                                                                                 : QStringLiteral("not opened");
         }},
        {QStringLiteral("species_stats_patterns"), Start::shell, statsScrolledTo(QStringLiteral("species_stats_patterns"))},
        {QStringLiteral("species_stats_weather"), Start::shell, statsScrolledTo(QStringLiteral("stats_chart_pressure"))},
        {QStringLiteral("gallery"), Start::shell, gallery(false)},
        {QStringLiteral("gallery_map"), Start::shell, gallery(true)},
    };
    return pages;
}

} // namespace tour
