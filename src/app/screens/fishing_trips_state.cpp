/*
 * Turns the filtered journal into two card lists, one for a searchable grid and one under a month
 * calendar, along with the day maps the calendar draws from. Changes of the filter state or unit
 * system come in through connectInputs and run updateGrid and updateCalendar, which replace their
 * outputs and then signal. The grid takes ready-made cards from a cache indexed by day, so typing
 * a search makes no cards; the calendar makes its few cards afresh. Setters store the new value
 * and signal it before rerunning what depends on it. Without a filter state both lists are empty.
 */
#include "fishing_trips_state.h"

#include <utility>

#include "domain/trip_search.h"

namespace {
// A null or undefined value means no day. A QDate is taken as it stands; other values are
// converted to local time before the date is cut off, so the user's own day counts. At UTC+2, 31
// May 22:00 UTC gives 1 June.
std::optional<QDate> dayOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        return std::nullopt;
    return dt.toLocalTime().date();
}

QDateTime localMidnight(const QDate &day)
{
    return DateTime::local(day.year(), day.month(), day.day()).toQDateTime();
}

// Key of the card cache. rebuildCards stores by it and updateGrid looks up by it, so both must
// normalize the date the same way or the lookups miss.
qint64 dayKey(const DateTime &date)
{
    return normalizeDate(date).microsecondsSinceEpoch();
}
} // namespace

FishingTripsState::FishingTripsState(QObject *parent) : QObject(parent)
{
    const QDate today = DateTime::now().date();
    m_year = today.year();
    m_month = today.month();
}

void FishingTripsState::setFilters(TripFilterState *filters)
{
    if (m_filters == filters)
        return;
    m_filters = filters;
    connectInputs();
    Q_EMIT inputsChanged();
}

void FishingTripsState::setSettings(SettingsNotifier *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    connectInputs();
    Q_EMIT inputsChanged();
}

// Drops the connections to both inputs and makes them anew, so a replaced object no longer drives
// this one and no signal is connected twice. The updates at the end take in data the new input
// already holds, or clear the outputs when the filter state is null.
void FishingTripsState::connectInputs()
{
    // as_const keeps the range loop from detaching the shared list.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_filters) {
        // The filtered list changes with the journal's list and with every filter value.
        m_connections << connect(m_filters, &TripFilterState::filteredChanged, this, [this] {
            updateGrid();
            updateCalendar();
        });
        m_connections << connect(m_filters, &TripFilterState::tripsChanged, this,
                                 &FishingTripsState::tripsWithoutVenueChanged);
    }
    if (m_settings) {
        m_connections << connect(m_settings, &SettingsNotifier::stateChanged, this, [this] {
            // Cards depend on the settings through the unit system alone, so other settings
            // changes cause no rebuild. Before the first rebuild there are no cards in old units
            // to replace.
            if (m_cardsValid && m_cardsUnits != units()) {
                updateGrid();
                updateCalendar();
            }
        });
    }
    updateGrid();
    updateCalendar();
    Q_EMIT tripsWithoutVenueChanged();
}

UnitSystem FishingTripsState::units() const
{
    return m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
}

void FishingTripsState::setCalendarShown(bool shown)
{
    if (m_calendarShown == shown)
        return;
    m_calendarShown = shown;
    Q_EMIT calendarShownChanged();
}

void FishingTripsState::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // The calendar ignores the search text, so the grid alone is redone. gridEmptyText reads the
    // text too, and the gridChanged sent from here makes QML read it again.
    updateGrid();
}

QVariant FishingTripsState::selectedDayValue() const
{
    return m_selectedDay ? QVariant(localMidnight(*m_selectedDay)) : QVariant();
}

void FishingTripsState::setSelectedDay(std::optional<QDate> day)
{
    if (m_selectedDay == day)
        return;
    m_selectedDay = day;
    Q_EMIT selectedDayChanged();
    updateCalendar();
}

