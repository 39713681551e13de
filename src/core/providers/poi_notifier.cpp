#include "providers/poi_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

#include <QPointer>

PoiNotifier::PoiNotifier(DatabaseService &db, QString venueName, QObject *parent)
    : QObject(parent), m_db(db), m_venueName(std::move(venueName))
{
    QPointer<PoiNotifier> self(this);
    auto run = [self]() -> QCoro::Task<void> {
        try {
            QCoro::Task<void> loading = self->loadPois();
            co_await loading;
        } catch (const std::exception &e) {
            Log::error(QStringLiteral("PoiProvider"), QStringLiteral("Load failed"), e);
        }
    };
    QCoro::Task<void> task = run();
    Q_UNUSED(task);
}

QCoro::Task<void> PoiNotifier::loadPois()
{
    QCoro::Task<QList<Poi>> reading = m_db.getPoisForVenue(m_venueName);
    QList<Poi> pois = co_await reading;
    m_pois = std::move(pois);
    Q_EMIT changed();
}

QCoro::Task<void> PoiNotifier::addPoi(Poi poi)
{
    QCoro::Task<void> saving = m_db.savePoi(poi);
    co_await saving;
    QList<Poi> next = m_pois;
    next.append(poi);
    m_pois = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> PoiNotifier::removePoi(QString id)
{
    QCoro::Task<void> deleting = m_db.deletePoi(id);
    co_await deleting;
    QList<Poi> next;
    for (const Poi &p : std::as_const(m_pois)) {
        if (p.id != id)
            next.append(p);
    }
    m_pois = std::move(next);
    Q_EMIT changed();
}
