/*
 * Gathers a summary, personal best cards, recent trip cards and a month of trips from the catch,
 * trip, statistics and settings providers. Setting one of these moves the signal connection to the
 * new object, then runs the refresh functions that read it; its later signals run the same ones.
 * The refreshes accept missing providers, so the inputs can be set in any order. The open
 * functions look up the current data first and emit a request signal when there is something to
 * open.
 */
#include "home_state.h"

#include <QFile>

#include "domain/calendar_rules.h"
#include "domain/trip_search.h"
#include "domain/trip_texts.h"
#include "screens/fishing_calendar_state.h"

HomeState::HomeState(QObject *parent) : QObject(parent), m_pbs(this), m_recent(this)
{
    const DateTime now = DateTime::now();
    m_year = now.year();
    m_month = now.month();
}

void HomeState::setCatches(CatchNotifier *catches)
{
    if (m_catches == catches)
        return;
    // On the first call the connection is still empty, and disconnecting it does nothing.
    disconnect(m_catchesConnection);
    m_catches = catches;
    if (catches)
        m_catchesConnection = connect(catches, &CatchNotifier::changed, this, &HomeState::refreshSummary);
    Q_EMIT inputsChanged();
    // The new object may already hold its catches and send no further signal, so the summary is
    // read at once.
    refreshSummary();
}

void HomeState::setTrips(TripFilterState *trips)
{
    if (m_trips == trips)
        return;
    disconnect(m_tripsConnection);
    disconnect(m_tripsLoadedConnection);
    m_trips = trips;
    if (trips) {
        // The summary, the recent trips and the calendar read the trip list. Personal bests come
        // from the statistics and are left alone here.
        m_tripsConnection = connect(trips, &TripFilterState::tripsChanged, this, [this] {
            refreshSummary();
            refreshTrips();
            refreshCalendar();
        });
        // The journal's own lists are read at once (the trip list's change notice may come later),
        // so that a loaded journal never shows the empty one's texts.
        m_tripsLoadedConnection = connect(trips, &TripFilterState::journalLoadedChanged, this, [this] {
            refreshSummary();
            refreshTrips();
            refreshCalendar();
            Q_EMIT journalLoadedChanged();
        });
    }
    Q_EMIT inputsChanged();
    refreshSummary();
    refreshTrips();
    refreshCalendar();
    Q_EMIT journalLoadedChanged();
}

void HomeState::setStatistics(StatisticsValues *statistics)
{
    if (m_statistics == statistics)
        return;
    disconnect(m_statisticsConnection);
    m_statistics = statistics;
    if (statistics) {
        m_statisticsConnection = connect(statistics, &StatisticsValues::changed, this, [this] {
            refreshSummary();
            refreshPersonalBests();
        });
    }
    Q_EMIT inputsChanged();
    refreshSummary();
    refreshPersonalBests();
}

// Units appear in the personal best and trip cards, so these two are made again; the summary and
// the calendar month don't read the settings.
void HomeState::setSettings(SettingsNotifier *settings)
{
    if (m_settings == settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection = connect(settings, &SettingsNotifier::stateChanged, this, [this] {
            refreshPersonalBests();
            refreshTrips();
        });
    Q_EMIT inputsChanged();
    refreshPersonalBests();
    refreshTrips();
}

void HomeState::setNavigation(NavigationIndex *navigation)
{
    if (m_navigation == navigation)
        return;
    // Nothing is connected here: the index is written by seeAllTrips and not followed.
    m_navigation = navigation;
    Q_EMIT inputsChanged();
}

// QFile knows resources by a leading colon, so qrc:/a/b.qml is looked up as :/a/b.qml. A URL that
// is neither a resource nor a local file gives false.
bool HomeState::partExists(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("qrc"))
        return QFile::exists(QLatin1Char(':') + url.path());
    return url.isLocalFile() && QFile::exists(url.toLocalFile());
}

// The clock is read once to choose the month and is not kept, so a later change of its time has no
// effect. An empty function falls back to the system time.
void HomeState::setClock(std::function<DateTime()> clock)
{
    const DateTime now = clock ? clock() : DateTime::now();
    showMonth({now.year(), now.month()});
}

UnitSystem HomeState::units() const
{
    return m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
}

QString HomeState::calendarTitle() const
{
    return calendar::monthTitle(m_year, m_month);
}

