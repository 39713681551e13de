/*
 * Drives the fishing calendar inside a small host page whose properties play the part of the
 * calling screen. Trips are built in C++, handed over as initial properties or through a source
 * object, and the tests then click or change properties and compare colours, texts and the signals
 * logged by Recorder. initTestCase must have written the host file before a page can be opened.
 * Results that follow through bindings or popups are polled with the QTRY macros, while signal
 * logs are compared directly after a click.
 */
#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "domain/calendar_trips.h"
#include "screenshot.h"

// Links in the static plugin that provides the Lunkerlog module imported by kHost.
Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::QmlPageView;

namespace {

// A page holding one calendar whose inputs are the page's properties.
const char *kHost = R"(import QtQuick
import Lunkerlog
Rectangle {
    id: host
    property int year: 2025
    property int month: 6
    property var tripsByDay: null
    property var weekTripsByDay: null
    property var selectedDay: null
    property bool showNavigation: true
    property bool showStats: true
    property QtObject source: null // a C++ object whose `trips` property is a CalendarTrips
    color: Theme.colors.surface
    Flickable {
        anchors.fill: parent
        contentHeight: cal.implicitHeight + 32
        FishingCalendar {
            id: cal
            x: 16
            y: 16
            width: Math.min(host.width - 32, 640)
            year: host.year
            month: host.month
            tripsByDay: host.source ? host.source.trips : host.tripsByDay
            weekTripsByDay: host.weekTripsByDay
            selectedDay: host.selectedDay
            showNavigation: host.showNavigation
            showStats: host.showStats
            footer: Text { objectName: "host_footer"; text: "Footer" }
        }
    }
}
)";

// Months count from 1, like the host page's `month`.
DateTime day(int y, int m, int d)
{
    return DateTime::local(y, m, d);
}

// Builds a trip whose catches share its date. An empty string in `species` adds a catch without a
// species: {"Perch", "Pike", ""} is three catches of two species. Without a venue the field stays
// unset, which the week view shows as "Unknown venue".
TripWithCatches trip(const DateTime &date, const QStringList &species, const QString &venue = {})
{
    TripWithCatches t;
    t.trip.date = date;
    if (!venue.isEmpty())
        t.trip.venueName = venue;
    for (const QString &s : species) {
        Catch c;
        c.date = date;
        if (!s.isEmpty())
            c.species = s;
        t.catches.append(c);
    }
    return t;
}

QVariant tripsOf(const QList<TripWithCatches> &list)
{
    CalendarTripMap map;
    // Keyed by the normalised date, so the calendar can look a trip up by its day. The lists in
    // these tests hold at most one trip per day.
    for (const TripWithCatches &t : list)
        map.emplace(normalizeDate(t.trip.date), t);
    // Wrapped in a QVariant so that it fits both the initial properties and setProperty.
    return QVariant::fromValue(CalendarTrips(std::move(map)));
}

QVariant dateValue(const DateTime &d)
{
    return d.toQDateTime();
}

// Records the calendar's signals in the order they come.
class Recorder : public QObject {
    Q_OBJECT
public:
    QStringList log;
    explicit Recorder(QObject *calendar)
    {
        // The signals are declared in QML and have no C++ member pointers, hence the string form.
        // The signatures must match exactly: a mismatch gives only a runtime warning, and the log
        // would stay empty.
        connect(calendar, SIGNAL(yearNavigated(int)), this, SLOT(year(int)));
        connect(calendar, SIGNAL(monthNavigated(int)), this, SLOT(month(int)));
        connect(calendar, SIGNAL(selectedDayNavigated(QVariant)), this, SLOT(selection(QVariant)));
        connect(calendar, SIGNAL(daySelected(QDateTime)), this, SLOT(tapped(QDateTime)));
    }
    // Empties the log as it returns it, so the next comparison covers only what was sent since.
    QStringList take() { return std::exchange(log, {}); }
public Q_SLOTS:
    void year(int y) { log.append(QStringLiteral("year %1").arg(y)); }
    void month(int m) { log.append(QStringLiteral("month %1").arg(m)); }
    void selection(const QVariant &d)
    {
        // A cleared selection arrives without a valid date and is logged as "day none", which
        // keeps it apart from a signal that was not sent.
        const QDateTime dt = d.toDateTime();
        log.append(dt.isValid() ? QStringLiteral("day ") + dt.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                : QStringLiteral("day none"));
    }
    // The time is logged as well, so the tests can check that a tap reports midnight.
    void tapped(const QDateTime &d) { log.append(QStringLiteral("tap ") + d.toString(QStringLiteral("yyyy-MM-dd hh:mm"))); }
};

