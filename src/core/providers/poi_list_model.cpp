#include "providers/poi_list_model.h"

#include "providers/journal_derivations.h"
#include "providers/poi_registry.h"

PoiListModel::PoiListModel(PoiRegistry &registry, const QString &venueName, QObject *parent)
    : RecordListModel({{IdRole, "poiId"}, {TypeRole, "type"}, {LabelRole, "label"}, {TagsRole, "tags"},
                       {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}},
                      parent),
      m_registry(registry), m_pois(registry.venuePoiProvider(venueName))
{
    connect(m_pois, &PoiNotifier::changed, this, &PoiListModel::recompute);
    connect(&registry, &PoiRegistry::poiTagFilterChanged, this, &PoiListModel::recompute);
    recompute();
}

void PoiListModel::recompute()
{
    m_filtered = m_pois ? filteredVenuePoiProvider(m_pois->pois(), m_registry.poiTagFilter()) : QList<Poi>();
    refresh();
}

QVariant PoiListModel::value(int row, int role) const
{
    const Poi &p = m_filtered.at(row);
    switch (role) {
    case IdRole: return p.id;
    case TypeRole: return p.type;
    case Qt::DisplayRole:
    case LabelRole: return optionalValue(p.label);
    case TagsRole: return p.tags;
    case LatitudeRole: return p.latitude;
    case LongitudeRole: return p.longitude;
    default: return {};
    }
}
