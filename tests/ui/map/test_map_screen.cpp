// The "Map" destination on the whole app: start position and viewport refreshes, which venues get
// markers, the legend, the catch chip, both preview cards and what taps, keys and cards do, and
// where the tiles come from.
#include <QtTest>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QStyleHints>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "catch_gallery_state.h"
#include "map/catch_dots_layer.h"
#include "map/map_view.h"
#include "map_screen_state.h"
#include "utils/coro.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
Venue venue(const QString &name, VenueType type, const QString &region, double lat, double lng,
            QStringList species = {}, bool hidden = false)
{
    Venue v = Venue::create(name, type, region, QStringLiteral("IE"), lat, lng, QString(), std::move(species),
                            VenueVisibility::personal, false, {});
    v.hidden = hidden;
    return v;
}

Catch catchAt(const QString &title, std::optional<QString> species, double lat, double lng, int day)
{
    Catch c;
    c.title = title;
    c.species = std::move(species);
    c.latitude = lat;
    c.longitude = lng;
    c.date = DateTime::local(2025, 5, day, 9);
    c.imagePaths = {QStringLiteral("photos/%1.jpg").arg(day), QStringLiteral("photos/%1b.jpg").arg(day)};
    return c;
}
} // namespace

class TestMapScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startsOnHomeCountryAndRefreshesWhenMovesEnd();
    void keysPanZoomAndCloseCards();
    void drawsViewportVenuesOrTheWholeList();
    void legendCountsAllVenuesAndHidesTypes();
    void cardsFollowTheSelection();
    void catchCardOpensTheGalleryAtItsPosition();
    void tilesComeFromTheService();
    void noTilesWhenSwitchedOff();

private:
    void start(bool tiles = true);
    void addLibrary();
    MapScreenState *state() const { return m_app->controller<MapScreenState>(QStringLiteral("mapScreen")); }
    MapView *map() const { return qobject_cast<MapView *>(m_app->findItem(QStringLiteral("map_view"))); }
    CatchDotsLayer *dots() const
    {
        return qobject_cast<CatchDotsLayer *>(m_app->findItem(QStringLiteral("map_catch_dots")));
    }
    quint64 refreshes() const { return m_app->services().viewportVenues().requestCount(); }
    // The marker of the venue `name`, or null when it has none.
    QQuickItem *marker(const QString &name) const;
    QStringList markerNames() const;
    QString text(const QString &objectName) const;
    bool visible(const QString &objectName) const;
    // A tap on the map at `point` (map pixels); waits out the double-tap interval afterwards.
    void tapMap(QPointF point);
    void tapDot(int catchIndex);
    void moveAndSettle(double lat, double lng, double zoom);

    std::unique_ptr<AppFixture> m_app;
};

void TestMapScreen::init() {}

void TestMapScreen::cleanup()
{
    m_app.reset();
}

void TestMapScreen::start(bool tiles)
{
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = true, .signedIn = true});
    if (!tiles)
        m_app->preferences.setBool(QStringLiteral("map_tiles_enabled"), false);
    QVERIFY2(m_app->start(), qPrintable(m_app->errors()));
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("shell"));
    m_app->resize(1280, 800);
}

// Three drawn venues far enough apart not to cluster at the country's zoom, one hidden lake, and
// three catches: one at Lough Derg, two away from every venue.
void TestMapScreen::addLibrary()
{
    AppServices &s = m_app->services();
    blockingWait(s.venueList().upsertVenue(
        venue(QStringLiteral("Lough Derg"), VenueType::lake, QStringLiteral("Clare"), 52.9, -8.3,
              {QStringLiteral("Pike"), QStringLiteral("Perch")})));
    blockingWait(s.venueList().upsertVenue(
        venue(QStringLiteral("River Corrib"), VenueType::river, QStringLiteral("Galway"), 53.45, -9.9)));
    blockingWait(s.venueList().upsertVenue(
        venue(QStringLiteral("Wexford Reservoir"), VenueType::reservoir, QStringLiteral("Wexford"), 52.4, -6.6)));
    blockingWait(s.venueList().upsertVenue(
        venue(QStringLiteral("Secret Lough"), VenueType::lake, QStringLiteral("Sligo"), 54.2, -8.5, {}, true)));
    QTRY_COMPARE(s.venueList().venues().size(), 4);
    blockingWait(s.catches().addCatch(catchAt(QStringLiteral("Derg pike"), QStringLiteral("Pike"), 52.905, -8.3, 1)));
    blockingWait(s.catches().addCatch(catchAt(QStringLiteral("Evening rise"), std::nullopt, 53.3, -7.1, 2)));
    blockingWait(s.catches().addCatch(catchAt(QStringLiteral("Kerry salmon"), QStringLiteral("Salmon"), 52.1, -9.6, 3)));
    QTRY_COMPARE(s.catches().catches().size(), 3);
}

