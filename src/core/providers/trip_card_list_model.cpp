/*
 * Gives QML views the trip cards by role name. The texts come ready-made from the card; the day
 * and the number of catches are worked out from the card's trip entry on each read.
 */
#include "providers/trip_card_list_model.h"

TripCardListModel::TripCardListModel(QObject *parent)
    : RecordListModelOf({{KeyRole, "key"}, {DayRole, "day"}, {DateTextRole, "dateText"}, {DayTextRole, "dayText"},
                         {SubtitleRole, "subtitle"}, {WeatherLineRole, "weatherLine"}, {PhotoPathRole, "photoPath"},
                         {VenueNameRole, "venueName"}, {CatchCountRole, "catchCount"},
                         {CatchCountTextRole, "catchCountText"}, {SpeciesTagsRole, "speciesTags"}},
                        parent)
{
}

QList<DateTime> TripCardListModel::days() const
{
    QList<DateTime> result;
    result.reserve(rows().size());
    // One day per card with nothing skipped or merged, so index i here is row i of the model.
    for (const TripCard &card : rows())
        result.append(normalizeDate(card.entry.trip.date));
    return result;
}

QVariant TripCardListModel::rowValue(const TripCard &card, int role) const
{
    switch (role) {
    case KeyRole: return card.key;
    case Qt::DisplayRole:
    // Normalized as in days(), so a view can match a row's day with an entry of that list.
    case DayRole: return normalizeDate(card.entry.trip.date).toQDateTime();
    case DateTextRole: return card.dateText;
    case DayTextRole: return card.dayText;
    case SubtitleRole: return card.subtitle;
    case WeatherLineRole: return card.weatherLine;
    case PhotoPathRole: return card.photoPath;
    case VenueNameRole: return card.venueName;
    // The list's size is wider than int; the cast gives QML a plain int.
    case CatchCountRole: return int(card.entry.catches.size());
    case CatchCountTextRole: return card.catchCountText;
    case SpeciesTagsRole: return card.speciesTags;
    default: return {};
    }
}
