#pragma once
// Base of the library-wide journal holders (trips, catches, pending photos): they write through
// DatabaseService first and then publish a new list (implicitly shared, never changed in place)
// with `changed()`, and load again when the library changes.

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class DatabaseService;
class SettingsNotifier;

class JournalHolder : public QObject {
    Q_OBJECT
public:
    // Follows `settings` (may be null): a change to another set library root starts a load; when
    // the root is set already, the load runs right after the current event-loop step.
    void followSettings(SettingsNotifier *settings);

    // Starts the load without waiting; failures are logged.
    void startLoad();
    virtual QCoro::Task<void> load() = 0;

Q_SIGNALS:
    void changed();

protected:
    explicit JournalHolder(DatabaseService &db, QString tag, QObject *parent);
    DatabaseService &m_db;
    QString m_tag;

private:
    std::optional<QString> m_lastRoot;
};
