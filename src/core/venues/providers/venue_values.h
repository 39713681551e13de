#pragma once
// Pure computations behind the venue state: the catches of each venue and their filters, recent
// venues, the venues screen's filtered and ranked list, the search score, unmatched catch
// locations and the catalogue suggestions.

#include "domain/spatial.h"
#include "models/catch.h"
#include "models/venue_catch_sort.h"
#include "venues/models/venue.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// ---- Catches of venues ----------------------------------------------------------------------

// For every venue, the indices into `catches` of the catches that belong to it, in catch order.
QList<QList<int>> venueCatchIndices(const QList<Venue> &venues, const QList<Catch> &catches);
// The catches of one venue, in catch-list order.
QList<Catch> venueCatches(const Venue &venue, const QList<Catch> &catches);
// The user's catches listed on a catalogue venue's detail screen: inside its outline (at least 3
// points) or within 1 km of its centre, in catch-list order.
QList<Catch> catalogueVenueNearbyCatches(const Venue &venue, const QList<Catch> &catches);
// Distinct non-empty species (methods) of the catches, sorted by code units.
QStringList venueCatchSpeciesList(const QList<Catch> &venueCatches);
QStringList venueCatchMethodsList(const QList<Catch> &venueCatches);

struct VenueCatchFilters {
    VenueCatchSort sort = VenueCatchSort::mostRecent;
    std::optional<QString> species;
    std::optional<QString> method;
    std::optional<int> month; // 1..12
    bool operator==(const VenueCatchFilters &) const = default;
};
QList<Catch> filterVenueCatches(const QList<Catch> &venueCatches, const VenueCatchFilters &filters);

// Cluster positions of catches near no stored venue.
QList<GeoPosition> unmatchedCatchLocations(const QList<Venue> &venues, const QList<Catch> &catches);
// Some catch inside the venue's polygon (more than 2 points) or within 1 km of its centre.
bool hasCatchNearVenue(const Venue &venue, const QList<Catch> &catches);

// Asks for catalogue venues near one position (the catalogue client's findNearbyVenues with its
// defaults in the program).
using NearbyLookup = std::function<QCoro::Task<QList<VenuePackage>>(double latitude, double longitude)>;
// Catalogue venues near the unmatched clusters that are not in the library and have a catch near
// them, in the order found. A failed lookup is logged (tag "VenueSharing") and the next cluster asked.
QCoro::Task<QList<VenuePackage>> suggestedVenues(QList<Venue> venues, QList<Catch> catches, NearbyLookup lookup);

// ---- Venue list -----------------------------------------------------------------------------

// Indices into `venues` of up to 3 venues with the most recent catches, newest first.
QList<int> recentVenueIndices(const QList<Venue> &venues, const QList<Catch> &catches,
                              const QList<QList<int>> &catchIndicesByVenue);

struct VenueListFilters {
    QString searchQuery;
    std::optional<VenueType> type;
    std::optional<QString> region;
    std::optional<QString> species;
    bool withCatches = false;
    bool showHidden = false;
    bool operator==(const VenueListFilters &) const = default;
};

class VenueSearch {
public:
    // Lower is better; -1 is no match.
    static int _fuzzyScore(const QString &text, const QString &pattern);
    static int _venueSearchScore(const Venue &venue, const QString &query);
};

// Indices into `venues` of the venues screen's list, in display order. `hasCatches(i)` tells
// whether venue i has catches; `recent` are the recent venues' indices.
QList<int> filteredVenueIndices(const QList<Venue> &venues, const VenueListFilters &filters,
                                const QList<int> &recent, const std::function<bool(int)> &hasCatches);

// The venues whose outline (or point, without one) has a bounding box meeting the bounds: the
// venue store's findInBounds rule, over a list in memory.
QList<Venue> venuesInBounds(const QList<Venue> &venues, double north, double east, double south, double west);

// Distinct species of all venues, sorted; distinct regions (the empty one included), sorted.
QStringList venueFishSpecies(const QList<Venue> &venues);
QStringList venueRegions(const QList<Venue> &venues);

// Downloaded venues that carry a catalogue version: what the update check asks about.
QList<IdAndVersion> venuesToCheckForUpdates(const QList<Venue> &venues);
