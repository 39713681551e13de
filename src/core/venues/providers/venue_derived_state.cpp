/*
 * Works out which catches lie at which venue and derives from that the recent venues, the filtered
 * venues and the clusters of catches with no venue nearby. A new venue list enters through
 * venuesChanged, a new catch list through setCatches and splice. Both paths bring m_catchIndices
 * and m_nearby up to date first, then the latest dates, the recent venues and last the filtered
 * list, because each step reads the results before it. Venues and catches are referred to by their
 * place in the lists, so stored indices must be renumbered whenever something is inserted or
 * removed ahead of them.
 */
#include "venues/providers/venue_derived_state.h"

#include "venues/providers/venue_catch_filter_state.h"
#include "venues/providers/venue_filter_state.h"
#include "venues/providers/venue_list_notifier.h"

#include <algorithm>
#include <cmath>

namespace {

// What the matches of a catch depend on; a catch whose position and date are unchanged keeps them.
bool sameMatchInputs(const Catch &a, const Catch &b)
{
    // The date picks no venue, but m_latest is read from it, so a new date must pass through
    // splice too. A coordinate that is not a number differs from itself, so such a catch counts as
    // changed on every setCatches.
    return a.latitude == b.latitude && a.longitude == b.longitude && a.date == b.date;
}

// What the matches of a venue depend on (its place in the list goes by name).
bool sameVenueShape(const Venue &a, const Venue &b)
{
    // Other fields, such as the description, need no new matching: venuesChanged replaces the
    // whole snapshot, so they still reach the recent and filtered lists.
    return a.name == b.name && a.latitude == b.latitude && a.longitude == b.longitude &&
           a.boundaryPoints == b.boundaryPoints;
}

// A venue change this small is matched against the catches near it; a larger one (a catalogue
// download, another library) matches every catch again.
constexpr int kFollowedVenueChange = 16;

} // namespace

VenueDerivedState::VenueDerivedState(const VenueListNotifier &venues, const VenueFilterState &filters,
                                     const VenueCatchFilterState &catchFilters, QObject *parent)
    : QObject(parent), m_venues(venues), m_filters(filters), m_catchFilters(catchFilters)
{
    connect(&venues, &VenueListNotifier::venuesChanged, this, &VenueDerivedState::venuesChanged);
    connect(&filters, &VenueFilterState::changed, this, &VenueDerivedState::recomputeFiltered);
    // Signal to signal: the catch filters are read only when filteredVenueCatchesOf is called, so
    // no stored value has to be recomputed.
    connect(&catchFilters, &VenueCatchFilterState::changed, this, &VenueDerivedState::venueCatchFiltersChanged);
    // Here the previous list is empty and there are no catches yet, so up to 16 venues go through
    // followVenueChange and a longer list through matchAll. Either way m_catchIndices and m_latest
    // end up with one entry per venue.
    venuesChanged();
}

VenueDerivedState::~VenueDerivedState() = default;

void VenueDerivedState::ensureIndices()
{
    // The two indices are made and reset together, so one test covers both.
    if (m_catchIndex)
        return;
    m_catchIndex = std::make_unique<VenueSpatialIndex>(m_venueSnapshot, kVenueCatchKm);
    m_nearbyIndex = std::make_unique<VenueSpatialIndex>(m_venueSnapshot, kNearbyVenueKm);
}

// The reference holds until the next venue change, when venuesChanged destroys the index, so
// callers must not keep it.
const VenueSpatialIndex &VenueDerivedState::nearbyVenueIndex()
{
    ensureIndices();
    return *m_nearbyIndex;
}

