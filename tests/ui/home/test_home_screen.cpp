// The home dashboard on the whole app: the empty journal, the summary, personal bests and recent
// trips following the journal, "See all", the mini calendar's own month, the two-column layout of
// expanded windows, and what its cards and buttons open.
#include <QtTest>

#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "home_state.h"
#include "utils/coro.h"

// Runs the whole application through AppFixture and checks the home dashboard against data written
// through the app's own services. Each test gets a new fixture from init(), fills the journal with
// add() and addTrip(), and reads the result from QML items by object name or from HomeState
// directly. The UI catches up with the journal through the event loop, so expectations that follow
// a change mostly poll with the QTRY macros. A test that opens a page must close it with back()
// before it clicks on the home again.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

using testsupport::shown;
using testsupport::under;

class TestHomeScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void emptyJournal();
    void sectionsFollowTheJournal();
    void cardsAndButtonsOpenTheirPages();
    void miniCalendarKeepsItsOwnMonth();
    void expandedWindowHasTwoColumns();

private:
    Catch add(const QString &photo, std::optional<QString> species, const DateTime &date,
              std::optional<double> grams = {}, std::optional<double> mm = {});
    void addTrip(const DateTime &day, std::optional<QString> venue);
    QString stat(const QString &key) const;
    // Counts the pages lying on top of the home, so 0 means the home is uncovered. It needs the
    // shell to be loaded, because the page stack is used without a null check.
    int pageCount() const { return m_app->findItem(QStringLiteral("pageStack"))->property("pageCount").toInt(); }
    // Closes the page on top with its back button and waits until the home is uncovered.
    bool back();
    QString text(const QString &objectName, QQuickItem *within = nullptr) const;
    // Can be null until the home screen has been created; init() waits for it, so the tests use
    // the result directly.
    HomeState *home() const { return m_app->controller<HomeState>(QStringLiteral("homeScreen")); }

    // Rebuilt for every test, so item and controller pointers taken from it must not be kept
    // beyond cleanup().
    std::unique_ptr<AppFixture> m_app;
};

void TestHomeScreen::init()
{
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.savedRoot = true, .signedIn = true});
    QVERIFY2(m_app->start(), qPrintable(m_app->errors()));
    // The shell has to be up before the window is resized and the home is looked up.
    QTRY_COMPARE(m_app->gatePage(), QStringLiteral("shell"));
    // A 400 pixel width gives the single-column layout that the tests expect unless they resize
    // the window themselves.
    m_app->resize(400, 800);
    QTRY_VERIFY(home());
}

void TestHomeScreen::cleanup()
{
    m_app.reset();
}

// Stores one catch and returns the saved copy, whose id the gallery test compares. The photo name
// serves as both title and sole image path, and weight or length left out stays unset rather than
// becoming 0. Catches alone are enough to make trip days; addTrip() is needed just for venues.
Catch TestHomeScreen::add(const QString &photo, std::optional<QString> species, const DateTime &date,
                          std::optional<double> grams, std::optional<double> mm)
{
    Catch c;
    c.title = photo;
    c.species = std::move(species);
    c.date = date;
    c.weightGrams = grams;
    c.lengthMm = mm;
    c.latitude = 53.27;
    c.longitude = -9.05;
    c.imagePaths = {photo};
    return *blockingWait(m_app->services().catches().addCatch(c));
}

void TestHomeScreen::addTrip(const DateTime &day, std::optional<QString> venue)
{
    FishingTrip trip;
    // Callers pass days with a time such as 09:00, so the date is normalized before it is stored.
    trip.date = normalizeDate(day);
    trip.latitude = 53.27;
    trip.longitude = -9.05;
    trip.venueName = std::move(venue);
    blockingWait(m_app->services().trips().addTrip(trip));
}

// Works for exactly one open page: a single successful click must bring the page count to 0, so
// with two pages open it would time out and return false. Each wait gives up after 5 seconds, and
// callers check the result with QVERIFY.
bool TestHomeScreen::back()
{
    QQuickItem *stack = m_app->findItem(QStringLiteral("pageStack"));
    const auto still = [stack] { return !stack->property("busy").toBool(); };
    // A page still sliding in must come to rest first, or the click could land while its back
    // button is moving.
    if (!QTest::qWaitFor(still, 5000))
        return false;
    m_app->settle(200);
    // The click is repeated until it reports success, then never again, so no second page is
    // closed by accident.
    if (!QTest::qWaitFor([this] { return m_app->click(QStringLiteral("page_back")); }, 5000))
        return false;
    // The count can reach 0 while the closing transition still runs, hence both conditions.
    const bool closed = QTest::qWaitFor([this, still] { return pageCount() == 0 && still(); }, 5000);
    m_app->settle(300);
    return closed;
}

