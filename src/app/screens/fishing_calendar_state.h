#pragma once
// The C++ side of the calendar widgets (qml/calendar/):
// - FishingCalendarState: one calendar's own month, view mode and navigation, its month grid,
//   week, title and statistics (FishingCalendar.qml declares one);
// - CalendarWeekModel: the seven rows of a week view (FishingWeekView.qml declares one);
// - MonthYearPickerState: the shown year and buttons of the month and year picker;
// - CalendarTripData: builds a CalendarTrips value from plain QML data (small hand-made data).
// Trips come in as CalendarTrips values (domain/calendar_trips.h) inside a QVariant: a shared map,
// so handing a month's trips on costs no copy. Days come in as QDateTime (a JS Date) or null.

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include "domain/calendar_rules.h"
#include "domain/calendar_trips.h"

namespace calendarqml {
// A CalendarTrips held by a QVariant (also inside a QJSValue); anything else is "no trips".
CalendarTrips tripsFromVariant(const QVariant &value);
// A day from a QDateTime or QDate (also inside a QJSValue), at local midnight; null and
// undefined give none.
std::optional<DateTime> dayFromVariant(const QVariant &value);
// A day for QML: a QDateTime at local midnight, or null.
QVariant dayToVariant(const std::optional<DateTime> &day);
} // namespace calendarqml

// The month grid's cells, row by row (rows × 7). A new month changes cells in place and adds or
// removes rows at the end, so the grid keeps its delegates.
class CalendarCellModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        DayRole = Qt::UserRole + 1, // 0 for a placeholder
        DateRole,                   // QDateTime at local midnight; invalid for a placeholder
        PlaceholderRole,
        HasTripRole,
        CatchCountRole,
        SelectedRole,
        TodayRole,
        WeatherIconRole,
        VenueInitialRole,
        MoonPhaseRole,
        MoonPhaseNameRole,
        TripColorRole, // count colour with the selection's alpha; transparent without a trip
    };
    using QAbstractListModel::QAbstractListModel;

    void setCells(const QList<calendar::DayCell> &cells);
    const QList<calendar::DayCell> &cells() const { return m_cells; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<calendar::DayCell> m_cells;
};

// The seven rows of a week view from its week start, trips and selected day.
class CalendarWeekModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime weekStart READ weekStart WRITE setWeekStart NOTIFY inputsChanged)
    Q_PROPERTY(QVariant tripsByDay READ tripsByDay WRITE setTripsByDay NOTIFY inputsChanged)
    Q_PROPERTY(QVariant selectedDay READ selectedDay WRITE setSelectedDay NOTIFY inputsChanged)
public:
    enum Role {
        DateRole = Qt::UserRole + 1,
        WeekdayLabelRole,
        DayOfMonthRole,
        SelectedRole,
        TodayRole,
        HasTripRole,
        VenueTextRole,
        WeatherIconRole,
        TemperatureTextRole,
        SpeciesTextRole,
        CatchCountTextRole,
    };
    explicit CalendarWeekModel(QObject *parent = nullptr);

    QDateTime weekStart() const;
    void setWeekStart(const QDateTime &start);
    QVariant tripsByDay() const { return m_tripsVariant; }
    void setTripsByDay(const QVariant &trips);
    QVariant selectedDay() const { return calendarqml::dayToVariant(m_selected); }
    void setSelectedDay(const QVariant &day);
    // Tests: the clock that says which day is today.
    void setClock(std::function<DateTime()> clock);

    const QList<calendar::WeekRow> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void inputsChanged();

private:
    void rebuild();
    DateTime m_start;
    QVariant m_tripsVariant;
    CalendarTrips m_trips;
    std::optional<DateTime> m_selected;
    std::function<DateTime()> m_clock;
    QList<calendar::WeekRow> m_rows;
    QTimer m_midnight;
};

class FishingCalendarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs. `year` and `month` are taken once at creation; later values only count while
    // `showNavigation` is false (with the navigation row the calendar keeps its own month).
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY inputsChanged)
    Q_PROPERTY(int month READ month WRITE setMonth NOTIFY inputsChanged)
    Q_PROPERTY(QVariant tripsByDay READ tripsByDay WRITE setTripsByDay NOTIFY inputsChanged)
    // Trips of days outside the shown month, for the week mode (a week may reach into the
    // neighbouring month). Any map that covers those days will do; may be left empty.
    Q_PROPERTY(QVariant weekTripsByDay READ weekTripsByDay WRITE setWeekTripsByDay NOTIFY inputsChanged)
    Q_PROPERTY(QVariant selectedDay READ selectedDay WRITE setSelectedDay NOTIFY inputsChanged)
    Q_PROPERTY(bool showNavigation READ showNavigation WRITE setShowNavigation NOTIFY inputsChanged)
    // State.
    Q_PROPERTY(ViewMode viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
    Q_PROPERTY(QString viewModeText READ viewModeText NOTIFY viewModeChanged)
    // Outputs.
    Q_PROPERTY(int activeYear READ activeYear NOTIFY activeMonthChanged)
    Q_PROPERTY(int activeMonth READ activeMonth NOTIFY activeMonthChanged)
    Q_PROPERTY(QAbstractItemModel *cells READ cells CONSTANT)
    Q_PROPERTY(int rows READ rows NOTIFY activeMonthChanged)
    Q_PROPERTY(QStringList weekdayLabels READ weekdayLabels CONSTANT)
    Q_PROPERTY(QDateTime weekStart READ weekStart NOTIFY weekChanged)
    Q_PROPERTY(QVariant weekTrips READ weekTrips NOTIFY weekChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool titleOpensPicker READ titleOpensPicker NOTIFY viewModeChanged)
    Q_PROPERTY(QString previousToolTip READ previousToolTip NOTIFY viewModeChanged)
    Q_PROPERTY(QString nextToolTip READ nextToolTip NOTIFY viewModeChanged)
    Q_PROPERTY(QString viewToggleToolTip READ viewToggleToolTip NOTIFY viewModeChanged)
    Q_PROPERTY(QString viewToggleIcon READ viewToggleIcon NOTIFY viewModeChanged)
    Q_PROPERTY(int sessions READ sessions NOTIFY statsChanged)
    Q_PROPERTY(int catches READ catches NOTIFY statsChanged)
    Q_PROPERTY(int species READ species NOTIFY statsChanged)

public:
    enum ViewMode { Month, Week };
    Q_ENUM(ViewMode)

    explicit FishingCalendarState(QObject *parent = nullptr);

    int year() const { return m_year; }
    void setYear(int year);
    int month() const { return m_month; }
    void setMonth(int month);
    QVariant tripsByDay() const { return m_tripsVariant; }
    void setTripsByDay(const QVariant &trips);
    QVariant weekTripsByDay() const { return m_weekTripsVariant; }
    void setWeekTripsByDay(const QVariant &trips);
    QVariant selectedDay() const { return calendarqml::dayToVariant(m_selected); }
    void setSelectedDay(const QVariant &day);
    bool showNavigation() const { return m_showNavigation; }
    void setShowNavigation(bool show);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    QString viewModeText() const;

    int activeYear() const { return m_showNavigation ? m_ownYear : m_year; }
    int activeMonth() const { return m_showNavigation ? m_ownMonth : m_month; }
    QAbstractItemModel *cells() { return &m_cells; }
    const CalendarCellModel &cellModel() const { return m_cells; }
    int rows() const { return int(m_cells.rowCount() / 7); }
    QStringList weekdayLabels() const { return calendar::weekdayLabels(); }
    DateTime currentWeekStart() const;
    QDateTime weekStart() const { return currentWeekStart().toQDateTime(); }
    QVariant weekTrips() const { return QVariant::fromValue(m_weekTrips); }
    const CalendarTrips &weekTripMap() const { return m_weekTrips; }
    QString title() const;
    bool titleOpensPicker() const { return m_viewMode == Month; }
    QString previousToolTip() const;
    QString nextToolTip() const;
    QString viewToggleToolTip() const;
    QString viewToggleIcon() const;
    int sessions() const { return m_stats.sessions; }
    int catches() const { return m_stats.catches; }
    int species() const { return m_stats.species; }

    // Navigation. Each sets the own year and month, then emits yearNavigated (when the step
    // says so), monthNavigated and selectedDayNavigated, in this order.
    Q_INVOKABLE void _nextMonth();
    Q_INVOKABLE void _previousMonth();
    Q_INVOKABLE void _nextWeek();
    Q_INVOKABLE void _previousWeek();
    Q_INVOKABLE void _goToToday();
    // A month and year picked in the picker.
    Q_INVOKABLE void pickMonth(int year, int month);
    // The navigation row's buttons: the month or week step of the current view mode.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void toggleViewMode();

    // Tests: the clock that says which day is today.
    void setClock(std::function<DateTime()> clock);

    // QML creation: `year` and `month` set before componentComplete become the own month.
    void classBegin() override { m_complete = false; }
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void viewModeChanged();
    void activeMonthChanged();
    void weekChanged();
    void titleChanged();
    void statsChanged();
    void yearNavigated(int year);
    void monthNavigated(int month);
    // A day (QDateTime at local midnight) or null.
    void selectedDayNavigated(const QVariant &day);

private:
    void navigate(const calendar::Navigation &step);
    // Recomputes the cells, week, title and statistics from the inputs and the own month, and
    // tells what changed; postponed while a navigation step is signalling and before creation
    // is complete.
    void refresh();

    int m_year = 2000;
    int m_month = 1;
    int m_ownYear = 2000;
    int m_ownMonth = 1;
    bool m_complete = true; // false from classBegin to componentComplete
    bool m_showNavigation = false;
    ViewMode m_viewMode = Month;
    QVariant m_tripsVariant;
    QVariant m_weekTripsVariant;
    CalendarTrips m_trips;
    CalendarTrips m_weekInput;
    CalendarTrips m_weekTrips;
    std::optional<DateTime> m_selected;
    calendar::Stats m_stats;
    CalendarCellModel m_cells;
    int m_batch = 0;
    bool m_pending = false;
    int m_shownYear = 0; // the month and week the outputs were last computed for
    int m_shownMonth = 0;
    DateTime m_shownWeekStart;
    std::function<DateTime()> m_clock;
    QTimer m_midnight;
};