// The indices only narrow down the candidates; isNearVenue decides. The two distances are judged
// separately, so a position can have nearby venues and still belong to none of them.
VenueDerivedState::Match VenueDerivedState::matchPosition(double latitude, double longitude)
{
    ensureIndices();
    const QList<Venue> &venues = m_venueSnapshot;
    Match match;
    m_catchIndex->forEachCandidate(latitude, longitude, [&](int v) {
        if (isNearVenue(venues[v], latitude, longitude, kVenueCatchKm))
            match.venues.push_back(v);
    });
    std::sort(match.venues.begin(), match.venues.end());
    m_nearbyIndex->forEachCandidate(latitude, longitude, [&](int v) {
        if (isNearVenue(venues[v], latitude, longitude, kNearbyVenueKm))
            ++match.nearby;
    });
    return match;
}

// A grid cell is coarser than the distance, so `f` can also get catches that are too far away and
// callers must test with isNearVenue. Catches that fit no cell are offered for every venue, and a
// venue for which cellsOf fails is offered the whole catch list.
template <typename F>
void VenueDerivedState::forEachCatchNear(const Venue &venue, int thresholdKm, F &&f)
{
    if (!m_catchCellsValid) {
        m_catchCells.clear();
        m_unplacedCatches.clear();
        for (int i = 0; i < m_catches.size(); ++i) {
            const Catch &c = m_catches[i];
            if (VenueSpatialIndex::isIndexable(c.latitude, c.longitude))
                m_catchCells[VenueSpatialIndex::cellOf(c.latitude, c.longitude)].push_back(i);
            else
                m_unplacedCatches.push_back(i);
        }
        m_catchCellsValid = true;
    }
    std::vector<quint64> cells;
    if (!VenueSpatialIndex::cellsOf(venue, thresholdKm, cells)) {
        for (int i = 0; i < m_catches.size(); ++i)
            f(i);
        return;
    }
    for (quint64 cell : cells) {
        const auto it = m_catchCells.constFind(cell);
        if (it != m_catchCells.constEnd())
            for (int i : *it)
                f(i);
    }
    for (int i : m_unplacedCatches)
        f(i);
}

void VenueDerivedState::venuesChanged()
{
    // The copy keeps the old venues alive: followVenueChange needs their former positions and
    // boundaries to take back what they counted.
    const QList<Venue> previous = m_venueSnapshot;
    m_venueSnapshot = m_venues.venues();
    // Must come before any matching, since ensureIndices keeps an existing index and would go on
    // answering for the old list.
    m_catchIndex.reset();
    m_nearbyIndex.reset();
    m_species = venueFishSpecies(m_venueSnapshot);
    m_regions = venueRegions(m_venueSnapshot);
    if (!followVenueChange(previous, m_venueSnapshot))
        matchAll();
    // The result can be ignored here because the filtered list is recomputed in any case.
    refreshRecent();
    Q_EMIT venueCatchesChanged();
    recomputeFiltered();
}

