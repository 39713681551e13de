/*
 * Turns venues into rows that QML views read field by field. The rows are kept by the base class;
 * a view asks for a role, and rowValue takes the value from the package in that row.
 */
#include "venues/providers/venue_list_model.h"

// Delegates use the names given here. A new role needs an entry in this table, or QML cannot name
// it, and a case in rowValue, or it reads as an invalid value.
VenueListModel::VenueListModel(QObject *parent)
    : RecordListModelOf({{IdRole, "venueId"}, {NameRole, "name"}, {TypeRole, "type"},
                         {TypeLabelRole, "typeLabel"}, {TypeIconRole, "typeIcon"}, {TypeColorRole, "typeColor"},
                         {IsAreaTypeRole, "isAreaType"}, {RegionRole, "region"}, {CountryRole, "country"},
                         {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"},
                         {DescriptionRole, "description"}, {FishSpeciesRole, "fishSpecies"},
                         {BoundaryPointsRole, "boundaryPoints"}, {HiddenRole, "hidden"},
                         {VisibilityRole, "visibility"}, {PublishedByRole, "publishedBy"},
                         {PublishedVersionRole, "publishedVersion"}, {IsDownloadedRole, "isDownloaded"},
                         {ImagePathsRole, "imagePaths"}, {RankingRole, "ranking"}, {PoiCountRole, "poiCount"}},
                        parent)
{
}

void VenueListModel::setVenues(const QList<Venue> &venues)
{
    QList<VenuePackage> items;
    items.reserve(venues.size());
    // Plain venues are wrapped as packages without pois, so their poiCount is 0.
    for (const auto &v : venues)
        items.append({v, {}});
    setRows(std::move(items));
}

QVariant VenueListModel::rowValue(const VenuePackage &item, int role) const
{
    const Venue &v = item.venue;
    switch (role) {
    // Views that ask for no role of their own show the name.
    case Qt::DisplayRole:
    case NameRole:
        return v.name;
    case IdRole:
        return v.id;
    case TypeRole:
        return venueTypeName(v.type);
    case TypeLabelRole:
        return venueTypeLabel(v.type);
    case TypeIconRole:
        return venueTypeIcon(v.type);
    case TypeColorRole:
        return venueTypeColorHex(v.type);
    case IsAreaTypeRole:
        return v.isAreaType();
    case RegionRole:
        return v.region;
    case CountryRole:
        return v.country;
    case LatitudeRole:
        return v.latitude;
    case LongitudeRole:
        return v.longitude;
    case DescriptionRole:
        return v.description;
    case FishSpeciesRole:
        return v.fishSpecies;
    case BoundaryPointsRole: {
        if (!v.boundaryPoints)
            return {};
        QVariantList points;
        // Each point is wrapped in a QVariant because appending a bare list would join its
        // elements: the points 1 2 and 3 4 would become 1 2 3 4 instead of two pairs.
        for (const auto &p : *v.boundaryPoints)
            points.append(QVariant(QVariantList{p[0], p[1]}));
        return points;
    }
    case HiddenRole:
        return v.hidden;
    case VisibilityRole:
        return venueVisibilityName(v.visibility);
    case PublishedByRole:
        // An unset value becomes an invalid QVariant, so QML can tell it from an empty text.
        return v.publishedBy ? QVariant(*v.publishedBy) : QVariant();
    case PublishedVersionRole:
        return v.publishedVersion ? QVariant(*v.publishedVersion) : QVariant();
    case IsDownloadedRole:
        return v.isDownloaded;
    case ImagePathsRole:
        return v.imagePaths;
    case RankingRole:
        return v.ranking;
    case PoiCountRole:
        // The size type of a list is wider than int; QML gets a plain number.
        return int(item.pois.size());
    default:
        return {};
    }
}
