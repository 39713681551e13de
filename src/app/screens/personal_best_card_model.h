#pragma once
// The personal-best cards of the home dashboard, one row per species with a record, heaviest first,
// with the figures formatted for the unit system.

#include <QList>
#include <QString>

#include "domain/personal_bests.h"
#include "models/unit_system.h"
#include "providers/record_list_model.h"

struct PersonalBestCardRow {
    QString species;
    QString photoPath;  // the record catch's first photo, or ""
    QString weightText; // formatWeight of the heaviest, "" without one
    QString lengthText; // formatLength of the longest, "" without one

    bool operator==(const PersonalBestCardRow &) const = default;
};

// The rows of the home dashboard's personal bests (see homePersonalBests).
QList<PersonalBestCardRow> personalBestCardRows(const PersonalBestMap &pbBySpecies, UnitSystem unitSystem);

class PersonalBestCardModel : public RecordListModelOf<PersonalBestCardRow> {
    Q_OBJECT
public:
    enum Role { SpeciesRole = Qt::UserRole + 1, PhotoPathRole, WeightTextRole, LengthTextRole };
    explicit PersonalBestCardModel(QObject *parent = nullptr);
    void setCards(QList<PersonalBestCardRow> rows) { setRows(std::move(rows)); }

protected:
    QString rowKey(const PersonalBestCardRow &row) const override { return row.species; }
    QVariant rowValue(const PersonalBestCardRow &row, int role) const override;
};
