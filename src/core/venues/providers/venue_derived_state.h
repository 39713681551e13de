#pragma once
// Values derived from the venue list, the catch list and the filters. A change of the catch list
// costs what it changes: the catches that differ from the previous list are matched through the
// spatial indices of the venues near them, the other catches keep their matches, and the clusters
// of unmatched catches grow by the catches appended (they are rebuilt, on a grid, only when an
// unmatched catch changes elsewhere in the list). A venue added, changed or removed is matched
// against the catches near it (a grid of the catches); a larger change of the venue list matches
// every catch again.

#include "domain/spatial.h"
#include "models/catch.h"
#include "venues/models/venue.h"
#include "venues/providers/venue_values.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class VenueCatchFilterState;
class VenueFilterState;
class VenueListNotifier;

class VenueDerivedState : public QObject {
    Q_OBJECT
public:
    VenueDerivedState(const VenueListNotifier &venues, const VenueFilterState &filters,
                      const VenueCatchFilterState &catchFilters, QObject *parent = nullptr);
    ~VenueDerivedState() override;

    // The journal's catch list (wired to the journal state).
    void setCatches(QList<Catch> catches);
    const QList<Catch> &catches() const { return m_catches; }

    const QList<Venue> &filteredVenues() const { return m_filtered; }
    const QList<Venue> &recentVenues() const { return m_recent; }
    const QStringList &fishSpecies() const { return m_species; }
    const QStringList &regions() const { return m_regions; }
    const QList<GeoPosition> &unmatchedCatchLocations() const { return m_clusters.positions(); }

    // Catches of the venue at `index` of the venue list, in catch order.
    QList<Catch> venueCatchesAt(int index) const;
    // Catches of any venue (by position; for venues outside the list too).
    QList<Catch> venueCatchesOf(const Venue &venue) const;
    QList<Catch> filteredVenueCatchesOf(const Venue &venue) const;
    QStringList venueCatchSpeciesOf(const Venue &venue) const;
    QStringList venueCatchMethodsOf(const Venue &venue) const;

    // The venue list the values follow, and its index for the nearby distance (made when first
    // asked after the venues changed): whoever matches positions to venues reuses them.
    const QList<Venue> &venueSnapshot() const { return m_venueSnapshot; }
    const VenueSpatialIndex &nearbyVenueIndex();

Q_SIGNALS:
    // The catches [from, from + inserted) of catches() took the place of `removed` (sent before
    // venueCatchesChanged, for every change of the catch list that changed a catch).
    void catchesSpliced(int from, const QList<Catch> &removed, int inserted);
    void venueCatchesChanged(); // catches of venues, recent venues, unmatched locations
    void filteredVenuesChanged();
    void venueCatchFiltersChanged();

private:
    struct Match {
        std::vector<int> venues; // indices into the venue list, ascending
        int nearby = 0;          // venues within the nearby distance
    };
    Match matchPosition(double latitude, double longitude);
    void venuesChanged();
    // Follows a change of a few venues; false when the change is too large to follow.
    bool followVenueChange(const QList<Venue> &previous, const QList<Venue> &next);
    void ensureIndices();
    // Calls `f(catchIndex)` for every catch that can be within `thresholdKm` of the venue.
    template <typename F>
    void forEachCatchNear(const Venue &venue, int thresholdKm, F &&f);
    void matchAll();
    // Replaces the catches in [from, from + removed) of the current list by those in
    // [from, from + inserted) of `next`.
    void splice(const QList<Catch> &next, int from, int removed, int inserted);
    void rebuildClusters();
    void refreshLatest(int venue);
    // True when the recent venues changed.
    bool refreshRecent();
    void recomputeFiltered();
    int indexOf(const Venue &venue) const;

    const VenueListNotifier &m_venues;
    const VenueFilterState &m_filters;
    const VenueCatchFilterState &m_catchFilters;
    QList<Catch> m_catches;
    QList<Venue> m_venueSnapshot; // the venue list the values below follow
    // Of the venue list; made again when catches are next matched after the venues changed.
    std::unique_ptr<VenueSpatialIndex> m_catchIndex;  // catches of a venue
    std::unique_ptr<VenueSpatialIndex> m_nearbyIndex; // nearby venues of a catch
    // The catches by grid cell (VenueSpatialIndex's cells); made when first needed after a change.
    QHash<quint64, std::vector<int>> m_catchCells;
    std::vector<int> m_unplacedCatches;
    bool m_catchCellsValid = false;
    QList<QList<int>> m_catchIndices; // per venue, ascending catch indices
    std::vector<int> m_nearby;        // per catch, the venues within the nearby distance
    LocationClusters m_clusters;
    std::vector<std::optional<DateTime>> m_latest; // per venue, the date of its latest catch
    QList<int> m_recentIndices;
    QList<Venue> m_recent;
    QList<Venue> m_filtered;
    QStringList m_species;
    QStringList m_regions;
};
