#include "venues/providers/venue_derived_state.h"

#include "venues/providers/venue_catch_filter_state.h"
#include "venues/providers/venue_filter_state.h"
#include "venues/providers/venue_list_notifier.h"

VenueDerivedState::VenueDerivedState(const VenueListNotifier &venues, const VenueFilterState &filters,
                                     const VenueCatchFilterState &catchFilters, QObject *parent)
    : QObject(parent), m_venues(venues), m_filters(filters), m_catchFilters(catchFilters)
{
    connect(&venues, &VenueListNotifier::venuesChanged, this, &VenueDerivedState::recomputeMatches);
    connect(&filters, &VenueFilterState::changed, this, &VenueDerivedState::recomputeFiltered);
    connect(&catchFilters, &VenueCatchFilterState::changed, this, &VenueDerivedState::venueCatchFiltersChanged);
    recomputeMatches();
}

void VenueDerivedState::setCatches(QList<Catch> catches)
{
    m_catches = std::move(catches);
    recomputeMatches();
}

void VenueDerivedState::recomputeMatches()
{
    const QList<Venue> &venues = m_venues.venues();
    m_catchIndices = venueCatchIndices(venues, m_catches);
    m_recentIndices = recentVenueIndices(venues, m_catches, m_catchIndices);
    m_recent.clear();
    for (int i : m_recentIndices)
        m_recent.append(venues[i]);
    m_species = venueFishSpecies(venues);
    m_regions = venueRegions(venues);
    m_unmatched = ::unmatchedCatchLocations(venues, m_catches);
    Q_EMIT venueCatchesChanged();
    recomputeFiltered();
}

void VenueDerivedState::recomputeFiltered()
{
    const QList<Venue> &venues = m_venues.venues();
    const QList<int> order = filteredVenueIndices(venues, m_filters.filters(), m_recentIndices, [this](int i) {
        return i < m_catchIndices.size() && !m_catchIndices[i].isEmpty();
    });
    m_filtered.clear();
    for (int i : order)
        m_filtered.append(venues[i]);
    Q_EMIT filteredVenuesChanged();
}

int VenueDerivedState::indexOf(const Venue &venue) const
{
    const QList<Venue> &venues = m_venues.venues();
    for (int i = 0; i < venues.size(); ++i)
        if (&venues[i] == &venue)
            return i;
    return -1;
}

QList<Catch> VenueDerivedState::venueCatchesAt(int index) const
{
    QList<Catch> out;
    if (index < 0 || index >= m_catchIndices.size())
        return out;
    for (int i : m_catchIndices[index])
        out.append(m_catches[i]);
    return out;
}

QList<Catch> VenueDerivedState::venueCatchesOf(const Venue &venue) const
{
    const int index = indexOf(venue);
    return index >= 0 ? venueCatchesAt(index) : venueCatches(venue, m_catches);
}

QList<Catch> VenueDerivedState::filteredVenueCatchesOf(const Venue &venue) const
{
    return filterVenueCatches(venueCatchesOf(venue), m_catchFilters.filters());
}

QStringList VenueDerivedState::venueCatchSpeciesOf(const Venue &venue) const
{
    return venueCatchSpeciesList(venueCatchesOf(venue));
}

QStringList VenueDerivedState::venueCatchMethodsOf(const Venue &venue) const
{
    return venueCatchMethodsList(venueCatchesOf(venue));
}