// Brings the cache in line with the journal's whole list, not the filtered one, so a filter change
// needs no new cards. m_cards and m_searchTexts run in parallel: one index means the same trip in
// both, and m_cardByDay gives that index. m_filters must be set; updateGrid checks it first.
void FishingTripsState::rebuildCards()
{
    const QList<TripWithCatches> &all = m_filters->tripList();
    const UnitSystem unitSystem = units();
    // The same data pointer and size mean that the list still shares its storage with
    // m_cardsSource. Holding that copy makes a writer detach first, so a shared pointer implies
    // unchanged trips.
    if (m_cardsValid && m_cardsUnits == unitSystem && all.constData() == m_cardsSource.constData()
        && all.size() == m_cardsSource.size())
        return;
    // A day whose trip and catches are as before keeps its card: one edited catch makes one card
    // again, not the whole journal's (the lists share their data, so the comparison is cheap).
    const bool reuse = m_cardsValid && m_cardsUnits == unitSystem;
    // The old lists and index are taken out together, because the positions in previousByDay fit
    // the old lists and not the ones being filled.
    const QList<TripWithCatches> previous = std::exchange(m_cardsSource, all);
    const QList<TripCard> previousCards = std::exchange(m_cards, {});
    const QStringList previousTexts = std::exchange(m_searchTexts, {});
    const QHash<qint64, int> previousByDay = std::exchange(m_cardByDay, {});
    m_cardsUnits = unitSystem;
    m_cardsValid = true;
    m_cards.reserve(all.size());
    m_searchTexts.reserve(all.size());
    m_cardByDay.reserve(all.size());
    for (const TripWithCatches &entry : all) {
        const qint64 day = dayKey(entry.trip.date);
        // The size before the append is the index the card is about to get: 0 for the first trip,
        // 1 for the second.
        m_cardByDay.insert(day, int(m_cards.size()));
        // After a unit change the old cards hold texts in the wrong units, so the lookup is
        // skipped and the trip gets a new card.
        const auto before = reuse ? previousByDay.constFind(day) : previousByDay.cend();
        if (before != previousByDay.cend() && previous.at(*before) == entry) {
            m_cards.append(previousCards.at(*before));
            m_searchTexts.append(previousTexts.at(*before));
            continue;
        }
        m_cards.append(makeTripCard(entry, unitSystem));
        m_searchTexts.append(tripSearchText(entry));
    }
}

void FishingTripsState::updateGrid()
{
    if (!m_filters) {
        m_grid.setCards({});
        Q_EMIT gridChanged();
        return;
    }
    rebuildCards();
    // contains() is case-sensitive, so ignoring case relies on the stored search texts being in
    // lower case as well.
    const QString query = m_searchText.toLower();
    QList<TripCard> rows;
    const QList<TripWithCatches> &filtered = m_filters->filteredTripList();
    rows.reserve(filtered.size());
    for (const TripWithCatches &entry : filtered) {
        const auto at = m_cardByDay.constFind(dayKey(entry.trip.date));
        // A filtered trip without a cached card is left out, as there is no index to read it by.
        if (at == m_cardByDay.cend())
            continue;
        if (query.isEmpty() || m_searchTexts.at(*at).contains(query))
            rows.append(m_cards.at(*at));
    }
    m_grid.setCards(std::move(rows));
    Q_EMIT gridChanged();
}

QString FishingTripsState::gridEmptyText() const
{
    return m_searchText.isEmpty() ? QStringLiteral("No trips match your filters") : noSearchResultsText(m_searchText);
}

// Recomputes the month's trips, the neighbouring months and the list below. calendarChanged comes
// last, so a reader of one property finds the others already up to date.
void FishingTripsState::updateCalendar()
{
    if (!m_filters) {
        m_monthTrips.clear();
        m_monthValue = {};
        m_neighbourValue = {};
        m_calendarList.setCards({});
        Q_EMIT calendarChanged();
        return;
    }
    m_monthTrips = m_filters->filteredCalendarTrips(m_year, m_month);
    m_monthValue = CalendarTrips(m_monthTrips);
    // A visible week reaches at most into the months before and after.
    const QDate first(m_year, m_month, 1);
    // Counting from the first of the month avoids clamped days, and addMonths carries the year:
    // January 2024 gives December 2023 and February 2024.
    const QDate before = first.addMonths(-1), after = first.addMonths(1);
    // Held by value, since the following month's days are merged into it.
    CalendarTripMap neighbours = m_filters->filteredCalendarTrips(before.year(), before.month());
    const TripsByDay &next = m_filters->filteredCalendarTrips(after.year(), after.month());
    neighbours.insert(next.cbegin(), next.cend());
    m_neighbourValue = CalendarTrips(std::move(neighbours));
    const UnitSystem unitSystem = units();
    QList<TripCard> rows;
    if (m_selectedDay) {
        // A week row shows days of the months before and after: a day is looked up in its own month.
        const DateTime key = DateTime::local(m_selectedDay->year(), m_selectedDay->month(), m_selectedDay->day());
        const bool inMonth = m_selectedDay->year() == m_year && m_selectedDay->month() == m_month;
        const TripsByDay &days =
            inMonth ? m_monthTrips : m_filters->filteredCalendarTrips(m_selectedDay->year(), m_selectedDay->month());
        const auto at = days.find(key);
        // A selected day without a trip leaves the list empty, and calendarEmptyText then speaks
        // of the day instead of the month.
        if (at != days.end())
            rows.append(makeTripCard(at->second, unitSystem));
    } else {
        // Walks the day map backwards: trips on the 3rd, 10th and 24th are listed as 24th, 10th,
        // 3rd.
        for (auto it = m_monthTrips.rbegin(); it != m_monthTrips.rend(); ++it)
            rows.append(makeTripCard(it->second, unitSystem));
    }
    m_calendarList.setCards(std::move(rows));
    Q_EMIT calendarChanged();
}

