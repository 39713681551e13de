/*
 * Turns a list of catches into per-species statistics, then into the items of a card and the
 * starting point of its gallery. computeSpeciesStats makes one pass to group catches by speciesKey
 * and collect spellings, and a second over the groups to fill in counts, records and favourites.
 * Grouping uses the key, while the finished stats carry the display spelling, so
 * galleryStartForSpecies has to fold names again before matching.
 */
#include "domain/species_stats.h"

#include "domain/species_names.h"
#include "utils/units.h"

#include <QHash>

#include <algorithm>

namespace species_stats {

std::optional<QString> _mostFrequent(const QList<std::optional<QString>> &values)
{
    // A QHash has no useful order, so the counts live in a list and the hash only maps a text to
    // its place there. That order is what lets the earlier value win a tie.
    QList<QPair<QString, int>> counts; // order of first occurrence
    QHash<QString, qsizetype> index;
    for (const auto &value : values) {
        if (!value)
            continue;
        auto it = index.find(*value);
        if (it == index.end()) {
            it = index.insert(*value, counts.size());
            // Starts at 0 because the increment below also counts the first occurrence.
            counts.append({*value, 0});
        }
        ++counts[*it].second;
    }
    std::optional<QString> best;
    int bestCount = 0;
    for (const auto &[value, count] : counts) {
        if (count > bestCount) { // strictly greater: ties keep the earlier value
            best = value;
            bestCount = count;
        }
    }
    return best;
}

} // namespace species_stats

QList<SpeciesStats> computeSpeciesStats(const QList<Catch> &catches, const PersonalBestMap &pbBySpecies)
{
    struct Group {
        QString species;
        QList<std::optional<QString>> methods;
        QList<std::optional<QString>> baits;
    };
    QList<Group> groups; // species: the key
    QHash<QString, qsizetype> index;
    SpeciesSpellings spellings;
    for (const Catch &c : catches) {
        if (!c.species)
            continue;
        spellings.add(*c.species, c.date);
        const QString key = speciesKey(*c.species);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, groups.size());
            groups.append({key, {}, {}});
        }
        // Absent values are appended too, so the list has one entry per catch and its size serves
        // as the species count below.
        groups[*it].methods.append(c.method);
        groups[*it].baits.append(c.bait);
    }

    QList<SpeciesStats> result;
    result.reserve(groups.size());
    for (const Group &group : groups) {
        SpeciesStats stats;
        // Has to wait until the loop above has seen all catches, since a later one can still
        // change the most used spelling.
        stats.species = spellings.display(group.species);
        stats.count = int(group.methods.size());
        if (const PersonalBest *best = pbBySpecies.find(group.species)) {
            stats.heaviest = best->heaviest;
            stats.longest = best->longest;
        }
        stats.topMethod = species_stats::_mostFrequent(group.methods);
        stats.topBait = species_stats::_mostFrequent(group.baits);
        result.append(std::move(stats));
    }
    // Groups were made in order of first catch, and the stable sort keeps that order among equal
    // counts.
    std::stable_sort(result.begin(), result.end(),
                     [](const SpeciesStats &a, const SpeciesStats &b) { return a.count > b.count; });
    return result;
}

QList<SpeciesStatItem> speciesStatItems(const SpeciesStats &stats, UnitSystem unitSystem)
{
    QList<SpeciesStatItem> items;
    // A record catch may lack the measurement itself, so both are checked before the value is
    // read.
    if (stats.heaviest && stats.heaviest->weightGrams) {
        items.append({QStringLiteral("scale"), formatWeight(unitSystem, *stats.heaviest->weightGrams),
                      QStringLiteral("PB weight")});
    }
    if (stats.longest && stats.longest->lengthMm) {
        items.append({QStringLiteral("straighten"), formatLength(unitSystem, *stats.longest->lengthMm),
                      QStringLiteral("PB length")});
    }
    if (stats.topMethod)
        items.append({QStringLiteral("phishing"), *stats.topMethod, QStringLiteral("Top method")});
    if (stats.topBait)
        items.append({QStringLiteral("pest_control"), *stats.topBait, QStringLiteral("Top bait")});
    return items;
}

double speciesBarFraction(int count, int topCount)
{
    // The casts avoid integer division: 3 of 12 gives 0.25, where int arithmetic would give 0.
    return topCount < 1 ? 0.0 : double(count) / double(topCount);
}

std::optional<GalleryStart> galleryStartForSpecies(const SpeciesStats &stats, const SpeciesCatchGroups &bySpecies)
{
    if (!stats.heaviest && !stats.longest)
        return std::nullopt;
    const Catch &record = stats.heaviest ? *stats.heaviest : *stats.longest;

    GalleryStart start;
    // Both names are folded because their spellings may differ: stats showing "Pike" still match
    // an entry named "PIKE".
    const auto group = std::find_if(bySpecies.cbegin(), bySpecies.cend(),
                                    [key = speciesKey(stats.species)](const auto &entry) {
                                        return speciesKey(entry.first) == key;
                                    });
    if (group == bySpecies.cend()) {
        start.catchIds = {record.id};
    } else {
        start.catchIds.reserve(group->second.size());
        for (const Catch &c : group->second)
            start.catchIds.append(c.id);
    }
    // indexOf gives -1 when the record is not among the listed catches, which max turns into the
    // first position.
    start.initialIndex = std::max(0, int(start.catchIds.indexOf(record.id)));
    return start;
}
