/*
 * Computes the values behind the venue screens from plain lists: which catches belong to a venue,
 * filtered and sorted lists, search ranking and catalogue suggestions. Index lists hold positions
 * in the lists passed in, so they are valid only as long as those stay the same. A search is
 * prepared once in filteredVenueIndices; venueScore then rates a venue's name, region and type
 * through fuzzyLowered, where a lower score is better and -1 means no match. suggestedVenues
 * builds on unmatchedCatchLocations and hasCatchNearVenue.
 */
#include "venues/providers/venue_values.h"

#include "domain/species_names.h"
#include "utils/log.h"
#include "venues/data/venue_database.h"
#include "utils/numbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QList<GeoPosition> positionsOf(const QList<Catch> &catches)
{
    // Keeps the order and length of catches, so an index into the result is also an index into
    // catches.
    QList<GeoPosition> out;
    out.reserve(catches.size());
    for (const auto &c : catches)
        out.append({c.latitude, c.longitude});
    return out;
}

QStringList distinctSorted(const QList<Catch> &catches, std::optional<QString> Catch::*field)
{
    QSet<QString> seen;
    QStringList out;
    for (const auto &c : catches) {
        // Missing and empty values are left out. Letter case counts: Fly and fly stay two entries,
        // Fly first.
        const auto &value = c.*field;
        if (value && !value->isEmpty() && !seen.contains(*value)) {
            seen.insert(*value);
            out.append(*value);
        }
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    return out;
}

bool textLess(const QString &a, const QString &b)
{
    return QString::compare(a, b) < 0;
}

} // namespace

QList<QList<int>> venueCatchIndices(const QList<Venue> &venues, const QList<Catch> &catches)
{
    return positionIndicesByVenue(venues, positionsOf(catches));
}

QList<Catch> venueCatches(const Venue &venue, const QList<Catch> &catches)
{
    QList<Catch> out;
    for (const auto &c : catches)
        if (isNearVenue(venue, c.latitude, c.longitude, kVenueCatchKm))
            out.append(c);
    return out;
}

QList<Catch> catalogueVenueNearbyCatches(const Venue &venue, const QList<Catch> &catches)
{
    // Uses the same radius as hasCatchNearVenue, so a venue that suggestedVenues accepted has at
    // least one entry for those catches.
    QList<Catch> out;
    for (const auto &c : catches)
        if (isNearVenue(venue, c.latitude, c.longitude, kSuggestedVenueCatchKm))
            out.append(c);
    return out;
}