// Trims the equal venues at both ends and matches only what lies between. From A B C D to A X C D
// the prefix is 1 and the suffix 2, so one venue is removed and one inserted. A renamed venue that
// moves in the list also counts the venues it passes: A B C D to B C D E gives 4 removed and 4
// inserted, together 8.
bool VenueDerivedState::followVenueChange(const QList<Venue> &previous, const QList<Venue> &next)
{
    const int n0 = int(previous.size()), n1 = int(next.size());
    // Matches can be carried over only if the stored lists have the sizes of the old venue list
    // and the current catch list.
    if (m_catchIndices.size() != n0 || m_nearby.size() != size_t(m_catches.size()))
        return false;
    const int common = std::min(n0, n1);
    int prefix = 0;
    while (prefix < common && sameVenueShape(previous[prefix], next[prefix]))
        ++prefix;
    int suffix = 0;
    // The bound keeps the suffix from overlapping the prefix. From A A to A the prefix takes the
    // one common venue and the suffix stays 0, which leaves one removed.
    while (suffix < common - prefix && sameVenueShape(previous[n0 - 1 - suffix], next[n1 - 1 - suffix]))
        ++suffix;
    const int removed = n0 - suffix - prefix, inserted = n1 - suffix - prefix;
    if (removed + inserted > kFollowedVenueChange)
        return false;

    // Set when a count reaches or leaves 0. A replaced venue can take a count from 1 to 0 and back
    // to 1, which sets it too and costs no more than a rebuild.
    bool unmatchedChanged = false;
    const auto countNearby = [&](const Venue &venue, int delta) {
        forEachCatchNear(venue, kNearbyVenueKm, [&](int i) {
            const Catch &c = m_catches[i];
            if (!isNearVenue(venue, c.latitude, c.longitude, kNearbyVenueKm))
                return;
            int &nearby = m_nearby[size_t(i)];
            const bool wasNone = nearby == 0;
            nearby += delta;
            unmatchedChanged = unmatchedChanged || wasNone != (nearby == 0);
        });
    };
    QList<QList<int>> indices;
    indices.reserve(n1);
    std::vector<std::optional<DateTime>> latest;
    latest.reserve(size_t(n1));
    for (int v = 0; v < prefix; ++v) {
        indices.append(m_catchIndices[v]);
        latest.push_back(m_latest[size_t(v)]);
    }
    // Uses the old shape of the venue, so that exactly the catches it was counted for lose one.
    for (int v = prefix; v < prefix + removed; ++v)
        countNearby(previous[v], -1);
    for (int v = prefix; v < prefix + inserted; ++v) {
        const Venue &venue = next[v];
        countNearby(venue, +1);
        QList<int> list;
        forEachCatchNear(venue, kVenueCatchKm, [&](int i) {
            if (isNearVenue(venue, m_catches[i].latitude, m_catches[i].longitude, kVenueCatchKm))
                list.append(i);
        });
        // The catches arrive cell by cell, but splice searches these lists with lower_bound and
        // needs them ascending.
        std::sort(list.begin(), list.end());
        indices.append(list);
        latest.push_back(std::nullopt);
    }
    // Venues after the change keep their matches and only move: old place n0 - suffix becomes n1 -
    // suffix.
    for (int v = n0 - suffix; v < n0; ++v) {
        indices.append(m_catchIndices[v]);
        latest.push_back(m_latest[size_t(v)]);
    }
    m_catchIndices = indices;
    m_latest = std::move(latest);
    // refreshLatest reads m_catchIndices and writes m_latest, so it has to wait until both have
    // the new numbering.
    for (int v = prefix; v < prefix + inserted; ++v)
        refreshLatest(v);
    if (unmatchedChanged)
        rebuildClusters();
    return true;
}

void VenueDerivedState::matchAll()
{
    const int venueCount = int(m_venueSnapshot.size());
    m_catchIndices = QList<QList<int>>(venueCount);
    m_latest.assign(size_t(venueCount), std::nullopt);
    m_nearby.assign(size_t(m_catches.size()), 0);
    // Catches are often taken at one spot: each distinct position is matched once.
    QHash<QPair<double, double>, Match> seen;
    // Going through the catches in order keeps each venue's list ascending without a sort.
    for (int i = 0; i < m_catches.size(); ++i) {
        const Catch &c = m_catches[i];
        Match own;
        const Match *match = &own;
        if (std::isnan(c.latitude) || std::isnan(c.longitude)) {
            own = matchPosition(c.latitude, c.longitude); // not a number never equals itself
        } else {
            const auto key = qMakePair(c.latitude, c.longitude);
            auto it = seen.find(key);
            if (it == seen.end())
                it = seen.insert(key, matchPosition(c.latitude, c.longitude));
            // Points into the hash, so it is good only until the next insert; it is used up within
            // this round.
            match = &*it;
        }
        for (int v : match->venues)
            m_catchIndices[v].append(i);
        m_nearby[size_t(i)] = match->nearby;
    }
    for (int v = 0; v < venueCount; ++v)
        refreshLatest(v);
    rebuildClusters();
}

// Adds the positions in catch order, the order in which splice adds appended ones.
void VenueDerivedState::rebuildClusters()
{
    m_clusters.clear();
    for (int i = 0; i < m_catches.size(); ++i)
        if (m_nearby[size_t(i)] == 0)
            m_clusters.add({m_catches[i].latitude, m_catches[i].longitude});
}

