#include "providers/catch_list_model.h"

#include "providers/catch_notifier.h"

CatchListModel::CatchListModel(CatchNotifier &catches, QObject *parent)
    : RecordListModel({{IdRole, "catchId"}, {TitleRole, "title"}, {SpeciesRole, "species"}, {DateRole, "date"},
                       {ImagePathRole, "imagePath"}, {PhotoCountRole, "photoCount"}, {LatitudeRole, "latitude"},
                       {LongitudeRole, "longitude"}, {WeightGramsRole, "weightGrams"}, {LengthMmRole, "lengthMm"}},
                      parent),
      m_catches(catches)
{
    connect(&catches, &CatchNotifier::changed, this, &CatchListModel::refresh);
    refresh();
}

int CatchListModel::sourceCount() const
{
    return int(m_catches.catches().size());
}

QVariant CatchListModel::value(int row, int role) const
{
    const Catch &c = m_catches.catches().at(row);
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
    default: return {};
    }
}
