/*
 * Keeps the trip filter and what is derived from it and from the list of days. Each setter ends in
 * setFilters, whose filtersChanged marks the filtered list and the cached months as out of date; a
 * change of the list does the same and also touches the values offered for choosing. Nothing is
 * rebuilt for a month until it is read, when its generation is compared with the current one.
 */
#include "providers/trip_filter_state.h"

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"

#include <utility>

TripFilterState::TripFilterState(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent,
                                 int notifyIntervalMs)
    : QObject(parent), m_trips(trips), m_catches(catches), m_tripList(trips, catches, nullptr, notifyIntervalMs),
      m_filtered([this] { return filterTrips(m_tripList.value(), m_filters); }),
      m_years([this] { return extractTripYears(m_tripList.value()); }),
      m_venueNames([this] { return extractTripVenueNames(m_tripList.value()); }),
      m_species([this] { return extractTripSpecies(m_tripList.value()); }),
      m_withoutVenue([this] { return ::tripsWithoutVenue(m_tripList.value()); })
{
    // First of all, so that every watcher below reads months made anew.
    connect(&m_tripList, &TripList::changed, this, [this] { ++m_generation; });
    // Connected in the constructor, before outside code can connect, because Qt calls slots in
    // connection order: a watcher that reads a month from its slot finds the raised number.
    connect(this, &TripFilterState::filtersChanged, this, [this] { ++m_generation; });
    m_filtered.watch(&m_tripList, &TripList::changed);
    m_filtered.watch(this, &TripFilterState::filtersChanged);
    // These four are computed from the whole list, so a filter change leaves them as they are.
    for (DerivedValueBase *value : std::initializer_list<DerivedValueBase *>{&m_years, &m_venueNames, &m_species,
                                                                            &m_withoutVenue})
        value->watch(&m_tripList, &TripList::changed);
    connect(&m_tripList, &TripList::changed, this, &TripFilterState::tripsChanged);
    connect(&m_filtered, &DerivedValueBase::changed, this, &TripFilterState::filteredChanged);
    m_journalLoaded = journalLoaded();
    for (JournalHolder *holder : std::initializer_list<JournalHolder *>{&trips, &catches}) {
        connect(holder, &JournalHolder::loadedChanged, this, [this] {
            if (std::exchange(m_journalLoaded, journalLoaded()) != m_journalLoaded)
                Q_EMIT journalLoadedChanged();
        });
    }
}

bool TripFilterState::journalLoaded() const
{
    // Both halves are needed: with the trips read and the catches still loading this is false.
    return m_trips.isLoaded() && m_catches.isLoaded();
}

TripFilterState::~TripFilterState() = default;

void TripFilterState::setFilters(const TripFilters &next)
{
    // Setting the same values again sends no signal and keeps the cached months.
    if (next == m_filters)
        return;
    m_filters = next;
    Q_EMIT filtersChanged();
}

void TripFilterState::setYearFilter(std::optional<int> year)
{
    // Changes one field on a copy, so the other two filters stay and setFilters can compare old
    // with new.
    TripFilters next = m_filters;
    next.year = year;
    setFilters(next);
}

void TripFilterState::setVenueFilter(std::optional<QString> venue)
{
    TripFilters next = m_filters;
    next.venue = std::move(venue);
    setFilters(next);
}

void TripFilterState::setSpeciesFilter(std::optional<QString> species)
{
    TripFilters next = m_filters;
    next.species = std::move(species);
    setFilters(next);
}

namespace {
bool isNone(const QVariant &value)
{
    // Undefined from QML arrives as an invalid QVariant and null as a null one. A year of 0 is
    // neither, so it is set as a filter.
    return !value.isValid() || value.isNull();
}
} // namespace

void TripFilterState::setYear(const QVariant &year)
{
    setYearFilter(isNone(year) ? std::nullopt : std::optional<int>(year.toInt()));
}

void TripFilterState::setVenue(const QVariant &venue)
{
    setVenueFilter(isNone(venue) ? std::nullopt : std::optional<QString>(venue.toString()));
}

void TripFilterState::setSpecies(const QVariant &species)
{
    setSpeciesFilter(isNone(species) ? std::nullopt : std::optional<QString>(species.toString()));
}

void TripFilterState::clearAll()
{
    setFilters(TripFilters{});
}

QVariant TripFilterState::yearValue() const
{
    return m_filters.year ? QVariant(*m_filters.year) : QVariant();
}

QVariant TripFilterState::venueValue() const
{
    return m_filters.venue ? QVariant(*m_filters.venue) : QVariant();
}

QVariant TripFilterState::speciesValue() const
{
    return m_filters.species ? QVariant(*m_filters.species) : QVariant();
}

const TripsByDay &TripFilterState::filteredCalendarTrips(int year, int month)
{
    // A month asked for the first time gets a slot of generation 0, which cannot match since
    // m_generation starts at 1. After a filter change raises it from 1 to 2, a slot filled at 1 is
    // rebuilt on its next read. Map nodes do not move, so the returned reference survives other
    // months being added, but its content is replaced by a later rebuild of the same month.
    Month &slot = m_months[{year, month}];
    if (slot.generation != m_generation) {
        slot.trips = tripsOfMonth(isActive() ? filteredTripList() : tripList(), year, month);
        slot.generation = m_generation;
    }
    return slot.trips;
}
