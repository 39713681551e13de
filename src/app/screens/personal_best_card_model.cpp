/*
 * Turns the personal bests into rows of finished text and serves them to views by role. The choice
 * and order of species come from homePersonalBests and are kept as they are; setCards() then
 * passes the rows to the base model, which reads single fields through rowValue().
 */
#include "personal_best_card_model.h"

#include "domain/home_dashboard.h"
#include "utils/units.h"

QList<PersonalBestCardRow> personalBestCardRows(const PersonalBestMap &pbBySpecies, UnitSystem unitSystem)
{
    QList<PersonalBestCardRow> rows;
    for (const PersonalBestMap::Entry &entry : homePersonalBests(pbBySpecies)) {
        const PersonalBest &best = entry.second;
        PersonalBestCardRow row;
        row.species = entry.first;
        row.photoPath = personalBestPhoto(best);
        // Both the record and its figure are optional; when either is missing the text stays
        // empty.
        if (best.heaviest && best.heaviest->weightGrams)
            row.weightText = formatWeight(unitSystem, *best.heaviest->weightGrams);
        if (best.longest && best.longest->lengthMm)
            row.lengthText = formatLength(unitSystem, *best.longest->lengthMm);
        rows.append(std::move(row));
    }
    return rows;
}

PersonalBestCardModel::PersonalBestCardModel(QObject *parent)
    : RecordListModelOf({{SpeciesRole, "species"}, {PhotoPathRole, "photoPath"}, {WeightTextRole, "weightText"},
                         {LengthTextRole, "lengthText"}},
                        parent)
{
}

QVariant PersonalBestCardModel::rowValue(const PersonalBestCardRow &row, int role) const
{
    switch (role) {
    // Shares the species result, so a view that asks for no custom role still shows the name.
    case Qt::DisplayRole:
    case SpeciesRole: return row.species;
    case PhotoPathRole: return row.photoPath;
    case WeightTextRole: return row.weightText;
    case LengthTextRole: return row.lengthText;
    default: return {};
    }
}