QStringList venueCatchSpeciesList(const QList<Catch> &catches)
{
    // One entry per species, letter case aside, in its spelling used most.
    const SpeciesSpellings spellings = speciesSpellingsOf(catches);
    QSet<QString> names;
    for (const Catch &c : catches)
        if (c.species && !c.species->trimmed().isEmpty())
            names.insert(spellings.displayOf(*c.species));
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList venueCatchMethodsList(const QList<Catch> &catches)
{
    return distinctSorted(catches, &Catch::method);
}

QList<Catch> filterVenueCatches(const QList<Catch> &catches, const VenueCatchFilters &f)
{
    QList<Catch> out;
    for (const auto &c : catches) {
        if (f.month && c.date.month() != *f.month)
            continue;
        // A catch without a species fails any species filter. Names are compared by key, the
        // method below as exact text.
        if (f.species && (!c.species || speciesKey(*c.species) != speciesKey(*f.species)))
            continue;
        if (f.method && c.method != f.method)
            continue;
        out.append(c);
    }
    if (f.sort == VenueCatchSort::mostRecent) {
        std::stable_sort(out.begin(), out.end(), [](const Catch &a, const Catch &b) { return a.date > b.date; });
    } else {
        // Catches with a weight come first, heaviest at the top: 500, none, 1200 becomes 1200,
        // 500, none. The weight of b is read only when both have one, and two without a weight
        // keep their order.
        std::stable_sort(out.begin(), out.end(), [](const Catch &a, const Catch &b) {
            if (a.weightGrams.has_value() != b.weightGrams.has_value())
                return a.weightGrams.has_value();
            return a.weightGrams && *a.weightGrams > *b.weightGrams;
        });
    }
    return out;
}

QList<GeoPosition> unmatchedCatchLocations(const QList<Venue> &venues, const QList<Catch> &catches)
{
    if (catches.isEmpty())
        return {};
    const QList<GeoPosition> positions = positionsOf(catches);
    QList<GeoPosition> collected;
    for (int i : positionsNearNoVenue(venues, positions))
        collected.append(positions[i]);
    return clusterLocations(collected);
}

bool hasCatchNearVenue(const Venue &venue, const QList<Catch> &catches)
{
    return std::any_of(catches.cbegin(), catches.cend(), [&](const Catch &c) {
        return isNearVenue(venue, c.latitude, c.longitude, kSuggestedVenueCatchKm);
    });
}

QCoro::Task<QList<VenuePackage>> suggestedVenues(QList<Venue> venues, QList<Catch> catches, NearbyLookup lookup)
{
    // The parameters are taken by value because the coroutine still uses them after each wait,
    // when the caller's lists may be gone.
    const QList<GeoPosition> clusters = unmatchedCatchLocations(venues, catches);
    QList<VenuePackage> taken;
    if (clusters.isEmpty())
        co_return taken;
    QSet<QString> stored;
    for (const auto &v : venues)
        stored.insert(v.id);
    QSet<QString> seen;
    for (const auto &cluster : clusters) {
        QList<VenuePackage> packages;
        try {
            packages = co_await lookup(cluster.latitude, cluster.longitude);
        } catch (const std::exception &e) {
            Log::info(QStringLiteral("VenueSharing"), QStringLiteral("Nearby lookup failed for (%1,%2): %3")
                                                          .arg(shortestDecimal(cluster.latitude),
                                                               shortestDecimal(cluster.longitude), errorText(e)));
            // One failed lookup costs only its own cluster; if all fail this way, the result is an
            // empty list, not an exception.
            continue;
        }
        for (auto &pkg : packages) {
            if (stored.contains(pkg.venue.id))
                continue;
            // The same venue can be returned for two clusters. Its id is noted even when the
            // distance test fails, because that test covers all catches and a repeat would add
            // nothing.
            const bool firstTime = !seen.contains(pkg.venue.id);
            seen.insert(pkg.venue.id);
            if (firstTime && hasCatchNearVenue(pkg.venue, catches))
                taken.append(std::move(pkg));
        }
    }
    co_return taken;
}

QList<int> recentVenueIndices(const QList<Venue> &venues, const QList<Catch> &catches,
                              const QList<QList<int>> &catchIndicesByVenue)
{
    // One entry for each venue that has a catch, with the date of its newest. Newest dates of 3,
    // 9, 1 and 7 May for venues 0 to 3 give 1, 3, 0; the fourth is cut off.
    QList<QPair<int, DateTime>> latest;
    for (int v = 0; v < venues.size() && v < catchIndicesByVenue.size(); ++v) {
        const auto &indices = catchIndicesByVenue[v];
        if (indices.isEmpty())
            continue;
        DateTime newest = catches[indices.first()].date;
        for (int i : indices)
            if (catches[i].date >= newest)
                newest = catches[i].date;
        latest.append({v, newest});
    }
    std::stable_sort(latest.begin(), latest.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<int> out;
    for (int i = 0; i < latest.size() && i < 3; ++i)
        out.append(latest[i].first);
    return out;
}

namespace {

// _fuzzyScore on texts already lowered.
int fuzzyLowered(QStringView t, QStringView p)
{
    if (p.isEmpty())
        return 0;
    // A pattern found whole scores by its position: view in lake view gives 5.
    const qsizetype at = t.indexOf(p);
    if (at >= 0)
        return int(at);
    // Otherwise the letters must appear in order, and letters skipped after the first match are
    // counted: mpd in mill pond skips 4 and then 2, giving 106. The 100 puts such matches behind
    // whole ones near the start of a text.
    qsizetype cursor = 0;
    int gaps = 0;
    for (qsizetype i = 0; i < t.size() && cursor < p.size(); ++i) {
        if (t[i] == p[cursor])
            ++cursor;
        else if (cursor > 0)
            ++gaps;
    }
    return cursor == p.size() ? 100 + gaps : -1;
}

// A search text lowered and split into words once, to score every venue of the list with.
struct PreparedQuery {
    explicit PreparedQuery(const QString &query) : lowered(query.toLower())
    {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        for (const QString &word : query.split(blanks, Qt::SkipEmptyParts))
            words.append(word.toLower());
    }
    QString lowered;
    QStringList words;
};

// The lowered label of each venue type, made once per search.
class TypeLabels {
public:
    QStringView of(VenueType type)
    {
        // The returned view points into text held by m_labels, so it must not outlive this object.
        auto it = m_labels.find(int(type));
        if (it == m_labels.end())
            it = m_labels.insert(int(type), venueTypeLabel(type).toLower());
        return *it;
    }

private:
    QHash<int, QString> m_labels;
};

int venueScore(const Venue &venue, const PreparedQuery &q, TypeLabels &types)
{
    // Without a search text every venue ties at 0, which leaves the order to the caller.
    if (q.lowered.isEmpty())
        return 0;
    const QString name = venue.name.toLower();
    const QString region = venue.region.toLower();
    const int n = fuzzyLowered(name, q.lowered);
    const int r = fuzzyLowered(region, q.lowered);
    const int t = fuzzyLowered(types.of(venue.type), q.lowered);
    int best = -1;
    // Keeps the lowest candidate; -1 stands for none so far. A region or type hit costs 50 more,
    // so a name hit at 5 beats a region hit at 0, which counts 50.
    auto consider = [&best](int candidate) {
        if (best < 0 || candidate < best)
            best = candidate;
    };
    if (n >= 0)
        consider(n);
    if (r >= 0)
        consider(r + 50);
    if (t >= 0)
        consider(t + 50);
    // Every word somewhere in the name or the region is a weak match of its own.
    if (n < 0 && std::all_of(q.words.cbegin(), q.words.cend(), [&](const QString &w) {
            // For mill north, a venue named Mill Pond in region North matches in neither text as a
            // whole, but each word is found in one of them, so 400 is considered.
            return fuzzyLowered(name, w) >= 0 || fuzzyLowered(region, w) >= 0;
        }))
        consider(400);
    return best;
}

} // namespace

int VenueSearch::_fuzzyScore(const QString &text, const QString &pattern)
{
    return fuzzyLowered(text.toLower(), pattern.toLower());
}

int VenueSearch::_venueSearchScore(const Venue &venue, const QString &q)
{
    TypeLabels types;
    return venueScore(venue, PreparedQuery(q), types);
}

QList<int> filteredVenueIndices(const QList<Venue> &venues, const VenueListFilters &f, const QList<int> &recent,
                                const std::function<bool(int)> &hasCatches)
{
    // Trimmed first, so a search of blanks alone counts as none.
    const QString q = f.searchQuery.trimmed();
    const PreparedQuery prepared(q);
    TypeLabels types;
    QList<QPair<int, int>> kept; // index, score
    for (int i = 0; i < venues.size(); ++i) {
        const Venue &v = venues[i];
        if (v.hidden && !f.showHidden)
            continue;
        if (f.type && v.type != *f.type)
            continue;
        if (f.region && v.region != *f.region)
            continue;
        if (f.species && !v.fishSpecies.contains(*f.species))
            continue;
        if (f.withCatches && !hasCatches(i))
            continue;
        const int score = venueScore(v, prepared, types);
        if (score == -1)
            continue;
        kept.append({i, score});
    }
    QList<int> out;
    if (!q.isEmpty()) {
        // With a search the score alone decides; equal scores keep the order of the venue list,
        // and recent venues get no preference.
        std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        for (const auto &k : kept)
            out.append(k.first);
        return out;
    }
    std::stable_sort(kept.begin(), kept.end(), [&](const auto &a, const auto &b) {
        const Venue &va = venues[a.first], &vb = venues[b.first];
        if (va.ranking != vb.ranking)
            return va.ranking > vb.ranking;
        return textLess(va.name, vb.name);
    });
    for (const auto &k : kept)
        out.append(k.first);
    // Recent venues move to the front in the order of recent, and one removed by a filter is not
    // brought back: 4, 0, 2, 1 with recent 2, 7, 0 becomes 2, 0, 4, 1.
    QList<int> front;
    for (int r : recent) {
        const qsizetype at = out.indexOf(r);
        if (at >= 0) {
            out.removeAt(at);
            front.append(r);
        }
    }
    return front + out;
}

QList<Venue> venuesInBounds(const QList<Venue> &venues, double north, double east, double south, double west)
{
    QList<Venue> inside;
    for (const Venue &v : venues) {
        const VenueBoundingBox box = bboxForVenue(v);
        // The boxes overlap unless one lies wholly beyond a side of the other; touching edges
        // count. For a view from 51 to 52 north, a venue reaching from 51.9 to 52.3 passes the
        // latitude part.
        if (box.maxLat >= south && box.minLat <= north && box.maxLng >= west && box.minLng <= east)
            inside.append(v);
    }
    return inside;
}

QStringList venueFishSpecies(const QList<Venue> &venues)
{
    QSet<QString> seen;
    QStringList out;
    for (const auto &v : venues)
        for (const auto &s : v.fishSpecies)
            if (!seen.contains(s)) {
                seen.insert(s);
                out.append(s);
            }
    std::sort(out.begin(), out.end(), textLess);
    return out;
}

QStringList venueRegions(const QList<Venue> &venues)
{
    QSet<QString> seen;
    QStringList out;
    for (const auto &v : venues)
        if (!seen.contains(v.region)) {
            seen.insert(v.region);
            out.append(v.region);
        }
    std::sort(out.begin(), out.end(), textLess);
    return out;
}

QList<IdAndVersion> venuesToCheckForUpdates(const QList<Venue> &venues)
{
    QList<IdAndVersion> out;
    // A venue needs both marks: without a publishedVersion there is nothing to hold against the
    // catalogue's version.
    for (const auto &v : venues)
        if (v.isDownloaded && v.publishedVersion)
            out.append({v.id, v.publishedVersion});
    return out;
}
