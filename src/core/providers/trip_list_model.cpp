/*
 * Shows the days of a TripList to QML views. It takes the rows once at construction and again on
 * each changed signal of the list, which must outlive the reads made here; roles are worked out
 * from the entry when a view asks.
 */
#include "providers/trip_list_model.h"

#include "providers/trip_list.h"

TripListModel::TripListModel(TripList &trips, QObject *parent)
    : RecordListModelOf({{IdRole, "tripId"}, {DateRole, "date"}, {CatchCountRole, "catchCount"},
                         {ConditionsRole, "conditions"}, {WeatherCodeRole, "weatherCode"},
                         {TemperatureHighRole, "temperatureHighCelsius"}, {VenueNameRole, "venueName"},
                         {FirstImagePathRole, "firstImagePath"}, {IsStoredRole, "isStored"}},
                        parent)
{
    TripList *source = &trips;
    connect(source, &TripList::changed, this, [this, source] { setRows(source->value()); });
    // Fills the model at once, as changed may not come until the journal next changes.
    setRows(trips.value());
}

QString TripListModel::rowKey(const TripWithCatches &entry) const
{
    // Two times on the same day normalize to the same moment and so give the same key; a trip
    // moved to another day gets a new one.
    return QString::number(normalizeDate(entry.trip.date).microsecondsSinceEpoch());
}

QVariant TripListModel::rowValue(const TripWithCatches &entry, int role) const
{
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
        // The first image of the first catch that has one: for catches with no images, then a and
        // b, then c, this gives a. Without images the role is an empty text, not undefined.
        for (const Catch &c : entry.catches) {
            if (!c.imagePaths.isEmpty())
                return c.imagePaths.first();
        }
        return QString();
    case IsStoredRole: return !t.id.isEmpty();
    default: return {};
    }
}