// The four cards share the object name of their value label, so the label is searched inside the
// card: "catches" leads to home_stat_catches and then to its home_stat_value.
QString TestHomeScreen::stat(const QString &key) const
{
    return text(QStringLiteral("home_stat_value"), m_app->findItem(QStringLiteral("home_stat_") + key));
}

// Searches the whole app when no parent item is given. An item not found yields a text such as
// "<missing home_cal_title>", which names the culprit in a failed comparison and lets QTRY_COMPARE
// keep polling until the item appears.
QString TestHomeScreen::text(const QString &objectName, QQuickItem *within) const
{
    QQuickItem *item = within ? under(within, objectName) : m_app->findItem(objectName);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(objectName);
}

void TestHomeScreen::emptyJournal()
{
    QCOMPARE(text("page_title", m_app->findItem("homeScreen")), QStringLiteral("Lunkerlog"));
    QVERIFY(shown(m_app->findItem("home_scroll")));
    QVERIFY(shown(m_app->findItem("home_stats_card")));
    for (const char *key : {"catches", "species", "sessions", "venues"})
        QCOMPARE(stat(key), QStringLiteral("0"));
    QVERIFY(!shown(m_app->findItem("home_pbs_section")));
    QVERIFY(shown(m_app->findItem("home_no_trips")));
    // Unlike a section that may be absent, this button must exist and merely be hidden, since it
    // is dereferenced.
    QVERIFY(!m_app->findItem("home_see_all_trips")->isVisible());
    QCOMPARE(home()->calendarTripsValue().value<CalendarTrips>().count(), 0);
    // The slots of parts delivered elsewhere take no room while empty.
    QQuickItem *pending = m_app->findItem("home_pending_slot");
    QVERIFY(pending);
    // A slot that has loaded its content may have any height, so just the unfilled one is
    // measured.
    if (pending->property("status").toInt() != 1 /* Loader.Ready */)
        QCOMPARE(pending->height(), 0.0);
    // Comes last so that errors collected during all the lookups above count too.
    QVERIFY(m_app->errors().isEmpty());
}

