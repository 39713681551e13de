/*
 * Hands out one PoiNotifier per venue name and holds the tag filter they share. Notifiers are made
 * on first request as children of the registry, and the map holds guarded pointers, so a destroyed
 * one is replaced on the next request.
 */
#include "providers/poi_registry.h"

#include "utils/coro.h"
#include "utils/log.h"

PoiRegistry::PoiRegistry(DatabaseService &db, QObject *parent) : QObject(parent), m_db(db) {}

PoiNotifier *PoiRegistry::venuePoiProvider(const QString &venueName)
{
    QPointer<PoiNotifier> &holder = m_holders[venueName];
    if (!holder)
        holder = new PoiNotifier(m_db, venueName, this);
    return holder;
}

PoiNotifier *PoiRegistry::existingProvider(const QString &venueName) const
{
    // find() rather than operator[], so that asking adds no entry.
    const auto it = m_holders.find(venueName);
    return it == m_holders.end() ? nullptr : it->second.data();
}

void PoiRegistry::setPoiTagFilter(QSet<QString> tags)
{
    if (tags == m_tagFilter)
        return;
    m_tagFilter = std::move(tags);
    Q_EMIT poiTagFilterChanged();
}

void PoiRegistry::reloadAll()
{
    for (auto &[name, holder] : m_holders) {
        if (!holder)
            continue;
        // The pointer is a parameter, not a capture: parameters are kept in the coroutine's frame,
        // while captures would die with the lambda at the end of this iteration.
        auto run = [](QPointer<PoiNotifier> pins) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> loading = pins->loadPois();
                co_await loading;
            } catch (const std::exception &e) {
                Log::error(QStringLiteral("PoiProvider"), QStringLiteral("Load failed"), e);
            }
        };
        QCoro::Task<void> task = run(QPointer<PoiNotifier>(holder.data()));
        startDetached(holder.data(), std::move(task));
    }
}
