#pragma once
// HomeState: the C++ side of the home dashboard. It follows the catches, the journal's list of
// days, the personal bests and the unit system, and gives the screen its summary counts, its
// personal-best cards, the five most recent trips and the mini calendar's own month with that
// month's trips. The shell keeps the dashboard alive, so the calendar's month survives switching
// destinations.

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "app/navigation_index.h"
#include "domain/calendar_trips.h"
#include "domain/home_dashboard.h"
#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/statistics_values.h"
#include "providers/trip_card_list_model.h"
#include "providers/trip_filter_state.h"
#include "screens/personal_best_card_model.h"
#include "utils/dates.h"

class HomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the `Catches`, `TripFilters` (the journal's unfiltered list of days), `Statistics`,
    // `Settings` and `Navigation` singletons.
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(TripFilterState *trips READ trips WRITE setTrips NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(StatisticsValues *statistics READ statistics WRITE setStatistics NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(NavigationIndex *navigation READ navigation WRITE setNavigation NOTIFY inputsChanged)

    // Summary card.
    Q_PROPERTY(int catchCount READ catchCount NOTIFY summaryChanged)
    Q_PROPERTY(int speciesCount READ speciesCount NOTIFY summaryChanged)
    Q_PROPERTY(int sessionCount READ sessionCount NOTIFY summaryChanged)
    Q_PROPERTY(int venueCount READ venueCount NOTIFY summaryChanged)
    // Personal bests (the section is hidden while there are none).
    Q_PROPERTY(PersonalBestCardModel *personalBests READ personalBests CONSTANT)
    Q_PROPERTY(bool hasPersonalBests READ hasPersonalBests NOTIFY personalBestsChanged)
    // Recent trips: the five newest; "No trips yet" while there are none.
    Q_PROPERTY(TripCardListModel *recentTrips READ recentTrips CONSTANT)
    Q_PROPERTY(bool hasTrips READ hasTrips NOTIFY tripsChanged)
    // The journal is read: the counts are the journal's and "No trips yet" may be said.
    Q_PROPERTY(bool journalLoaded READ journalLoaded NOTIFY journalLoadedChanged)
    // Mini calendar: its own month and that month's trips (CalendarTrips, unfiltered).
    Q_PROPERTY(int calendarYear READ calendarYear NOTIFY calendarChanged)
    Q_PROPERTY(int calendarMonth READ calendarMonth NOTIFY calendarChanged)
    Q_PROPERTY(QString calendarTitle READ calendarTitle NOTIFY calendarChanged)
    Q_PROPERTY(QVariant calendarTrips READ calendarTripsValue NOTIFY calendarChanged)

public:
    explicit HomeState(QObject *parent = nullptr);

    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *catches);
    TripFilterState *trips() const { return m_trips; }
    void setTrips(TripFilterState *trips);
    StatisticsValues *statistics() const { return m_statistics; }
    void setStatistics(StatisticsValues *statistics);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *settings);
    NavigationIndex *navigation() const { return m_navigation; }
    void setNavigation(NavigationIndex *navigation);

    const HomeSummary &summary() const { return m_summary; }
    int catchCount() const { return m_summary.catches; }
    int speciesCount() const { return m_summary.species; }
    int sessionCount() const { return m_summary.sessions; }
    int venueCount() const { return m_summary.venues; }
    PersonalBestCardModel *personalBests() { return &m_pbs; }
    bool hasPersonalBests() const { return m_pbs.rowCount() > 0; }
    TripCardListModel *recentTrips() { return &m_recent; }
    bool hasTrips() const { return m_recent.rowCount() > 0; }
    bool journalLoaded() const { return m_trips && m_trips->journalLoaded(); }
    int calendarYear() const { return m_year; }
    int calendarMonth() const { return m_month; }
    QString calendarTitle() const;
    QVariant calendarTripsValue() const { return QVariant::fromValue(m_monthTrips); }

    Q_INVOKABLE void nextMonth() { showMonth(stepMonth(m_year, m_month, 1)); }
    Q_INVOKABLE void previousMonth() { showMonth(stepMonth(m_year, m_month, -1)); }
    // "See all": the shell switches to the Catches destination.
    Q_INVOKABLE void seeAllTrips();
    // {catchIds, initialIndex} for the card of `species`; empty when it has no record.
    Q_INVOKABLE QVariantMap galleryStart(const QString &species) const;
    // A personal-best card was tapped: sends galleryRequested.
    Q_INVOKABLE void openPersonalBest(const QString &species);
    // A recent-trip card was tapped: sends tripOpenRequested with its day.
    Q_INVOKABLE void openRecentTrip(int row);
    // A calendar day was tapped: opens its trip when the shown month has one that day.
    Q_INVOKABLE void openCalendarDay(const QVariant &day);

    // Whether the module has the QML file `url` (a part another screen delivers may be missing).
    Q_INVOKABLE bool partExists(const QUrl &url) const;

    // Tests: the clock that gives the month the calendar starts at (read when set).
    void setClock(std::function<DateTime()> clock);

Q_SIGNALS:
    void inputsChanged();
    void summaryChanged();
    void personalBestsChanged();
    void tripsChanged();
    void journalLoadedChanged();
    void calendarChanged();
    void galleryRequested(QVariantMap start);
    void tripOpenRequested(QDateTime day);

private:
    void showMonth(std::pair<int, int> month);
    void refreshSummary();
    void refreshPersonalBests();
    void refreshTrips();
    void refreshCalendar();
    UnitSystem units() const;

    QPointer<CatchNotifier> m_catches;
    QPointer<TripFilterState> m_trips;
    QPointer<StatisticsValues> m_statistics;
    QPointer<SettingsNotifier> m_settings;
    QPointer<NavigationIndex> m_navigation;
    QMetaObject::Connection m_catchesConnection;
    QMetaObject::Connection m_tripsConnection;
    QMetaObject::Connection m_tripsLoadedConnection;
    QMetaObject::Connection m_statisticsConnection;
    QMetaObject::Connection m_settingsConnection;

    HomeSummary m_summary;
    PersonalBestCardModel m_pbs;
    TripCardListModel m_recent;
    int m_year;
    int m_month;
    CalendarTrips m_monthTrips;
};