QQuickItem *TestMapScreen::marker(const QString &name) const
{
    const MapScreenState *st = state();
    for (int i = 0; st && i < st->venuesDrawnCount(); ++i) {
        QQuickItem *item = m_app->findItem(QStringLiteral("venue_marker_%1").arg(i));
        if (item && item->isVisible() && item->property("modelData").toMap().value("name").toString() == name)
            return item;
    }
    return nullptr;
}

QStringList TestMapScreen::markerNames() const
{
    QStringList names;
    for (const Venue &v : state()->venuesDrawn())
        names << v.name;
    names.sort();
    return names;
}

QString TestMapScreen::text(const QString &objectName) const
{
    QQuickItem *item = m_app->findItem(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(objectName);
}

bool TestMapScreen::visible(const QString &objectName) const
{
    QQuickItem *item = m_app->findItem(objectName);
    return item && item->isVisible();
}

void TestMapScreen::tapMap(QPointF point)
{
    const QPoint scene = map()->mapToScene(point).toPoint();
    QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, scene);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
}

void TestMapScreen::tapDot(int catchIndex)
{
    tapMap(dots()->mapToItem(map(), dots()->dotPosition(catchIndex)));
}

void TestMapScreen::moveAndSettle(double lat, double lng, double zoom)
{
    const quint64 before = refreshes();
    map()->move(lat, lng, zoom, false);
    QTRY_COMPARE(refreshes(), before + 1);
    m_app->settle(100); // the store's answer and the cluster layer
}

void TestMapScreen::startsOnHomeCountryAndRefreshesWhenMovesEnd()
{
    start();
    // The home country is read once, when the map is made.
    blockingWait(m_app->services().settings().setHomeCountry(QStringLiteral("GB")));
    const CountryConfig ie = m_app->services().countries().configForCountry(QStringLiteral("IE"));
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    QCOMPARE(text(QStringLiteral("page_title")), QStringLiteral("Map"));
    MapView *m = map();
    QVERIFY(m);
    QCOMPARE(m->zoom(), ie.zoom);
    QVERIFY(qAbs(m->latitude() - ie.lat) < 1e-6 && qAbs(m->longitude() - ie.lng) < 1e-6);
    QCOMPARE(m->mapRotation(), 0.0);

    // One refresh after the first frame.
    QTRY_VERIFY(refreshes() >= 1);
    m_app->settle(300);
    quint64 n = refreshes();

    // A wheel zoom is not a movement that ends.
    QMetaObject::invokeMethod(m, "wheelZoom", Q_ARG(QPointF, QPointF(300, 300)), Q_ARG(double, 240.0));
    QTest::qWait(MapScreenState::kRefreshDelayMs + 150);
    QCOMPARE(refreshes(), n);

    // A drag is: one refresh, only after the debounce delay, however many moves ended meanwhile.
    m->beginPan(QPointF(600, 400));
    m->updatePan(QPointF(560, 380));
    m->endPan();
    m->beginPan(QPointF(600, 400));
    m->updatePan(QPointF(640, 420));
    m->endPan();
    QVERIFY(state()->refreshPending());
    QCOMPARE(refreshes(), n);
    QTRY_COMPARE(refreshes(), n + 1);
    QTest::qWait(MapScreenState::kRefreshDelayMs + 100);
    QCOMPARE(refreshes(), n + 1);
    // The bounds handed over are the map's visible ones: a venue inside them is found.
    blockingWait(m_app->services().venueList().upsertVenue(
        venue(QStringLiteral("Centre Lake"), VenueType::lake, QStringLiteral("Offaly"), m->latitude(), m->longitude())));
    state()->refreshViewport();
    QTRY_COMPARE(m_app->services().viewportVenues().venues().size(), 1);

    // Double-tap zoom and the zoom buttons end movements too.
    n = refreshes();
    m->doubleTapZoom(QPointF(500, 300));
    QTRY_COMPARE(refreshes(), n + 1);
    const double zoom = m->zoom();
    QVERIFY(m_app->click(QStringLiteral("map_zoom_out")));
    QTRY_COMPARE(refreshes(), n + 2);
    QCOMPARE(m->zoom(), zoom - 1);
}

