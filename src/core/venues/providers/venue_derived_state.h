#pragma once
// Values derived from the venue list, the catch list and the filters; recomputed when they change.

#include "models/catch.h"
#include "venues/models/venue.h"
#include "venues/providers/venue_values.h"

#include <QList>
#include <QObject>
#include <QStringList>

class VenueCatchFilterState;
class VenueFilterState;
class VenueListNotifier;

class VenueDerivedState : public QObject {
    Q_OBJECT
public:
    VenueDerivedState(const VenueListNotifier &venues, const VenueFilterState &filters,
                      const VenueCatchFilterState &catchFilters, QObject *parent = nullptr);

    // The journal's catch list (wired to the journal state).
    void setCatches(QList<Catch> catches);
    const QList<Catch> &catches() const { return m_catches; }

    const QList<Venue> &filteredVenues() const { return m_filtered; }
    const QList<Venue> &recentVenues() const { return m_recent; }
    const QStringList &fishSpecies() const { return m_species; }
    const QStringList &regions() const { return m_regions; }
    const QList<GeoPosition> &unmatchedCatchLocations() const { return m_unmatched; }

    // Catches of the venue at `index` of the venue list, in catch order.
    QList<Catch> venueCatchesAt(int index) const;
    // Catches of any venue (by position; for venues outside the list too).
    QList<Catch> venueCatchesOf(const Venue &venue) const;
    QList<Catch> filteredVenueCatchesOf(const Venue &venue) const;
    QStringList venueCatchSpeciesOf(const Venue &venue) const;
    QStringList venueCatchMethodsOf(const Venue &venue) const;

Q_SIGNALS:
    void venueCatchesChanged(); // catches of venues, recent venues, unmatched locations
    void filteredVenuesChanged();
    void venueCatchFiltersChanged();

private:
    void recomputeMatches();
    void recomputeFiltered();
    int indexOf(const Venue &venue) const;

    const VenueListNotifier &m_venues;
    const VenueFilterState &m_filters;
    const VenueCatchFilterState &m_catchFilters;
    QList<Catch> m_catches;
    QList<QList<int>> m_catchIndices;
    QList<int> m_recentIndices;
    QList<Venue> m_recent;
    QList<Venue> m_filtered;
    QStringList m_species;
    QStringList m_regions;
    QList<GeoPosition> m_unmatched;
};
