/*
 * Presents one venue's points of interest as rows, narrowed by the registry's tag filter. A change
 * of the venue's list or of the filter filters the full list again, and setRows() works out which
 * rows differ.
 */
#include "providers/poi_list_model.h"

#include "providers/journal_derivations.h"
#include "providers/poi_registry.h"

PoiListModel::PoiListModel(PoiRegistry &registry, const QString &venueName, QObject *parent)
    : RecordListModelOf({{IdRole, "poiId"}, {TypeRole, "type"}, {LabelRole, "label"}, {TagsRole, "tags"},
                         {LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}},
                        parent),
      m_registry(registry), m_pois(registry.venuePoiProvider(venueName))
{
    connect(m_pois, &PoiNotifier::changed, this, &PoiListModel::recompute);
    connect(&registry, &PoiRegistry::poiTagFilterChanged, this, &PoiListModel::recompute);
    // Fills the rows from what the holder has now; a load still running arrives later through
    // `changed`.
    recompute();
}

void PoiListModel::recompute()
{
    // `m_pois` becomes null if the holder is destroyed, and the model then shows no rows.
    setRows(m_pois ? filteredVenuePoiProvider(m_pois->pois(), m_registry.poiTagFilter()) : QList<Poi>());
}

QVariant PoiListModel::rowValue(const Poi &p, int role) const
{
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