void TestMapScreen::keysPanZoomAndCloseCards()
{
    start();
    addLibrary();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    QTRY_VERIFY(refreshes() >= 1);
    MapView *m = map();
    QQuickWindow *w = m_app->window();

    const double zoom = m->zoom();
    QTest::keyClick(w, Qt::Key_Plus);
    QTRY_COMPARE(m->zoom(), zoom + 1);
    QTest::keyClick(w, Qt::Key_Minus);
    QTRY_COMPARE(m->zoom(), zoom);

    // Right moves the view east, up moves it north; each move ends in a refresh.
    m_app->settle(400);
    quint64 n = refreshes();
    double lng = m->longitude(), lat = m->latitude();
    QTest::keyClick(w, Qt::Key_Right);
    QTRY_VERIFY(m->longitude() > lng + 0.1);
    QTest::keyClick(w, Qt::Key_Up);
    QTRY_VERIFY(m->latitude() > lat + 0.1);
    QTRY_COMPARE(refreshes(), n + 1);
    lng = m->longitude();
    lat = m->latitude();
    QTest::keyClick(w, Qt::Key_Left);
    QTRY_VERIFY(m->longitude() < lng - 0.1);
    QTest::keyClick(w, Qt::Key_Down);
    QTRY_VERIFY(m->latitude() < lat - 0.1);

    // Escape closes an open card.
    m_app->settle(400);
    QTRY_VERIFY(marker(QStringLiteral("River Corrib")));
    QVERIFY(m_app->click(marker(QStringLiteral("River Corrib"))->objectName()));
    QTRY_VERIFY(visible(QStringLiteral("venue_preview_card")));
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!visible(QStringLiteral("venue_preview_card")));
    QVERIFY(!state()->venueSelected());
}

void TestMapScreen::drawsViewportVenuesOrTheWholeList()
{
    start();
    addLibrary();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    QTRY_VERIFY(refreshes() >= 1);

    // The whole country in view: every venue but the hidden one, each with its own marker.
    moveAndSettle(53.2, -8.0, 7);
    QCOMPARE(m_app->services().viewportVenues().venues().size(), 4);
    const QStringList all{QStringLiteral("Lough Derg"), QStringLiteral("River Corrib"),
                          QStringLiteral("Wexford Reservoir")};
    QCOMPARE(markerNames(), all);
    QTRY_VERIFY(marker(QStringLiteral("Lough Derg")));
    QVERIFY(marker(QStringLiteral("River Corrib")));
    QVERIFY(marker(QStringLiteral("Wexford Reservoir")));
    QVERIFY(!marker(QStringLiteral("Secret Lough")));
    QQuickItem *derg = marker(QStringLiteral("Lough Derg"));
    QCOMPARE(derg->width(), 20.0);
    QCOMPARE(derg->height(), 20.0);

    // Close in on Lough Derg: only the venues in view are drawn.
    moveAndSettle(52.9, -8.3, 11);
    QCOMPARE(markerNames(), QStringList{QStringLiteral("Lough Derg")});

    // Nothing in view: the whole list is drawn (off screen), still without the hidden venue.
    moveAndSettle(10.0, 10.0, 11);
    QVERIFY(m_app->services().viewportVenues().venues().isEmpty());
    QCOMPARE(markerNames(), all);

    // Only the hidden venue in view: the viewport is not empty, so nothing is drawn.
    moveAndSettle(54.2, -8.5, 12);
    QCOMPARE(m_app->services().viewportVenues().venues().size(), 1);
    QCOMPARE(state()->venuesDrawnCount(), 0);
}

