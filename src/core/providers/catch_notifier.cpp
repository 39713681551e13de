#include "providers/catch_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

#include <QSet>

CatchNotifier::CatchNotifier(DatabaseService &db, QObject *parent) : JournalHolder(db, kTag, parent) {}

void CatchNotifier::publish(QList<Catch> next)
{
    m_catches = std::move(next);
    Q_EMIT changed();
}

QCoro::Task<void> CatchNotifier::loadCatches()
{
    QCoro::Task<QList<Catch>> reading = m_db.getAllCatches();
    QList<Catch> catches = co_await reading;
    Log::info(kTag, QStringLiteral("Loaded %1 catches").arg(catches.size()));
    publish(std::move(catches));
}

QCoro::Task<std::optional<Catch>> CatchNotifier::addCatch(Catch c)
{
    if (!c.imagePaths.isEmpty()) {
        const QSet<QString> paths(c.imagePaths.cbegin(), c.imagePaths.cend());
        for (const Catch &existing : std::as_const(m_catches)) {
            for (const QString &path : existing.imagePaths) {
                if (paths.contains(path)) {
                    Log::warn(kTag, QStringLiteral("Duplicate catch skipped: ") + c.imagePaths.first());
                    co_return std::nullopt;
                }
            }
        }
    }
    QCoro::Task<void> saving = m_db.saveCatch(c);
    co_await saving;
    QList<Catch> next = m_catches;
    next.append(c);
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Added catch: ") + c.title + QStringLiteral(" (id=") + c.id + QLatin1Char(')'));
    co_return c;
}

QCoro::Task<void> CatchNotifier::updateCatch(Catch c)
{
    QCoro::Task<void> saving = m_db.saveCatch(c);
    co_await saving;
    QList<Catch> next = m_catches;
    for (Catch &existing : next) {
        if (existing.id == c.id)
            existing = c;
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Updated catch: ") + c.id);
}

QCoro::Task<void> CatchNotifier::removeCatch(QString id)
{
    QCoro::Task<void> deleting = m_db.deleteCatch(id);
    co_await deleting;
    QList<Catch> next;
    for (const Catch &c : std::as_const(m_catches)) {
        if (c.id != id)
            next.append(c);
    }
    publish(std::move(next));
    Log::info(kTag, QStringLiteral("Removed catch: ") + id);
}
