/*
 * Keeps the catches in memory in step with the database: a change is awaited there first and
 * reaches the list only if that did not throw, then announce() is called. Two indexes go with the
 * list: the photo path counts, adjusted with each change, and the map from id to position, which
 * is only marked invalid and is rebuilt at the next lookup.
 */
#include "providers/catch_notifier.h"

#include "services/database_service.h"
#include "utils/log.h"

#include <QSet>

CatchNotifier::CatchNotifier(DatabaseService &db, QObject *parent) : JournalHolder(db, kTag, parent) {}

void CatchNotifier::publish(QList<Catch> next)
{
    m_catches = std::move(next);
    m_pathCount.clear();
    for (const Catch &c : std::as_const(m_catches))
        indexPaths(c, 1);
    m_byIdValid = false;
    announce();
}

// The result points into the list, so it must not be kept across a change of the catches.
const Catch *CatchNotifier::findCatch(const QString &id) const
{
    if (!m_byIdValid) {
        m_byId.clear();
        m_byId.reserve(m_catches.size());
        for (qsizetype i = m_catches.size() - 1; i >= 0; --i)
            m_byId.insert(m_catches.at(i).id, i); // the first of a repeated id wins
        m_byIdValid = true;
    }
    const auto it = m_byId.constFind(id);
    return it == m_byId.cend() ? nullptr : &m_catches.at(*it);
}

void CatchNotifier::indexPaths(const Catch &c, int delta)
{
    for (const QString &path : c.imagePaths) {
        int &count = m_pathCount[path];
        count += delta;
        // The key must go at zero because addCatch() tests only whether it exists. A path held by
        // two catches counts 2, then 1, then disappears.
        if (count <= 0)
            m_pathCount.remove(path);
    }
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
    // One known path is enough to skip the whole catch before it is saved; a catch without photos
    // passes.
    for (const QString &path : std::as_const(c.imagePaths)) {
        if (m_pathCount.contains(path)) {
            Log::warn(kTag, QStringLiteral("Duplicate catch skipped: ") + c.imagePaths.first());
            co_return std::nullopt;
        }
    }
    QCoro::Task<void> saving = m_db.saveCatch(c);
    co_await saving;
    // The list is the holder's own: a watcher's copy is left as it was (implicit sharing).
    m_catches.append(c);
    indexPaths(c, 1);
    m_byIdValid = false;
    announce();
    Log::info(kTag, QStringLiteral("Added catch: ") + c.title + QStringLiteral(" (id=") + c.id + QLatin1Char(')'));
    co_return c;
}

QCoro::Task<void> CatchNotifier::updateCatch(Catch c)
{
    QCoro::Task<void> saving = m_db.saveCatch(c);
    co_await saving;
    for (qsizetype i = 0; i < m_catches.size(); ++i) {
        if (m_catches.at(i).id == c.id) {
            // The old paths are taken out first: a photo dropped by the edit would otherwise keep
            // blocking a later addCatch().
            indexPaths(m_catches.at(i), -1);
            m_catches[i] = c;
            indexPaths(c, 1);
        }
    }
    m_byIdValid = false;
    announce();
    Log::info(kTag, QStringLiteral("Updated catch: ") + c.id);
}

QCoro::Task<void> CatchNotifier::removeCatch(QString id)
{
    QCoro::Task<void> deleting = m_db.deleteCatch(id);
    co_await deleting;
    m_catches.removeIf([&](const Catch &c) {
        if (c.id != id)
            return false;
        indexPaths(c, -1);
        return true;
    });
    m_byIdValid = false;
    announce();
    Log::info(kTag, QStringLiteral("Removed catch: ") + id);
}