void TestMapScreen::legendCountsAllVenuesAndHidesTypes()
{
    start();
    addLibrary();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("venue_type_legend")));
    // Counted over the whole list whatever the viewport, the hidden lake included; types without
    // venues have no row.
    moveAndSettle(52.9, -8.3, 11);
    QCOMPARE(text(QStringLiteral("legend_text_lake")), QStringLiteral("Lake (2)"));
    QCOMPARE(text(QStringLiteral("legend_text_river")), QStringLiteral("River (1)"));
    QCOMPARE(text(QStringLiteral("legend_text_reservoir")), QStringLiteral("Reservoir (1)"));
    QVERIFY(!m_app->findItem(QStringLiteral("legend_canal")));
    QVERIFY(!m_app->findItem(QStringLiteral("legend_estuary")));

    // Hiding "Lake" removes the lake markers and closes the open lake card.
    moveAndSettle(53.2, -8.0, 7);
    QTRY_VERIFY(marker(QStringLiteral("Lough Derg")));
    QVERIFY(m_app->click(marker(QStringLiteral("Lough Derg"))->objectName()));
    QTRY_VERIFY(visible(QStringLiteral("venue_preview_card")));
    QVERIFY(m_app->click(QStringLiteral("legend_lake")));
    QTRY_VERIFY(!visible(QStringLiteral("venue_preview_card")));
    QVERIFY(state()->isTypeHidden(VenueType::lake));
    QCOMPARE(markerNames(), (QStringList{QStringLiteral("River Corrib"), QStringLiteral("Wexford Reservoir")}));
    QTRY_VERIFY(!marker(QStringLiteral("Lough Derg")));
    QCOMPARE(text(QStringLiteral("legend_text_lake")), QStringLiteral("Lake (2)"));
    const QColor disabled = m_app->findItem(QStringLiteral("legend_text_lake"))->property("color").value<QColor>();
    const QColor normal = m_app->findItem(QStringLiteral("legend_text_river"))->property("color").value<QColor>();
    QVERIFY(disabled != normal);

    // Hiding another type keeps a card of a type still shown.
    QVERIFY(m_app->click(marker(QStringLiteral("River Corrib"))->objectName()));
    QTRY_VERIFY(visible(QStringLiteral("venue_preview_card")));
    QVERIFY(m_app->click(QStringLiteral("legend_reservoir")));
    m_app->settle(100);
    QVERIFY(visible(QStringLiteral("venue_preview_card")));
    QCOMPARE(markerNames(), QStringList{QStringLiteral("River Corrib")});

    // Showing them again brings the markers back.
    QVERIFY(m_app->click(QStringLiteral("legend_lake")));
    QVERIFY(m_app->click(QStringLiteral("legend_reservoir")));
    QTRY_VERIFY(marker(QStringLiteral("Lough Derg")));
    QVERIFY(marker(QStringLiteral("Wexford Reservoir")));
}