// A caller's C++ side handing its month's trips on as a typed property.
class TripSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(CalendarTrips trips MEMBER trips NOTIFY tripsChanged)
public:
    CalendarTrips trips;
Q_SIGNALS:
    // Assigning to `trips` from C++ does not emit this; the test has to emit it before QML
    // bindings read the new value.
    void tripsChanged();
};

// Notes whether the picker was still open when it reported its choice.
class SelectionProbe : public QObject {
    Q_OBJECT
public:
    // The dialog is borrowed and must still exist when `selected` runs.
    explicit SelectionProbe(QObject *dialog) : m_dialog(dialog) {}
    QStringList log;
public Q_SLOTS:
    void selected(int year, int month)
    {
        // `opened` is read inside the slot. The probe lives in the dialog's thread, so the slot
        // runs during the emit and sees the state at that very moment.
        log.append(QStringLiteral("%1-%2 ").arg(year).arg(month)
                   + (m_dialog->property("opened").toBool() ? QStringLiteral("while open") : QStringLiteral("after closing")));
    }

private:
    QObject *m_dialog;
};

} // namespace

// The tests share only the host file and its URL. Each opens its own page, so clicks and
// selections made in one do not reach another.
class TestFishingCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void gridRowsAndPlaceholders();
    void cellColoursAndBorders();
    void todayAndSelectedBorder();
    void monthNavigationAcrossYears();
    void weekModeShowsTheWholeWeek();
    void pickerYearBounds();
    void pickerSelectsBeforeClosing();
    void statsAndFooter();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<QmlPageView> open(const QVariantMap &properties, QSize size = {1280, 800}, bool dark = false);
    QQuickItem *box(QmlPageView &page, int dayOfMonth);
    QTemporaryDir m_dir;
    QUrl m_host;
};

