#pragma once
// FishingTripsState: the trips screen's own state (presentation, search text, displayed month,
// selected day) and what the screen shows from it: the grid's cards narrowed by the search, the
// calendar's month of trips, and the header and cards of the list under the calendar. The filter
// itself is the process-wide TripFilterState (the `TripFilters` singleton); this object only reads
// it. The screen is kept alive by the shell, so this state survives switching destinations.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "domain/calendar_trips.h"
#include "domain/trip_texts.h"
#include "providers/settings_notifier.h"
#include "providers/trip_card_list_model.h"
#include "providers/trip_filter_state.h"

class FishingTripsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the `TripFilters` and `Settings` singletons (the unit system of the weather lines).
    Q_PROPERTY(TripFilterState *filters READ filters WRITE setFilters NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)

    Q_PROPERTY(bool calendarShown READ calendarShown WRITE setCalendarShown NOTIFY calendarShownChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int displayedYear READ displayedYear NOTIFY displayedMonthChanged)
    Q_PROPERTY(int displayedMonth READ displayedMonth NOTIFY displayedMonthChanged)
    // Local midnight of the selected day, or null.
    Q_PROPERTY(QVariant selectedDay READ selectedDayValue NOTIFY selectedDayChanged)
    Q_PROPERTY(bool hasSelectedDay READ hasSelectedDay NOTIFY selectedDayChanged)

    // Grid presentation.
    Q_PROPERTY(TripCardListModel *gridModel READ gridModel CONSTANT)
    Q_PROPERTY(bool gridEmpty READ gridEmpty NOTIFY gridChanged)
    Q_PROPERTY(QString gridEmptyText READ gridEmptyText NOTIFY gridChanged)

    // Calendar presentation: the list under the calendar.
    Q_PROPERTY(TripCardListModel *calendarListModel READ calendarListModel CONSTANT)
    Q_PROPERTY(QString calendarHeader READ calendarHeader NOTIFY calendarChanged)
    Q_PROPERTY(QString calendarEmptyText READ calendarEmptyText NOTIFY calendarChanged)
    // The number of days with a trip in the displayed month (as the calendar is given them).
    Q_PROPERTY(int calendarTripCount READ calendarTripCount NOTIFY calendarChanged)
    // The calendar's day maps (CalendarTrips): the displayed month's trips, and those of the months
    // before and after it for the days of a visible week that lie there.
    Q_PROPERTY(QVariant calendarTrips READ calendarTripsValue NOTIFY calendarChanged)
    Q_PROPERTY(QVariant neighbouringTrips READ neighbouringTripsValue NOTIFY calendarChanged)

    // "3 trips without venue"
    Q_PROPERTY(QString tripsWithoutVenueText READ tripsWithoutVenueTextValue NOTIFY tripsWithoutVenueChanged)

public:
    explicit FishingTripsState(QObject *parent = nullptr);

    TripFilterState *filters() const { return m_filters; }
    void setFilters(TripFilterState *filters);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *settings);

    bool calendarShown() const { return m_calendarShown; }
    void setCalendarShown(bool shown);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    int displayedYear() const { return m_year; }
    int displayedMonth() const { return m_month; }
    std::optional<QDate> selectedDay() const { return m_selectedDay; }
    QVariant selectedDayValue() const;
    bool hasSelectedDay() const { return m_selectedDay.has_value(); }

    TripCardListModel *gridModel() { return &m_grid; }
    bool gridEmpty() const { return m_grid.rowCount() == 0; }
    QString gridEmptyText() const;
    TripCardListModel *calendarListModel() { return &m_calendarList; }
    QString calendarHeader() const;
    QString calendarEmptyText() const;
    int calendarTripCount() const { return int(m_monthTrips.size()); }
    QString tripsWithoutVenueTextValue() const;

    // The displayed month's trips by day, as the calendar shows them.
    const TripsByDay &calendarTrips() const { return m_monthTrips; }
    QVariant calendarTripsValue() const { return QVariant::fromValue(m_monthValue); }
    QVariant neighbouringTripsValue() const { return QVariant::fromValue(m_neighbourValue); }

    Q_INVOKABLE void toggleCalendar() { setCalendarShown(!m_calendarShown); }
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }

    // The calendar's callbacks.
    Q_INVOKABLE void calendarDaySelected(const QVariant &day);
    Q_INVOKABLE void calendarMonthChanged(int month);
    Q_INVOKABLE void calendarYearChanged(int year);
    Q_INVOKABLE void calendarSelectedDayChanged(const QVariant &day);
    // "Show all": the selection is cleared.
    Q_INVOKABLE void showAll() { setSelectedDay(std::nullopt); }

    // Opening trips: a grid card (this trip alone), a calendar card, and the run of trips without
    // venue (the newest, with all of them to step through).
    Q_INVOKABLE void openGridCard(int row);
    Q_INVOKABLE void openCalendarCard(int row);
    Q_INVOKABLE void openTripsWithoutVenue();
    // Opens the trip detail page for `day`, stepping through `days` when given.
    void openTrip(const QDateTime &day, const QList<QDateTime> &days);

    void setSelectedDay(std::optional<QDate> day);

Q_SIGNALS:
    void inputsChanged();
    void calendarShownChanged();
    void searchTextChanged();
    void displayedMonthChanged();
    void selectedDayChanged();
    void gridChanged();
    void calendarChanged();
    void tripsWithoutVenueChanged();
    // A trip is to be opened (see openTrip).
    void tripOpenRequested(QDateTime day, QList<QDateTime> days);

private:
    UnitSystem units() const;
    void rebuildCards();
    void updateGrid();
    void updateCalendar();
    void connectInputs();

    QPointer<TripFilterState> m_filters;
    QPointer<SettingsNotifier> m_settings;
    QList<QMetaObject::Connection> m_connections;

    bool m_calendarShown = false;
    QString m_searchText;
    int m_year;
    int m_month;
    std::optional<QDate> m_selectedDay;

    // Cards of every trip of the journal, made once per list and unit system, with the text each
    // trip is searched in and its place by day.
    QList<TripWithCatches> m_cardsSource;
    UnitSystem m_cardsUnits = UnitSystem::metric;
    bool m_cardsValid = false;
    QList<TripCard> m_cards;
    QStringList m_searchTexts;
    QHash<qint64, int> m_cardByDay;

    TripsByDay m_monthTrips;
    CalendarTrips m_monthValue;
    CalendarTrips m_neighbourValue;
    TripCardListModel m_grid;
    TripCardListModel m_calendarList;
};