void TestMapScreen::cardsFollowTheSelection()
{
    start();
    addLibrary();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    moveAndSettle(53.2, -8.0, 7);
    const QList<Catch> catches = m_app->services().catches().catches();
    const auto indexOf = [&](const QString &title) {
        for (int i = 0; i < catches.size(); ++i)
            if (catches[i].title == title)
                return i;
        return -1;
    };
    QCOMPARE(text(QStringLiteral("map_catches_chip_text")), QStringLiteral("Catches (3)"));
    QCOMPARE(dots()->count(), 3);

    // A venue with one catch and species.
    QTRY_VERIFY(marker(QStringLiteral("Lough Derg")));
    QVERIFY(m_app->click(marker(QStringLiteral("Lough Derg"))->objectName()));
    QTRY_VERIFY(visible(QStringLiteral("venue_preview_card")));
    QCOMPARE(text(QStringLiteral("venue_preview_name")), QStringLiteral("Lough Derg"));
    QCOMPARE(text(QStringLiteral("venue_preview_detail")), QStringLiteral("Lake \u00B7 Clare \u00B7 1 catch"));
    QCOMPARE(text(QStringLiteral("venue_preview_species")), QStringLiteral("Pike, Perch"));
    QVERIFY(visible(QStringLiteral("venue_preview_species")));
    // The card opens the venue's profile and closes; Escape comes back to the map.
    QVERIFY(m_app->click(QStringLiteral("venue_preview_detail")));
    QTRY_VERIFY(visible(QStringLiteral("venueProfileScreen")));
    QCOMPARE(text(QStringLiteral("venue_profile_name")), QStringLiteral("Lough Derg"));
    QVERIFY(!visible(QStringLiteral("venue_preview_card")));
    m_app->settle(400); // the push transition
    QTest::keyClick(m_app->window(), Qt::Key_Escape);
    QTRY_VERIFY(!m_app->findItem(QStringLiteral("venueProfileScreen")));
    m_app->settle(300);

    // Another venue replaces it: no catches, no species line.
    QVERIFY(m_app->click(marker(QStringLiteral("River Corrib"))->objectName()));
    QTRY_COMPARE(text(QStringLiteral("venue_preview_detail")), QStringLiteral("River \u00B7 Galway \u00B7 0 catches"));
    QVERIFY(!visible(QStringLiteral("venue_preview_species")));

    // A dot replaces the venue card with the catch card; without species the title shows twice.
    const int evening = indexOf(QStringLiteral("Evening rise"));
    tapDot(evening);
    QTRY_VERIFY(visible(QStringLiteral("catch_preview_card")));
    QVERIFY(!visible(QStringLiteral("venue_preview_card")));
    QCOMPARE(state()->selectedCatchId(), catches[evening].id);
    QCOMPARE(text(QStringLiteral("catch_preview_title")), QStringLiteral("Evening rise"));
    QCOMPARE(text(QStringLiteral("catch_preview_subtitle")), QStringLiteral("Evening rise"));
    QCOMPARE(m_app->findItem(QStringLiteral("catch_preview_thumbnail"))->property("photoCount").toInt(), 2);

    const int kerry = indexOf(QStringLiteral("Kerry salmon"));
    tapDot(kerry);
    QTRY_COMPARE(text(QStringLiteral("catch_preview_title")), QStringLiteral("Salmon"));
    QCOMPARE(text(QStringLiteral("catch_preview_subtitle")), QStringLiteral("Kerry salmon"));

    // The chip hides the dots and keeps the card; a tap where the dot was now hits the map.
    QVERIFY(m_app->click(QStringLiteral("map_catches_chip")));
    QTRY_VERIFY(!dots()->isVisible());
    QVERIFY(!m_app->findItem(QStringLiteral("map_catches_chip"))->property("checked").toBool());
    QVERIFY(visible(QStringLiteral("catch_preview_card")));
    QCOMPARE(dots()->dotAt(dots()->dotPosition(kerry)), -1);
    QVERIFY(m_app->click(QStringLiteral("map_catches_chip")));
    QTRY_VERIFY(dots()->isVisible());
    QVERIFY(m_app->findItem(QStringLiteral("map_catches_chip"))->property("checked").toBool());

    // A marker replaces the catch card.
    QVERIFY(m_app->click(marker(QStringLiteral("Wexford Reservoir"))->objectName()));
    QTRY_VERIFY(visible(QStringLiteral("venue_preview_card")));
    QVERIFY(!visible(QStringLiteral("catch_preview_card")));
    QVERIFY(state()->selectedCatchId().isEmpty());

    // A tap on empty map closes it; so does the close icon.
    tapMap(QPointF(map()->width() / 2 + 37, 140));
    QTRY_VERIFY(!visible(QStringLiteral("venue_preview_card")));
    tapDot(kerry);
    QTRY_VERIFY(visible(QStringLiteral("catch_preview_card")));
    tapMap(QPointF(map()->width() / 2 - 53, 150));
    QTRY_VERIFY(!visible(QStringLiteral("catch_preview_card")));
    QVERIFY(m_app->click(marker(QStringLiteral("Wexford Reservoir"))->objectName()));
    QTRY_VERIFY(visible(QStringLiteral("venue_preview_close")));
    QVERIFY(m_app->click(QStringLiteral("venue_preview_close")));
    QTRY_VERIFY(!visible(QStringLiteral("venue_preview_card")));

    // A removed catch closes its card.
    tapDot(kerry);
    QTRY_VERIFY(visible(QStringLiteral("catch_preview_card")));
    blockingWait(m_app->services().catches().removeCatch(catches[kerry].id));
    QTRY_VERIFY(!visible(QStringLiteral("catch_preview_card")));
    QCOMPARE(text(QStringLiteral("map_catches_chip_text")), QStringLiteral("Catches (2)"));
    QCOMPARE(dots()->count(), 2);
}

