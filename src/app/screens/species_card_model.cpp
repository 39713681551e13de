/*
 * Turns species statistics into card rows and serves them to QML through a list model.
 * speciesCardRows() does the calculation and text formatting up front, so rowValue() only hands
 * out stored fields by role.
 */
#include "screens/species_card_model.h"

#include <QVariantMap>

QList<SpeciesCardRow> speciesCardRows(const QList<SpeciesStats> &stats, UnitSystem unitSystem)
{
    QList<SpeciesCardRow> rows;
    rows.reserve(stats.size());
    // Bars are scaled against the first species, so the statistics must arrive with the highest
    // count first.
    const int topCount = stats.isEmpty() ? 0 : stats.first().count;
    for (const SpeciesStats &s : stats) {
        rows.append({s.species, s.count, speciesBarFraction(s.count, topCount), s.heaviest || s.longest,
                     speciesStatItems(s, unitSystem)});
    }
    return rows;
}

SpeciesCardModel::SpeciesCardModel(QObject *parent)
    : RecordListModelOf({{SpeciesRole, "species"}, {CountRole, "count"}, {FractionRole, "fraction"},
                         {TappableRole, "tappable"}, {ItemsRole, "items"}},
                        parent)
{
}

QVariant SpeciesCardModel::rowValue(const SpeciesCardRow &row, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    case SpeciesRole: return row.species;
    case CountRole: return row.count;
    case FractionRole: return row.fraction;
    case TappableRole: return row.tappable;
    case ItemsRole: {
        // Each item becomes a map so that QML can read its fields by name.
        QVariantList items;
        for (const SpeciesStatItem &item : row.items)
            items.append(QVariantMap{{"icon", item.icon}, {"value", item.value}, {"label", item.label}});
        return items;
    }
    default: return {};
    }
}
