/*
 * Feeds views from the notifier's catches: the constructor takes the current list, each changed()
 * signal replaces the rows with the whole new list, and rowValue() answers one role of one catch.
 */
#include "providers/catch_list_model.h"

#include "providers/catch_notifier.h"

CatchListModel::CatchListModel(CatchNotifier &catches, QObject *parent)
    : RecordListModelOf({{IdRole, "catchId"}, {TitleRole, "title"}, {SpeciesRole, "species"}, {DateRole, "date"},
                         {ImagePathRole, "imagePath"}, {PhotoCountRole, "photoCount"}, {LatitudeRole, "latitude"},
                         {LongitudeRole, "longitude"}, {WeightGramsRole, "weightGrams"}, {LengthMmRole, "lengthMm"}},
                        parent)
{
    CatchNotifier *source = &catches;
    connect(source, &CatchNotifier::changed, this, [this, source] { setRows(source->catches()); });
    // The catches may already be loaded, in which case no changed() would come to fill the rows.
    setRows(catches.catches());
}

QVariant CatchListModel::rowValue(const Catch &c, int role) const
{
    switch (role) {
    case IdRole: return c.id;
    case Qt::DisplayRole:
    case TitleRole: return c.title;
    case SpeciesRole: return optionalValue(c.species);
    case DateRole: return c.date.toQDateTime();
    case ImagePathRole: return c.imagePath();
    case PhotoCountRole: return c.photoCount();
    case LatitudeRole: return c.latitude;
    case LongitudeRole: return c.longitude;
    case WeightGramsRole: return optionalValue(c.weightGrams);
    case LengthMmRole: return optionalValue(c.lengthMm);
    // A role outside the list gives an invalid QVariant.
    default: return {};
    }
}