QString FishingTripsState::calendarHeader() const
{
    if (m_selectedDay)
        return formatDateYMMMEd(DateTime::local(m_selectedDay->year(), m_selectedDay->month(), m_selectedDay->day()));
    return sessionsThisMonthText(int(m_monthTrips.size()));
}

QString FishingTripsState::calendarEmptyText() const
{
    return m_selectedDay ? QStringLiteral("No session on this day") : QStringLiteral("No sessions this month");
}

QString FishingTripsState::tripsWithoutVenueTextValue() const
{
    return m_filters ? tripsWithoutVenueText(m_filters->tripsWithoutVenueCount()) : QString();
}

void FishingTripsState::calendarDaySelected(const QVariant &day)
{
    setSelectedDay(dayOf(day));
}

// Clears the selection even when the month stays the same. A navigation step that also selects a
// day must therefore report the day after the year and month, which is the order
// FishingCalendarState signals in.
void FishingTripsState::calendarMonthChanged(int month)
{
    // Another number would give updateCalendar an invalid date to count the neighbouring months
    // from.
    if (month < 1 || month > 12)
        return;
    const bool changed = month != m_month;
    m_month = month;
    m_selectedDay.reset();
    if (changed)
        Q_EMIT displayedMonthChanged();
    Q_EMIT selectedDayChanged();
    updateCalendar();
}

// Keeps the month, so a step from December 2023 to January 2024 passes through December 2024 until
// calendarMonthChanged(1) follows.
void FishingTripsState::calendarYearChanged(int year)
{
    const bool changed = year != m_year;
    m_year = year;
    m_selectedDay.reset();
    if (changed)
        Q_EMIT displayedMonthChanged();
    Q_EMIT selectedDayChanged();
    updateCalendar();
}

void FishingTripsState::calendarSelectedDayChanged(const QVariant &day)
{
    setSelectedDay(dayOf(day));
}

void FishingTripsState::openGridCard(int row)
{
    const QList<DateTime> days = m_grid.days();
    // The row comes from QML and may no longer fit the current list, so it is checked against the
    // days the model holds now.
    if (row < 0 || row >= days.size())
        return;
    openTrip(days.at(row).toQDateTime(), {});
}

void FishingTripsState::openCalendarCard(int row)
{
    const QList<DateTime> days = m_calendarList.days();
    if (row < 0 || row >= days.size())
        return;
    openTrip(days.at(row).toQDateTime(), {});
}

void FishingTripsState::openTripsWithoutVenue()
{
    if (!m_filters || m_filters->tripsWithoutVenue().isEmpty())
        return;
    QList<QDateTime> days;
    for (const TripWithCatches &entry : m_filters->tripsWithoutVenue())
        days.append(normalizeDate(entry.trip.date).toQDateTime());
    // first() needs a non-empty list, which the check at the top ensures. The days keep the order
    // of tripsWithoutVenue.
    openTrip(days.first(), days);
}

void FishingTripsState::openTrip(const QDateTime &day, const QList<QDateTime> &days)
{
    // The screen answers with the trip page: Pages.open("screens/TripDetailPage.qml", { day, days }).
    Q_EMIT tripOpenRequested(day, days);
}
