#pragma once
// The library's catches.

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

    QCoro::Task<void> load() override { return loadCatches(); }
    QCoro::Task<void> loadCatches();
    // Gives the catch as stored (with its id), or nothing when it was skipped as a duplicate.
    QCoro::Task<std::optional<Catch>> addCatch(Catch c);
    QCoro::Task<void> updateCatch(Catch c);
    QCoro::Task<void> removeCatch(QString id);

private:
    void publish(QList<Catch> next);
    QList<Catch> m_catches;
};
