/*
 * Presents each catch as a row identified by the catch's id, with its values readable under named
 * roles.
 */
#pragma once
// The library's catches for QML views.

#include "models/catch.h"
#include "providers/record_list_model.h"

class CatchNotifier;

class CatchListModel : public RecordListModelOf<Catch> {
    Q_OBJECT
public:
    // Numbering starts above Qt::UserRole, clear of Qt's own roles such as DisplayRole.
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SpeciesRole, DateRole, ImagePathRole, PhotoCountRole,
                LatitudeRole, LongitudeRole, WeightGramsRole, LengthMmRole };
    explicit CatchListModel(CatchNotifier &catches, QObject *parent = nullptr);

protected:
    QString rowKey(const Catch &c) const override { return c.id; }
    QVariant rowValue(const Catch &c, int role) const override;
};