// Looks at every catch of the venue because the catch list need not be in date order. A venue
// without catches gets no date, which keeps it out of the recent venues.
void VenueDerivedState::refreshLatest(int venue)
{
    std::optional<DateTime> newest;
    for (int i : std::as_const(m_catchIndices[venue]))
        if (!newest || m_catches[i].date >= *newest)
            newest = m_catches[i].date;
    m_latest[size_t(venue)] = newest;
}

bool VenueDerivedState::refreshRecent()
{
    // Newest first; of venues whose latest catches share a date, the earlier in the list first.
    QList<int> top;
    // Keeps the best three by insertion. With latest days 5, none, 7, 5, 6 for venues 0 to 4, the
    // list grows as 0, then 2 0, then 2 0 3; venue 4 goes in after 2 and pushes out 3, leaving 2 4
    // 0.
    for (int v = 0; v < int(m_latest.size()); ++v) {
        const std::optional<DateTime> &date = m_latest[size_t(v)];
        if (!date)
            continue;
        qsizetype at = top.size();
        while (at > 0 && *m_latest[size_t(top[at - 1])] < *date)
            --at;
        if (at < 3) {
            top.insert(at, v);
            if (top.size() > 3)
                top.removeLast();
        }
    }
    QList<Venue> recent;
    for (int v : std::as_const(top))
        recent.append(m_venueSnapshot[v]);
    // Compares places in the list, which is enough for splice because the venues stay the same
    // there.
    const bool changed = top != m_recentIndices || recent.size() != m_recent.size();
    m_recentIndices = top;
    m_recent = recent;
    return changed;
}

// A catch added at the end gives removed 0 and inserted 1, an edited one gives 1 and 1. With no
// difference splice still runs, so that changes in other fields of a catch are taken over and
// venueCatchesChanged is sent.
void VenueDerivedState::setCatches(QList<Catch> next)
{
    const int n0 = int(m_catches.size()), n1 = int(next.size());
    const int common = std::min(n0, n1);
    int prefix = 0;
    while (prefix < common && sameMatchInputs(m_catches[prefix], next[prefix]))
        ++prefix;
    int suffix = 0;
    while (suffix < common - prefix && sameMatchInputs(m_catches[n0 - 1 - suffix], next[n1 - 1 - suffix]))
        ++suffix;
    splice(next, prefix, n0 - suffix - prefix, n1 - suffix - prefix);
}