void TestHomeScreen::sectionsFollowTheJournal()
{
    // Seven trip days; two trips at one venue, one trip without venue.
    const DateTime base = DateTime::local(2025, 6, 1, 9);
    add("a.jpg", QStringLiteral("Pike"), base, 4000, 800);
    add("b.jpg", QStringLiteral("Perch"), base.addDays(1), {}, 300); // length only: 0 g
    add("c.jpg", QStringLiteral("Bream"), base.addDays(2), 2500);
    add("d.jpg", QStringLiteral("Roach"), base.addDays(3));           // no record
    add("e.jpg", QStringLiteral("Roach"), base.addDays(4));
    add("f.jpg", std::nullopt, base.addDays(5));
    add("g.jpg", QStringLiteral("Bream"), base.addDays(6), 1000);
    add("g2.jpg", QStringLiteral("Tench"), base.addDays(6));
    addTrip(base, QStringLiteral("Lough Corrib"));
    addTrip(base.addDays(1), QStringLiteral("Lough Corrib"));
    addTrip(base.addDays(6), QStringLiteral("River Moy"));

    // The eight catches fall on seven days, June 1 to 7, because g and g2 share the last one. The
    // trips add no session, as their days already have catches. Five species remain since Bream
    // and Roach repeat and one catch has none, and Lough Corrib counts once, which leaves two
    // venues.
    QTRY_COMPARE(stat("catches"), QStringLiteral("8"));
    QTRY_COMPARE(stat("species"), QStringLiteral("5"));
    QTRY_COMPARE(stat("sessions"), QStringLiteral("7"));
    QTRY_COMPARE(stat("venues"), QStringLiteral("2"));

    // Personal bests: heaviest first, length-only last; Roach and Tench give no card.
    QTRY_VERIFY(shown(m_app->findItem("home_pbs_section")));
    const PersonalBestCardModel *pbs = home()->personalBests();
    QStringList order;
    for (const PersonalBestCardRow &row : pbs->rows())
        order << row.species;
    // Pike leads with 4000 g; Bream follows with the better of its two catches, 2500 g; Perch has
    // no weight.
    QCOMPARE(order, QStringList({"Pike", "Bream", "Perch"}));
    QTRY_VERIFY(m_app->findItem("home_pb_Pike"));
    QQuickItem *pike = m_app->findItem("home_pb_Pike");
    QCOMPARE(text("home_pb_weight", pike), QStringLiteral("4.00 kg"));
    QCOMPARE(text("home_pb_length", pike), QStringLiteral("80.0 cm"));
    // The label is present in the card but hidden, so no "0 g" is displayed.
    QVERIFY(!under(m_app->findItem("home_pb_Perch"), "home_pb_weight")->isVisible());

    // Units follow the setting at once.
    blockingWait(m_app->services().settings().setUnitSystem(UnitSystem::imperial));
    // 4000 g are 8.818 lb; the remaining 0.818 lb times 16 gives 13.1 oz.
    QTRY_COMPARE(text("home_pb_weight", m_app->findItem("home_pb_Pike")), QStringLiteral("8 lb 13.1 oz"));

    // Recent trips: the five newest, with venue, count and species tags.
    QTRY_VERIFY(!shown(m_app->findItem("home_no_trips")));
    // Of the seven days, June 7 back to June 3 fit, so the card for June 2 must be missing below.
    // The object names carry month and day without leading zeros.
    QCOMPARE(home()->recentTrips()->rowCount(), 5);
    QQuickItem *newest = m_app->findItem("home_recent_trip_card_2025-6-7");
    QVERIFY(newest);
    QCOMPARE(text("home_recent_day", newest), QStringLiteral("Sat, Jun 7"));
    QCOMPARE(text("home_recent_venue", newest), QStringLiteral("River Moy"));
    QCOMPARE(text("home_recent_count", newest), QStringLiteral("2 catches"));
    QVERIFY(!m_app->findItem("home_recent_trip_card_2025-6-2"));
    // June 6 has a catch but no stored trip, hence no venue to show.
    QVERIFY(!under(m_app->findItem("home_recent_trip_card_2025-6-6"), "home_recent_venue")->isVisible());

    // Emptying the journal brings the empty state back.
    const QList<Catch> all = m_app->services().catches().catches();
    for (const Catch &c : all)
        blockingWait(m_app->services().catches().removeCatch(c.id));
    // Just the catches were removed by the loop, not the three trips added above, and the empty
    // state is still expected.
    QTRY_VERIFY(shown(m_app->findItem("home_no_trips")));
    QTRY_VERIFY(!shown(m_app->findItem("home_pbs_section")));
    QCOMPARE(stat("catches"), QStringLiteral("0"));
}

void TestHomeScreen::cardsAndButtonsOpenTheirPages()
{
    const DateTime day = DateTime::local(2025, 6, 14, 9);
    const Catch light = add("a.jpg", QStringLiteral("Pike"), day, 1000);
    const Catch heavy = add("b.jpg", QStringLiteral("Pike"), day.addDays(-1), 5000);
    QTRY_VERIFY(m_app->findItem("home_pb_Pike"));

    // The spy has to exist before the click, or the signal would be missed.
    QSignalSpy gallery(home(), &HomeState::galleryRequested);
    QVERIFY(m_app->click("home_pb_Pike"));
    QTRY_COMPARE(gallery.count(), 1);
    const QVariantMap start = gallery.first().first().toMap();
    // The gallery receives all Pike catches, newest first: light from June 14, then heavy from
    // June 13. It opens at index 1 because the 5000 g fish is the record.
    QCOMPARE(start.value("catchIds").toStringList(), QStringList({light.id, heavy.id}));
    QCOMPARE(start.value("initialIndex").toInt(), 1);
    QTRY_VERIFY(m_app->findItem("catch_gallery_screen"));
    QVERIFY(back());

    QSignalSpy trips(home(), &HomeState::tripOpenRequested);
    QTRY_VERIFY(m_app->click("home_recent_trip_card_2025-6-14"));
    QTRY_COMPARE(trips.count(), 1);
    // The trip is identified by local midnight of its day, although the catch was made at 09:00.
    QCOMPARE(trips.first().first().toDateTime(), QDateTime(QDate(2025, 6, 14), QTime(0, 0)));
    QTRY_COMPARE(pageCount(), 1);
    QVERIFY(back());

    QVERIFY(m_app->click("home_view_all_stats"));
    QTRY_VERIFY(m_app->findItem("speciesStatsScreen"));
    QVERIFY(back());

    QVERIFY(m_app->click("home_settings"));
    QTRY_VERIFY(m_app->findItem("settingsScreen"));
    QVERIFY(back());

    // "See all" switches the shell to the Catches destination.
    QCOMPARE(m_app->services().navigation().index(), 0);
    QVERIFY(m_app->click("home_see_all_trips"));
    QTRY_COMPARE(m_app->services().navigation().index(), 1);
}

