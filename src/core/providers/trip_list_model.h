#pragma once
// The journal's days (a trip with its catches) for QML views; a row's key is its day, as the
// placeholder trip of a day without a stored trip has no id yet.

#include "providers/record_list_model.h"
#include "providers/trip_with_catches.h"

class TripList;

class TripListModel : public RecordListModelOf<TripWithCatches> {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, DateRole, CatchCountRole, ConditionsRole, WeatherCodeRole,
                TemperatureHighRole, VenueNameRole, FirstImagePathRole, IsStoredRole };
    explicit TripListModel(TripList &trips, QObject *parent = nullptr);

protected:
    QString rowKey(const TripWithCatches &entry) const override;
    QVariant rowValue(const TripWithCatches &entry, int role) const override;
};
