/*
 * Keeps one venue's points of interest in step with the database. Construction starts a detached
 * load; adding and removing await the database before they replace the list and signal, so a write
 * that throws changes nothing here.
 */
#include "providers/poi_notifier.h"

#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QPointer>

namespace {
// Catches the failure itself, since no caller awaits this detached load.
QCoro::Task<void> loadOnce(QPointer<PoiNotifier> holder)
{
    try {
        QCoro::Task<void> loading = holder->loadPois();
        co_await loading;
    } catch (const std::exception &e) {
        Log::error(QStringLiteral("PoiProvider"), QStringLiteral("Load failed"), e);
    }
}
} // namespace

PoiNotifier::PoiNotifier(DatabaseService &db, QString venueName, QObject *parent)
    : QObject(parent), m_db(db), m_venueName(std::move(venueName))
{
    startDetached(this, loadOnce(QPointer<PoiNotifier>(this)));
}

QCoro::Task<void> PoiNotifier::loadPois()
{
    // The holder may be destroyed while the read is suspended, so this must be checked before any
    // member is touched.
    QPointer<PoiNotifier> self(this);
    QCoro::Task<QList<Poi>> reading = m_db.getPoisForVenue(m_venueName);
    QList<Poi> pois = co_await reading;
    if (!self)
        co_return;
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
    // as_const keeps the loop from detaching, and so copying, a list that is shared with readers.
    for (const Poi &p : std::as_const(m_pois)) {
        if (p.id != id)
            next.append(p);
    }
    m_pois = std::move(next);
    Q_EMIT changed();
}