void TestHomeScreen::miniCalendarKeepsItsOwnMonth()
{
    add("a.jpg", QStringLiteral("Pike"), DateTime::local(2025, 12, 20, 9));
    HomeState *st = home();
    // A fixed today makes the month titles predictable, and January puts the catch across a year
    // boundary, one step back.
    st->setClock([] { return DateTime::local(2026, 1, 10, 12); });
    QTRY_COMPARE(text("home_cal_title"), QStringLiteral("January 2026"));
    QCOMPARE(st->calendarTripsValue().value<CalendarTrips>().count(), 0);

    QVERIFY(m_app->click("home_cal_prev"));
    QTRY_COMPARE(text("home_cal_title"), QStringLiteral("December 2025"));
    QCOMPARE(st->calendarYear(), 2025);
    // The journal's list of days follows a new catch on a worker.
    QTRY_COMPARE(st->calendarTripsValue().value<CalendarTrips>().count(), 1);
    // The calendar is not narrowed by the trips screen's filter.
    m_app->services().tripFilters().setYearFilter(2024);
    // The count should stay 1, and a polling check would pass at once; the pause gives a wrong
    // update time to show up.
    m_app->settle(150);
    QCOMPARE(st->calendarTripsValue().value<CalendarTrips>().count(), 1);
    m_app->services().tripFilters().clearAll();

    // A day with a trip opens it; a day without does nothing.
    QSignalSpy opened(st, &HomeState::tripOpenRequested);
    st->openCalendarDay(QDateTime(QDate(2025, 12, 21), QTime(0, 0)));
    // Checked without waiting, as openCalendarDay() emits the signal before it returns, which the
    // count of 1 below confirms.
    QCOMPARE(opened.count(), 0);
    st->openCalendarDay(QDateTime(QDate(2025, 12, 20), QTime(0, 0)));
    QCOMPARE(opened.count(), 1);
    QTRY_COMPARE(pageCount(), 1);
    QVERIFY(back());

    QVERIFY(m_app->click("home_cal_next"));
    QTRY_COMPARE(text("home_cal_title"), QStringLiteral("January 2026"));
    // Moves on to a month that differs from the clock's January, so falling back to the current
    // month after the switch below would be noticed.
    QVERIFY(m_app->click("home_cal_next"));
    QTRY_COMPARE(text("home_cal_title"), QStringLiteral("February 2026"));

    // The month survives switching destinations.
    m_app->services().navigation().setIndex(2);
    m_app->settle(100);
    m_app->services().navigation().setIndex(0);
    QTRY_COMPARE(text("home_cal_title"), QStringLiteral("February 2026"));
}

void TestHomeScreen::expandedWindowHasTwoColumns()
{
    add("a.jpg", QStringLiteral("Pike"), DateTime::local(2025, 6, 1, 9), 4000);
    m_app->resize(1280, 800);
    QTRY_VERIFY(shown(m_app->findItem("home_scroll_left")));
    QVERIFY(!shown(m_app->findItem("home_scroll")));
    QVERIFY(!shown(m_app->findItem("home_add_catch_slot")));
    QQuickItem *pbs = m_app->findItem("home_pbs_section");
    QQuickItem *recent = m_app->findItem("home_recent_section");
    QTRY_VERIFY(shown(pbs) && shown(recent));
    // The two sections sit in different columns, so their positions are comparable only in scene
    // coordinates.
    const QPointF pbsAt = pbs->mapToScene({0, 0});
    const QPointF recentAt = recent->mapToScene({0, 0});
    // Personal bests must start right of where recent trips end; one pixel is allowed for
    // rounding.
    QVERIFY2(pbsAt.x() > recentAt.x() + recent->width() - 1,
             qPrintable(QStringLiteral("%1 vs %2").arg(pbsAt.x()).arg(recentAt.x() + recent->width())));
    // Together no wider than 1200.
    QQuickItem *left = m_app->findItem("home_scroll_left");
    QQuickItem *right = m_app->findItem("home_scroll_right");
    // The window is 1280 wide, so the limit really takes effect here; the extra 0.5 absorbs
    // fractional positions.
    QVERIFY(right->mapToScene({right->width(), 0}).x() - left->mapToScene({0, 0}).x() <= 1200.5);
    QVERIFY(left->width() > right->width());
}

QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
