#include "providers/trip_list_model.h"

#include "providers/trip_list.h"

TripListModel::TripListModel(TripList &trips, QObject *parent)
    : RecordListModel({{IdRole, "tripId"}, {DateRole, "date"}, {CatchCountRole, "catchCount"},
                       {ConditionsRole, "conditions"}, {WeatherCodeRole, "weatherCode"},
                       {TemperatureHighRole, "temperatureHighCelsius"}, {VenueNameRole, "venueName"},
                       {FirstImagePathRole, "firstImagePath"}, {IsStoredRole, "isStored"}},
                      parent),
      m_trips(trips)
{
    connect(&trips, &TripList::changed, this, &TripListModel::takeSnapshot);
    takeSnapshot();
}

void TripListModel::takeSnapshot()
{
    m_snapshot = m_trips.value();
    refresh();
}

QVariant TripListModel::value(int row, int role) const
{
    const TripWithCatches &entry = m_snapshot.at(row);
    const FishingTrip &t = entry.trip;
    switch (role) {
    case IdRole: return t.id;
    case Qt::DisplayRole:
    case DateRole: return t.date.toQDateTime();
    case CatchCountRole: return int(entry.catches.size());
    case ConditionsRole: return optionalValue(t.conditions);
    case WeatherCodeRole: return optionalValue(t.weatherCode);
    case TemperatureHighRole: return optionalValue(t.temperatureHighCelsius);
    case VenueNameRole: return optionalValue(t.venueName);
    case FirstImagePathRole:
        for (const Catch &c : entry.catches) {
            if (!c.imagePaths.isEmpty())
                return c.imagePaths.first();
        }
        return QString();
    case IsStoredRole: return !t.id.isEmpty();
    default: return {};
    }
}
