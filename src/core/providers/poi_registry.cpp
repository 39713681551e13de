#include "providers/poi_registry.h"

PoiRegistry::PoiRegistry(DatabaseService &db, QObject *parent) : QObject(parent), m_db(db) {}

PoiNotifier *PoiRegistry::venuePoiProvider(const QString &venueName)
{
    QPointer<PoiNotifier> &holder = m_holders[venueName];
    if (!holder)
        holder = new PoiNotifier(m_db, venueName, this);
    return holder;
}

void PoiRegistry::setPoiTagFilter(QSet<QString> tags)
{
    if (tags == m_tagFilter)
        return;
    m_tagFilter = std::move(tags);
    Q_EMIT poiTagFilterChanged();
}