void HomeState::refreshSummary()
{
    // Empty values for providers that are not set, so homeSummary counts nothing instead of
    // needing a null case.
    static const PersonalBestMap kNoBests;
    static const QList<TripWithCatches> kNoTrips;
    const HomeSummary next = homeSummary(m_catches ? m_catches->catches().size() : 0,
                                         m_statistics ? m_statistics->pbBySpeciesProvider()->value() : kNoBests,
                                         m_trips ? m_trips->tripList() : kNoTrips);
    // Several providers lead here, often with no effect on the result; an equal summary sends no
    // signal.
    if (next == m_summary)
        return;
    m_summary = next;
    Q_EMIT summaryChanged();
}

// personalBestsChanged tells of the step between no cards and some cards. Going from 2 cards to 3
// replaces the model's rows without this signal.
void HomeState::refreshPersonalBests()
{
    const bool had = hasPersonalBests();
    m_pbs.setCards(m_statistics ? personalBestCardRows(m_statistics->pbBySpeciesProvider()->value(), units())
                                : QList<PersonalBestCardRow>());
    if (had != hasPersonalBests())
        Q_EMIT personalBestsChanged();
}

void HomeState::refreshTrips()
{
    const bool had = hasTrips();
    QList<TripCard> cards;
    if (m_trips) {
        // The leading :: picks the free function even where a member of the same name would hide
        // it.
        for (const TripWithCatches &trip : ::recentTrips(m_trips->tripList())) {
            TripCard card = makeTripCard(trip, units());
            // Replaces the photo that makeTripCard left in the card, so it must come after that
            // call.
            card.photoPath = recentTripPhoto(trip);
            cards.append(std::move(card));
        }
    }
    m_recent.setCards(std::move(cards));
    if (had != hasTrips())
        Q_EMIT tripsChanged();
}

// Reads the unfiltered trip list, so filters set elsewhere don't thin out this month.
void HomeState::refreshCalendar()
{
    m_monthTrips = m_trips ? CalendarTrips(tripsOfMonth(m_trips->tripList(), m_year, m_month)) : CalendarTrips();
    Q_EMIT calendarChanged();
}

// The pair is year, then month. Both are stored before refreshCalendar, which reads them to pick
// the trips.
void HomeState::showMonth(std::pair<int, int> month)
{
    if (month.first == m_year && month.second == m_month)
        return;
    m_year = month.first;
    m_month = month.second;
    refreshCalendar();
}

void HomeState::seeAllTrips()
{
    if (m_navigation)
        m_navigation->setIndex(1);
}

// Finds the species' best, then its place among the catches of the species. If either step fails
// the map is empty, which openPersonalBest takes as nothing to open.
QVariantMap HomeState::galleryStart(const QString &species) const
{
    if (!m_statistics)
        return {};
    const PersonalBest *best = m_statistics->pbBySpeciesProvider()->value().find(species);
    if (!best)
        return {};
    const std::optional<GalleryStart> start =
        personalBestGalleryStart(species, *best, m_statistics->catchesBySpecies()->value());
    if (!start)
        return {};
    return {{QStringLiteral("catchIds"), QVariant(start->catchIds)}, {QStringLiteral("initialIndex"), start->initialIndex}};
}

void HomeState::openPersonalBest(const QString &species)
{
    QVariantMap start = galleryStart(species);
    if (!start.isEmpty())
        Q_EMIT galleryRequested(std::move(start));
}

void HomeState::openRecentTrip(int row)
{
    const QList<DateTime> days = m_recent.days();
    // A row outside the current list is ignored, such as one from before the list got shorter.
    if (row >= 0 && row < days.size())
        Q_EMIT tripOpenRequested(days.at(row).toQDateTime());
}

void HomeState::openCalendarDay(const QVariant &day)
{
    const std::optional<DateTime> parsed = calendarqml::dayFromVariant(day);
    if (!parsed)
        return;
    const DateTime midnight = normalizeDate(*parsed);
    // Looks in the displayed month alone: while May is shown, 1 June opens nothing even if it has
    // a trip. The key is the normalized day, so a time of day in the input doesn't matter.
    if (m_monthTrips.find(midnight))
        Q_EMIT tripOpenRequested(midnight.toQDateTime());
}
