#pragma once
// The library's catches.

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "models/catch.h"
#include "providers/journal_holder.h"

class CatchNotifier : public JournalHolder {
    Q_OBJECT
public:
    inline static const QString kTag = QStringLiteral("CatchProvider");
    explicit CatchNotifier(DatabaseService &db, QObject *parent = nullptr);

    const QList<Catch> &catches() const { return m_catches; }
    // The catch of `id` in the list, or null; the index behind it is made once per change, so many
    // views looking up their catch after a change share one pass over the list.
    const Catch *findCatch(const QString &id) const;

    QCoro::Task<void> load() override { return loadCatches(); }
    QCoro::Task<void> loadCatches();
    // Gives the catch as stored (with its id), or nothing when it was skipped as a duplicate.
    QCoro::Task<std::optional<Catch>> addCatch(Catch c);
    QCoro::Task<void> updateCatch(Catch c);
    QCoro::Task<void> removeCatch(QString id);

private:
    void publish(QList<Catch> next);
    void indexPaths(const Catch &c, int delta);
    QList<Catch> m_catches;
    // How many catches of the list hold each photo path (the duplicate check).
    QHash<QString, int> m_pathCount;
    mutable QHash<QString, qsizetype> m_byId;
    mutable bool m_byIdValid = false;
};