// The month and year picker's own state: the year shown and what its buttons and cells show.
class MonthYearPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int initialYear READ initialYear WRITE setInitialYear NOTIFY changed)
    Q_PROPERTY(int initialMonth READ initialMonth WRITE setInitialMonth NOTIFY changed)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(int highlightedMonth READ highlightedMonth NOTIFY changed)
    Q_PROPERTY(QStringList monthLabels READ monthLabels CONSTANT)
public:
    using QObject::QObject;
    int initialYear() const { return m_initialYear; }
    void setInitialYear(int year);
    int initialMonth() const { return m_initialMonth; }
    void setInitialMonth(int month);
    int shownYear() const { return m_shownYear; }
    bool canGoBack() const { return calendar::pickerCanGoBack(m_shownYear); }
    bool canGoForward() const;
    int highlightedMonth() const
    {
        return calendar::pickerHighlightedMonth(m_shownYear, m_initialYear, m_initialMonth);
    }
    QStringList monthLabels() const;

    Q_INVOKABLE void previousYear();
    Q_INVOKABLE void nextYear();
    // Back to the initial year (the picker opens again).
    Q_INVOKABLE void reset();
    // Tests: the clock that says the current year.
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    int m_initialYear = 2000;
    int m_initialMonth = 1;
    int m_shownYear = 2000;
    std::function<DateTime()> m_clock = [] { return DateTime::now(); };
};

// Builds trips for a calendar from plain QML data: a list of
// { day: Date, venueName, weatherCode, temperatureLow, temperatureHigh, catches: [species or null…] }
// (every field but `day` optional). For hand-made data (the widget gallery, QML tests); screens
// hand on the CalendarTrips their C++ side already has.
class CalendarTripData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariant fromList(const QVariantList &trips) const;
};
