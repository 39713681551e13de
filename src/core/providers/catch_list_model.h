#pragma once
// The library's catches for QML views.

#include "providers/record_list_model.h"

class CatchNotifier;

class CatchListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SpeciesRole, DateRole, ImagePathRole, PhotoCountRole,
                LatitudeRole, LongitudeRole, WeightGramsRole, LengthMmRole };
    explicit CatchListModel(CatchNotifier &catches, QObject *parent = nullptr);

protected:
    int sourceCount() const override;
    QVariant value(int row, int role) const override;

private:
    CatchNotifier &m_catches;
};