void TestFishingCalendar::initTestCase()
{
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QVERIFY(m_dir.isValid());
    // A member folder holds the file, so it is there for the pages of later tests and is removed
    // with the test object.
    QFile file(m_dir.filePath(QStringLiteral("CalendarHost.qml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kHost);
    file.close();
    m_host = QUrl::fromLocalFile(file.fileName());
}

// The result is not checked here: QVERIFY returns from the function it stands in without a value,
// so it cannot be used in one that returns a page. The tests check isReady themselves.
std::unique_ptr<QmlPageView> TestFishingCalendar::open(const QVariantMap &properties, QSize size, bool dark)
{
    QmlPageView::Options options;
    options.size = size;
    options.dark = dark;
    options.initialProperties = properties;
    auto page = std::make_unique<QmlPageView>(m_host, options);
    page->settle(50);
    return page;
}

// Finds the coloured box in two steps, because the boxes of different days share one objectName.
// Returns null when the month has no such day.
QQuickItem *TestFishingCalendar::box(QmlPageView &page, int dayOfMonth)
{
    QQuickItem *cell = page.findItem(QStringLiteral("calendar_day_%1").arg(dayOfMonth));
    if (!cell)
        return nullptr;
    return cell->findChild<QQuickItem *>(QStringLiteral("day_cell_box"));
}

void TestFishingCalendar::gridRowsAndPlaceholders()
{
    // Without the navigation row the calendar follows the caller's month.
    auto page = open({{"year", 2024}, {"month", 2}, {"showNavigation", false}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    QObject *calendar = page->findObject(QStringLiteral("fishing_calendar"));
    QQuickItem *grid = page->findItem(QStringLiteral("calendar_grid"));
    QVERIFY(calendar && grid);
    QVERIFY(!page->findItem(QStringLiteral("calendar_navigation"))->isVisible());

    // Counts visible day cells two levels below the grid, where each slot holds its content. The
    // name prefix leaves placeholders out.
    auto dayCells = [&] {
        int n = 0;
        for (QQuickItem *slot : grid->childItems())
            for (QQuickItem *child : slot->childItems())
                n += child->objectName().startsWith(QLatin1String("calendar_day_")) && child->isVisible() ? 1 : 0;
        return n;
    };
    // February 2024 starts on a Thursday: 3 blank slots from Monday plus 29 days make 32, which
    // needs five rows of seven.
    QCOMPARE(calendar->property("controller").value<QObject *>()->property("rows").toInt(), 5);
    QCOMPARE(dayCells(), 29);
    QVERIFY(page->findItem(QStringLiteral("calendar_day_29")));
    QVERIFY(!page->findItem(QStringLiteral("calendar_day_30")));
    // Placeholders keep the height of a row: 5 rows of equal cells.
    const qreal cellHeight = page->findItem(QStringLiteral("calendar_day_1"))->height();
    QVERIFY(cellHeight >= 48);
    QCOMPARE(grid->height(), 5 * cellHeight);

    page->root()->setProperty("year", 2021); // February 2021: 28 days from a Monday
    // The height follows the property through bindings and layout, so it is polled; the count
    // after it relies on the grid having caught up.
    QTRY_COMPARE(grid->height(), 4 * cellHeight);
    QCOMPARE(dayCells(), 28);
    page->root()->setProperty("year", 2020);
    page->root()->setProperty("month", 3); // March 2020: 31 days from a Sunday
    // 6 blank slots plus 31 days make 37, so six rows. Between the two property changes the page
    // stands at February 2020, with 5 + 29 = 34 slots in five rows, so six rows can only mean
    // March has arrived.
    QTRY_COMPARE(grid->height(), 6 * cellHeight);
    QCOMPARE(dayCells(), 31);
    QCOMPARE(calendar->property("activeMonth").toInt(), 3);
}

void TestFishingCalendar::cellColoursAndBorders()
{
    // The trips have 2, 3 and 5 catches but two named species each, so the different colours
    // expected below cannot come from the number of species.
    const QVariant trips = tripsOf({trip(day(2025, 6, 10), {"Perch", "Pike"}),
                                    trip(day(2025, 6, 11), {"Perch", "Perch", "Pike"}, "lough Ree"),
                                    trip(day(2025, 6, 12), {"Perch", "Perch", "Perch", "Pike", ""})});
    auto page = open({{"tripsByDay", trips}, {"selectedDay", dateValue(day(2025, 6, 11))}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    // Expected look of one day: the selected 11th has the stronger alpha of 180 and a border of 2,
    // the others 100 and no border.
    struct Expect {
        int day;
        const char *colour;
        int alpha;
        int border;
    };
    for (const Expect &e : {Expect{10, "#81c784", 100, 0}, Expect{11, "#4caf50", 180, 2}, Expect{12, "#388e3c", 100, 0}}) {
        QQuickItem *b = box(*page, e.day);
        QVERIFY(b);
        // name() leaves the alpha out, so that is compared on its own in the next step.
        QTRY_COMPARE(b->property("color").value<QColor>().name(), QString::fromLatin1(e.colour));
        QTRY_COMPARE(b->property("color").value<QColor>().alpha(), e.alpha);
        QCOMPARE(b->property("border").value<QObject *>()->property("width").toInt(), e.border);
    }
    // A day without a trip has no background; the venue badge shows the upper-cased initial.
    QCOMPARE(box(*page, 13)->property("color").value<QColor>().alpha(), 0);
    QQuickItem *badge = page->findItem(QStringLiteral("calendar_day_11"))->findChild<QQuickItem *>(QStringLiteral("day_cell_badge"));
    QVERIFY(badge && badge->isVisible());
    // The venue was given as "lough Ree", so a capital L shows that the badge changes the case.
    QCOMPARE(badge->childItems().at(0)->property("text").toString(), QStringLiteral("L"));
    // The trip on the 10th has no venue, so its badge exists but stays hidden.
    QVERIFY(!page->findItem(QStringLiteral("calendar_day_10"))->findChild<QQuickItem *>(QStringLiteral("day_cell_badge"))->isVisible());

    // Selecting another day moves the stronger alpha; tapping reports the day at local midnight.
    Recorder recorder(page->findObject(QStringLiteral("fishing_calendar")));
    QVERIFY(page->click(QStringLiteral("calendar_day_12")));
    QCOMPARE(recorder.take(), QStringList{"tap 2025-06-12 00:00"});
    // A tap only reports the day. The selection belongs to the caller, so the test passes the new
    // day back as a real screen would.
    page->root()->setProperty("selectedDay", dateValue(day(2025, 6, 12)));
    QTRY_COMPARE(box(*page, 12)->property("color").value<QColor>().alpha(), 180);
    QTRY_COMPARE(box(*page, 11)->property("color").value<QColor>().alpha(), 100);
}

void TestFishingCalendar::todayAndSelectedBorder()
{
    const QDate today = QDate::currentDate();
    auto page = open({{"year", today.year()}, {"month", today.month()}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    // `border` is a grouped property with an object of its own. Its pointer stays usable for the
    // later checks, which read the current width and colour from it.
    QObject *border = box(*page, today.day())->property("border").value<QObject *>();
    QTRY_COMPARE(border->property("width").toInt(), 1);
    QTRY_COMPARE(border->property("color").value<QColor>().alpha(), 120);
    // Carries the present time rather than midnight, so the cell must compare calendar days to
    // count as selected. The selected look, 2 wide and opaque, then replaces the thinner one of
    // today.
    page->root()->setProperty("selectedDay", QDateTime::currentDateTime());
    QTRY_COMPARE(border->property("width").toInt(), 2);
    QTRY_COMPARE(border->property("color").value<QColor>().alpha(), 255);
}

void TestFishingCalendar::monthNavigationAcrossYears()
{
    auto page = open({{"year", 2025}, {"month", 12}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    QObject *calendar = page->findObject(QStringLiteral("fishing_calendar"));
    QObject *title = page->findObject(QStringLiteral("calendar_title_text"));
    Recorder recorder(calendar);
    QCOMPARE(title->property("text").toString(), QStringLiteral("December 2025"));
    QCOMPARE(page->findObject(QStringLiteral("calendar_prev"))->property("toolTip").toString(), QStringLiteral("Previous month"));
    QCOMPARE(page->findObject(QStringLiteral("calendar_next"))->property("toolTip").toString(), QStringLiteral("Next month"));
    QCOMPARE(page->findObject(QStringLiteral("calendar_view_toggle"))->property("toolTip").toString(), QStringLiteral("Week view"));

    QVERIFY(page->click(QStringLiteral("calendar_next")));
    // Passing from December to January changes the year, so that is sent first, then the month,
    // then the cleared selection. The next click stays within 2026 and sends no year.
    QCOMPARE(recorder.take(), (QStringList{"year 2026", "month 1", "day none"}));
    QCOMPARE(title->property("text").toString(), QStringLiteral("January 2026"));
    QVERIFY(page->click(QStringLiteral("calendar_next")));
    QCOMPARE(recorder.take(), (QStringList{"month 2", "day none"}));
    // With the navigation row the calendar keeps its own month: later caller values are ignored.
    page->root()->setProperty("month", 7);
    // A fixed wait, because the title is expected to stay the same: a polling check would pass at
    // once, before a wrong change had time to show.
    page->settle(20);
    QCOMPARE(title->property("text").toString(), QStringLiteral("February 2026"));
    QVERIFY(page->click(QStringLiteral("calendar_prev")));
    QVERIFY(page->click(QStringLiteral("calendar_prev")));
    // One log for two clicks: February to January sends no year, January to December 2025 does.
    QCOMPARE(recorder.take(), (QStringList{"month 1", "day none", "year 2025", "month 12", "day none"}));
    QCOMPARE(calendar->property("activeYear").toInt(), 2025);
}

void TestFishingCalendar::weekModeShowsTheWholeWeek()
{
    // June is the shown month; the caller also hands the July days of the visible week.
    const QVariant june = tripsOf({trip(day(2025, 6, 15), {"Roach"}), trip(day(2025, 6, 30), {"Perch", "Perch", "Pike"}, "Lough Ree")});
    // 2 July lies in the week of 30 June and 9 July in the following one. Both are Wednesdays, so
    // each appears in row 2 of its week, counted from Monday as 0.
    const QVariant july = tripsOf({trip(day(2025, 7, 2), {"Bream"}, "Grand Canal"), trip(day(2025, 7, 9), {"Tench"})});
    // The selected day decides which week is shown. 30 June is a Monday, so that week has one day
    // in June and six in July.
    auto page = open({{"tripsByDay", june}, {"weekTripsByDay", july}, {"selectedDay", dateValue(day(2025, 6, 30))}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    QObject *calendar = page->findObject(QStringLiteral("fishing_calendar"));
    QObject *title = page->findObject(QStringLiteral("calendar_title_text"));
    Recorder recorder(calendar);

    QVERIFY(page->click(QStringLiteral("calendar_view_toggle")));
    QVERIFY(recorder.take().isEmpty()); // switching the view calls nothing
    QCOMPARE(title->property("text").toString(), QStringLiteral("30 Jun - 6 Jul 2025"));
    QCOMPARE(page->findObject(QStringLiteral("calendar_view_toggle"))->property("toolTip").toString(), QStringLiteral("Month view"));
    QCOMPARE(page->findObject(QStringLiteral("calendar_next"))->property("toolTip").toString(), QStringLiteral("Next week"));
    QVERIFY(!page->findItem(QStringLiteral("calendar_grid"))->isVisible());

    // Looked up anew on each call, so no pointer is kept across a property change that may rebuild
    // the rows.
    auto row = [&](int i) { return page->findItem(QStringLiteral("week_row_%1").arg(i)); };
    auto text = [&](int i, const char *name) {
        return row(i)->findChild<QQuickItem *>(QLatin1String(name))->property("text").toString();
    };
    // Tells whether a row shows its empty state, which is how the checks below see if a trip
    // reached that day.
    auto noSession = [&](int i) { return row(i)->findChild<QQuickItem *>(QStringLiteral("week_row_no_session"))->isVisible(); };
    QVERIFY(!noSession(0));
    QCOMPARE(text(0, "week_row_venue"), QStringLiteral("Lough Ree"));
    // The catches are grouped by species with their numbers: Perch, Perch, Pike becomes two and
    // one.
    QCOMPARE(text(0, "week_row_species"), QStringLiteral("Perch(2), Pike(1)"));
    QCOMPARE(text(0, "week_row_count"), QStringLiteral("3 catches"));
    QVERIFY(row(0)->property("selected").toBool());
    QVERIFY(noSession(1));
    QVERIFY(!noSession(2)); // 2 July, from the caller's neighbouring days
    QCOMPARE(text(2, "week_row_venue"), QStringLiteral("Grand Canal"));
    QCOMPARE(text(2, "week_row_day"), QStringLiteral("2"));
    // The statistics stay those of the whole month.
    QCOMPARE(page->findItem(QStringLiteral("calendar_stat_sessions"))->findChild<QQuickItem *>(QStringLiteral("stat_value"))->property("text").toString(),
             QStringLiteral("2"));

    // Without the neighbouring days only the month's own trips show.
    page->root()->setProperty("weekTripsByDay", QVariant());
    // An invalid QVariant clears the property. 2 July then has no source, as `tripsByDay` holds
    // June trips only.
    QTRY_VERIFY(noSession(2));
    page->root()->setProperty("weekTripsByDay", july);
    QTRY_VERIFY(!noSession(2));

    QVERIFY(page->click(row(2)));
    // The tap carries the row's own date, in July, although June is still the active month.
    QCOMPARE(recorder.take(), QStringList{"tap 2025-07-02 00:00"});

    // Next week: year, month, then the new Monday; the week moves once the caller passes it back.
    QVERIFY(page->click(QStringLiteral("calendar_next")));
    // Unlike month navigation within a year, the step to the next week sends the year even though
    // it stays 2025.
    QCOMPARE(recorder.take(), (QStringList{"year 2025", "month 7", "day 2025-07-07 00:00"}));
    QCOMPARE(title->property("text").toString(), QStringLiteral("30 Jun - 6 Jul 2025"));
    page->root()->setProperty("selectedDay", dateValue(day(2025, 7, 7)));
    QTRY_COMPARE(title->property("text").toString(), QStringLiteral("7 Jul - 13 Jul 2025"));
    QVERIFY(!noSession(2)); // 9 July
    // The 9 July trip was built without a venue, so the row falls back to this text.
    QCOMPARE(text(2, "week_row_venue"), QStringLiteral("Unknown venue"));

    QVERIFY(page->click(QStringLiteral("calendar_view_toggle")));
    // The week step also moved the active month, so the month view returns to July rather than to
    // June, where the test began.
    QCOMPARE(title->property("text").toString(), QStringLiteral("July 2025"));
    QVERIFY(recorder.take().isEmpty());
}

void TestFishingCalendar::pickerYearBounds()
{
    auto page = open({});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    QObject *calendar = page->findObject(QStringLiteral("fishing_calendar"));
    // The upper limit moves with the clock: next year is the last one that can be chosen.
    const int nextYear = QDate::currentDate().year() + 1;
    struct Case {
        int year;
        bool back;
        bool forward;
    };
    // The lowest year, the one just above it and the highest: 2000 allows only forward, 2001 both
    // ways and next year only back.
    for (const Case &c : {Case{2000, false, true}, Case{2001, true, true}, Case{nextYear, true, false}}) {
        QVariant dialog;
        // Functions written in QML take and return QVariants, so the numbers are wrapped. The
        // default QJSValue passes `undefined` as the third argument.
        QVERIFY(QMetaObject::invokeMethod(calendar, "showMonthYearPicker", Q_RETURN_ARG(QVariant, dialog),
                                          Q_ARG(QVariant, 6), Q_ARG(QVariant, c.year),
                                          Q_ARG(QVariant, QVariant::fromValue(QJSValue()))));
        auto *popup = dialog.value<QObject *>();
        QVERIFY(popup);
        // `opened` turns true only when the opening transition has ended, so it is polled.
        QTRY_VERIFY(popup->property("opened").toBool());
        QCOMPARE(page->findObject(QStringLiteral("picker_year"))->property("text").toString(), QString::number(c.year));
        QCOMPARE(page->findObject(QStringLiteral("year_prev"))->property("enabled").toBool(), c.back);
        QCOMPARE(page->findObject(QStringLiteral("year_next"))->property("enabled").toBool(), c.forward);
        QMetaObject::invokeMethod(popup, "close");
        // The old picker must be gone before the next round, or the search by name could find its
        // year label and buttons instead of the new ones.
        QTRY_VERIFY(!page->findItem(QStringLiteral("month_year_picker")));
    }
}

void TestFishingCalendar::pickerSelectsBeforeClosing()
{
    auto page = open({{"year", 2025}, {"month", 6}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    QObject *calendar = page->findObject(QStringLiteral("fishing_calendar"));
    Recorder recorder(calendar);
    QVERIFY(page->click(QStringLiteral("calendar_title")));
    QObject *dialog = nullptr;
    // The lookup is part of the polled condition, as the dialog may not exist on the first tries.
    // The null test comes first, so `opened` is read only from a real object.
    QTRY_VERIFY((dialog = page->findObject(QStringLiteral("month_year_picker"))) && dialog->property("opened").toBool());

    // The initial month is highlighted only in its own year.
    auto monthColour = [&](int m) {
        return page->findObject(QStringLiteral("month_%1").arg(m))->property("color").value<QColor>();
    };
    // The highlight is recognised by comparing June with its neighbour May, so the test does not
    // depend on a particular theme colour.
    const QColor highlighted = monthColour(6);
    QVERIFY(highlighted != monthColour(5));
    for (int m = 1; m <= 12; ++m)
        QCOMPARE(page->findObject(QStringLiteral("month_%1").arg(m))->property("objectName").toString(), QStringLiteral("month_%1").arg(m));
    QVERIFY(page->click(QStringLiteral("year_prev")));
    QCOMPARE(page->findObject(QStringLiteral("picker_year"))->property("text").toString(), QStringLiteral("2024"));
    // With 2024 shown, June looks like May again: the highlight belongs to June 2025, not to June
    // of whichever year is shown.
    QCOMPARE(monthColour(6), monthColour(5));
    QVERIFY(recorder.take().isEmpty()); // the year buttons only change the shown year

    SelectionProbe probe(dialog);
    // A string-based connection can fail only at run time, so its result is checked; otherwise a
    // typing error would look like a signal that was not sent.
    QVERIFY(connect(dialog, SIGNAL(selected(int, int)), &probe, SLOT(selected(int, int))));
    QVERIFY(page->click(QStringLiteral("month_3")));
    // The year reached with the year button is sent only now, together with the chosen month, and
    // the selected day is cleared.
    QCOMPARE(recorder.take(), (QStringList{"year 2024", "month 3", "day none"}));
    // The dialog reports the choice before it closes, so a listener can still read from it.
    QCOMPARE(probe.log, QStringList{"2024-3 while open"});
    QTRY_VERIFY(!page->findItem(QStringLiteral("month_year_picker")));
    QCOMPARE(page->findObject(QStringLiteral("calendar_title_text"))->property("text").toString(), QStringLiteral("March 2024"));
}

void TestFishingCalendar::statsAndFooter()
{
    // Declared before the page so that it is destroyed after it: the page's binding to
    // `source.trips` must not outlive the object.
    TripSource source;
    source.trips = tripsOf({trip(day(2025, 6, 1), {"Perch", "Pike", ""}), trip(day(2025, 6, 8), {"Perch", ""})})
                       .value<CalendarTrips>();
    // With `source` set, the host page takes the trips from that object's property and ignores
    // `tripsByDay`.
    auto page = open({{"source", QVariant::fromValue<QObject *>(&source)}, {"showNavigation", false}});
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    auto value = [&](const char *name) {
        return page->findItem(QLatin1String(name))->findChild<QQuickItem *>(QStringLiteral("stat_value"))->property("text").toString();
    };
    QVERIFY(page->findItem(QStringLiteral("calendar_stats_bar"))->isVisible());
    QCOMPARE(value("calendar_stat_sessions"), QStringLiteral("2"));
    // 3 + 2 catches: those without a species count here, but not among the species below, which
    // are Perch and Pike.
    QCOMPARE(value("calendar_stat_catches"), QStringLiteral("5"));
    QCOMPARE(value("calendar_stat_species"), QStringLiteral("2"));
    QQuickItem *footer = page->findItem(QStringLiteral("host_footer"));
    QVERIFY(footer && footer->isVisible());
    // Compared in scene coordinates, since the two items need not share a parent.
    QVERIFY(footer->mapToScene({0, 0}).y() >= page->findItem(QStringLiteral("calendar_stats_bar"))->mapToScene({0, 0}).y());
    source.trips = tripsOf({trip(day(2025, 6, 3), {"Pike"})}).value<CalendarTrips>();
    // The assignment above only changed the member; this makes the host's binding read it again.
    Q_EMIT source.tripsChanged();
    QTRY_COMPARE(value("calendar_stat_sessions"), QStringLiteral("1"));
    // The grid has to follow as well as the statistics: 3 June had no trip before and now gets a
    // background.
    QTRY_COMPARE(box(*page, 3)->property("color").value<QColor>().alpha(), 100);
    page->root()->setProperty("showStats", false);
    QTRY_VERIFY(!page->findItem(QStringLiteral("calendar_stats_bar"))->isVisible());
}

void TestFishingCalendar::screenshots_data()
{
    // The column names must match the variable names in the QFETCH lines of screenshots().
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    QTest::newRow("400 light") << QSize(400, 800) << false;
    QTest::newRow("400 dark") << QSize(400, 800) << true;
    QTest::newRow("1280 light") << QSize(1280, 800) << false;
    QTest::newRow("1280 dark") << QSize(1280, 800) << true;
}

// Saves the month, week and picker views for one size and theme. Only the loading, the clicks and
// the writing of the files are checked; the pictures are not compared with anything.
void TestFishingCalendar::screenshots()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    TripWithCatches rainy = trip(day(2025, 6, 30), {"Perch", "Perch", "Pike", "Perch", "Roach"}, "Lough Ree");
    rainy.trip.weatherCode = 61;
    rainy.trip.temperatureLowCelsius = 11.6;
    rainy.trip.temperatureHighCelsius = 17.8;
    // Two of the June trips carry weather data and the one on the 3rd has none, so the pictures
    // cover both cases. The small first letter exercises the badge's capital.
    TripWithCatches sunny = trip(day(2025, 6, 14), {"Pike", "Pike", "Bream"}, "grand Canal");
    sunny.trip.weatherCode = 0;
    const QVariant june = tripsOf({rainy, sunny, trip(day(2025, 6, 3), {"Perch"})});
    const QVariant july = tripsOf({trip(day(2025, 7, 2), {"Tench", ""}, "Lough Derg")});
    auto page = open({{"tripsByDay", june}, {"weekTripsByDay", july}, {"selectedDay", dateValue(day(2025, 6, 30))}},
                     size, dark);
    QVERIFY2(page->isReady(), qPrintable(page->errors()));
    // Gives for instance "_dark_400x800", so the four data rows write to different files.
    const QString suffix = QStringLiteral("_%1_%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height());
    // A grab is not retried like the QTRY checks, so the page gets longer to come to rest before
    // the picture is taken.
    page->settle(300);
    QVERIFY(!page->saveScreenshot(QStringLiteral("calendar_month") + suffix).isEmpty());
    QVERIFY(page->click(QStringLiteral("calendar_view_toggle")));
    page->settle(300);
    QVERIFY(!page->saveScreenshot(QStringLiteral("calendar_week") + suffix).isEmpty());
    // Goes back to the month view first, so the picker is pictured above the month grid.
    QVERIFY(page->click(QStringLiteral("calendar_view_toggle")));
    QVERIFY(page->click(QStringLiteral("calendar_title")));
    page->settle(400);
    QVERIFY(!page->saveScreenshot(QStringLiteral("calendar_picker") + suffix).isEmpty());
}

QTEST_MAIN(TestFishingCalendar)
#include "test_fishing_calendar.moc"