void VenueDerivedState::splice(const QList<Catch> &next, int from, int removed, int inserted)
{
    const bool append = removed == 0 && from + inserted == next.size();
    const int delta = inserted - removed;
    const int end = from + removed; // first catch after the removed ones, in the old numbering
    bool unmatchedChanged = false;
    // Has to be read before the counts of the removed catches are erased below.
    for (int i = from; i < end; ++i)
        unmatchedChanged = unmatchedChanged || m_nearby[size_t(i)] == 0;
    if (removed > 0 || inserted > 0)
        m_catchCellsValid = false;

    // Venues that held a removed catch, or gained one, recompute their latest catch.
    std::vector<int> touched;
    bool emptinessChanged = false;
    // An append leaves the existing indices as they are, so the walk over all venues is skipped.
    if (removed > 0 || (delta != 0 && !append)) {
        for (int v = 0; v < m_catchIndices.size(); ++v) {
            QList<int> &list = m_catchIndices[v];
            if (list.isEmpty() || list.last() < from)
                continue;
            // Drops the removed catches and shifts the later ones. With from 4, removed 2 and
            // inserted 1, the list 2 5 9 loses 5 and 9 becomes 8, which gives 2 8.
            const auto first = std::lower_bound(list.begin(), list.end(), from);
            const auto last = std::lower_bound(first, list.end(), end);
            const bool lost = first != last;
            for (auto it = last; it != list.end(); ++it)
                *it += delta;
            if (lost) {
                list.erase(first, last);
                touched.push_back(v);
                emptinessChanged = emptinessChanged || list.isEmpty();
            }
        }
    }

    // Taken before m_catches is replaced, since the signal below hands out the old catches.
    const QList<Catch> removedCatches = removed > 0 ? m_catches.mid(from, removed) : QList<Catch>();
    m_catches = next;
    // Keeps one count per catch in the new numbering; the zeros are filled in by the matching
    // loop.
    m_nearby.erase(m_nearby.begin() + from, m_nearby.begin() + end);
    m_nearby.insert(m_nearby.begin() + from, size_t(inserted), 0);
    std::vector<int> appendedUnmatched;
    // A load or a long run of new catches often repeats a spot: each is matched once.
    QHash<QPair<double, double>, Match> seen;
    for (int i = from; i < from + inserted; ++i) {
        const Catch &c = m_catches[i];
        Match own;
        const Match *found = nullptr;
        if (!std::isnan(c.latitude) && !std::isnan(c.longitude)) {
            const auto key = qMakePair(c.latitude, c.longitude);
            auto it = seen.find(key);
            if (it == seen.end())
                it = seen.insert(key, matchPosition(c.latitude, c.longitude));
            found = &*it;
        } else {
            own = matchPosition(c.latitude, c.longitude);
            found = &own;
        }
        const Match &match = *found;
        m_nearby[size_t(i)] = match.nearby;
        if (match.nearby == 0) {
            unmatchedChanged = true;
            appendedUnmatched.push_back(i);
        }
        for (int v : match.venues) {
            QList<int> &list = m_catchIndices[v];
            emptinessChanged = emptinessChanged || list.isEmpty();
            // Later catches were shifted already, so the search finds the right gap: catch 4 goes
            // into 2 8 as 2 4 8.
            list.insert(std::lower_bound(list.begin(), list.end(), i) - list.begin(), i);
            touched.push_back(v);
        }
    }

    if (append) {
        for (int i : appendedUnmatched)
            m_clusters.add({m_catches[i].latitude, m_catches[i].longitude});
    } else if (unmatchedChanged) {
        rebuildClusters();
    }
    // A venue can be noted by both loops and by several new catches; it is refreshed once.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (int v : touched)
        refreshLatest(v);
    const bool recentChanged = refreshRecent();

    // Receivers find the new catches and matches in place, but filteredVenues() is brought up to
    // date only at the end.
    if (removed > 0 || inserted > 0)
        Q_EMIT catchesSpliced(from, removedCatches, inserted);
    Q_EMIT venueCatchesChanged();
    // Catches reach the filtered list only through the recent venues and through whether a venue
    // has any, which counts when that filter is on.
    if (recentChanged || (emptinessChanged && m_filters.filters().withCatches))
        recomputeFiltered();
}

void VenueDerivedState::recomputeFiltered()
{
    const QList<Venue> &venues = m_venueSnapshot;
    const QList<int> order = filteredVenueIndices(venues, m_filters.filters(), m_recentIndices, [this](int i) {
        return i < m_catchIndices.size() && !m_catchIndices[i].isEmpty();
    });
    m_filtered.clear();
    m_filtered.reserve(order.size());
    for (int i : order)
        m_filtered.append(venues[i]);
    Q_EMIT filteredVenuesChanged();
}

// Goes by address, not by content: a copy of a venue gives -1 even if all its fields are equal.
int VenueDerivedState::indexOf(const Venue &venue) const
{
    // Screens hold venues of the holder's list, whose elements this snapshot shares.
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
    out.reserve(m_catchIndices[index].size());
    for (int i : m_catchIndices[index])
        out.append(m_catches[i]);
    return out;
}

QList<Catch> VenueDerivedState::venueCatchesOf(const Venue &venue) const
{
    const int index = indexOf(venue);
    // A venue outside the list has no stored matches, so it is matched against all catches on each
    // call.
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