void TestMapScreen::catchCardOpensTheGalleryAtItsPosition()
{
    start();
    addLibrary();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    moveAndSettle(53.2, -8.0, 7);
    const QList<Catch> catches = m_app->services().catches().catches();
    // Not the first catch, so that the position matters.
    int pick = -1;
    for (int i = 1; i < catches.size(); ++i)
        if (catches[i].title != QStringLiteral("Derg pike"))
            pick = i;
    QVERIFY(pick > 0);
    tapDot(pick);
    QTRY_VERIFY(visible(QStringLiteral("catch_preview_card")));
    QVERIFY(m_app->click(QStringLiteral("catch_preview_title")));
    QTRY_VERIFY(m_app->findItem(QStringLiteral("catch_gallery_screen")));
    auto *gallery = m_app->findItem(QStringLiteral("catch_gallery_screen"))->findChild<CatchGalleryState *>();
    QVERIFY(gallery);
    QStringList ids;
    for (const Catch &c : catches)
        ids << c.id;
    QCOMPARE(gallery->catchIds(), ids);
    QCOMPARE(gallery->currentIndex(), pick);
    QVERIFY(!state()->catchSelected());
}

void TestMapScreen::tilesComeFromTheService()
{
    start();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    QQuickItem *loader = m_app->findItem(QStringLiteral("map_tile_loader"));
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
    // The tiles are asked of the service the graph talks to, not of the build's default address.
    QQmlComponent probe(&m_app->engine());
    probe.setData("import QtQml\nimport Lunkerlog\nQtObject { property string url: MapConfig.urlTemplate }\n",
                  QUrl(QStringLiteral("qrc:/map_screen_test/probe.qml")));
    std::unique_ptr<QObject> object(probe.create());
    QVERIFY2(object, qPrintable(probe.errorString()));
    QCOMPARE(object->property("url").toString(), m_app->server.baseUrl() + QStringLiteral("/api/tiles/{z}/{x}/{y}.png"));
}

void TestMapScreen::noTilesWhenSwitchedOff()
{
    start(false);
    addLibrary();
    m_app->services().navigation().setIndex(2);
    QTRY_VERIFY(visible(QStringLiteral("mapScreen")));
    QTRY_VERIFY(refreshes() >= 1);
    m_app->settle(500);
    QVERIFY(!m_app->findItem(QStringLiteral("map_tile_loader"))->property("item").value<QQuickItem *>());
    for (const auto &r : m_app->server.requests())
        QVERIFY2(!r.path.startsWith(QStringLiteral("/api/tiles/")), qPrintable(r.path));
    QCOMPARE(map()->backgroundColor(), QColor(0xE0, 0xE0, 0xE0));
    // The markers and dots are drawn on the plain background: a dot's centre is blue-ish, its rim
    // white, and the grey shows a dot's width away.
    QTRY_VERIFY(marker(QStringLiteral("Lough Derg")));
    QCOMPARE(dots()->count(), 3);
    moveAndSettle(52.1, -9.6, 9);
    int kerry = 0;
    while (m_app->services().catches().catches().at(kerry).title != QStringLiteral("Kerry salmon"))
        ++kerry;
    const QImage frame = m_app->window()->grabWindow();
    const qreal dpr = frame.devicePixelRatio();
    const QPointF centre = dots()->mapToScene(dots()->dotPosition(kerry));
    const auto pixel = [&](double dx, double dy) {
        return frame.pixelColor(QPointF((centre.x() + dx) * dpr, (centre.y() + dy) * dpr).toPoint());
    };
    const QColor inside = pixel(0, 0);
    QVERIFY2(inside.blue() > inside.red() + 60, qPrintable(inside.name()));
    const QColor rim = pixel(7.4, 0);
    QVERIFY2(rim.red() > 200 && rim.green() > 200 && rim.blue() > 200, qPrintable(rim.name()));
    QCOMPARE(pixel(12, 0), QColor(0xE0, 0xE0, 0xE0));
}

QTEST_MAIN(TestMapScreen)
#include "test_map_screen.moc"
