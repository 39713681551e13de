#pragma once
// The journal's days (a trip with its catches) for QML views.

#include <QList>

#include "providers/record_list_model.h"
#include "providers/trip_with_catches.h"

class TripList;

class TripListModel : public RecordListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, DateRole, CatchCountRole, ConditionsRole, WeatherCodeRole,
                TemperatureHighRole, VenueNameRole, FirstImagePathRole, IsStoredRole };
    explicit TripListModel(TripList &trips, QObject *parent = nullptr);

protected:
    int sourceCount() const override { return int(m_snapshot.size()); }
    QVariant value(int row, int role) const override;

private:
    void takeSnapshot();
    TripList &m_trips;
    QList<TripWithCatches> m_snapshot; // the rows the views were last told about
};
