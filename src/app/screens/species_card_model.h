#pragma once
// The species cards of the statistics screen, one row per species in the order of the species
// statistics, with every text formatted for the unit system.

#include <QList>
#include <QString>

#include "domain/species_stats.h"
#include "providers/record_list_model.h"

struct SpeciesCardRow {
    QString species;
    int count = 0;
    double fraction = 0; // the bar's fill
    bool tappable = false; // has a heaviest or a longest
    QList<SpeciesStatItem> items;

    bool operator==(const SpeciesCardRow &) const = default;
};

// The card rows of `stats` (in its order, the first species the top one).
QList<SpeciesCardRow> speciesCardRows(const QList<SpeciesStats> &stats, UnitSystem unitSystem);

class SpeciesCardModel : public RecordListModelOf<SpeciesCardRow> {
    Q_OBJECT
public:
    enum Role { SpeciesRole = Qt::UserRole + 1, CountRole, FractionRole, TappableRole, ItemsRole };
    explicit SpeciesCardModel(QObject *parent = nullptr);
    void setCards(QList<SpeciesCardRow> rows) { setRows(std::move(rows)); }

protected:
    QString rowKey(const SpeciesCardRow &row) const override { return row.species; }
    QVariant rowValue(const SpeciesCardRow &row, int role) const override;
};
