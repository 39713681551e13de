#pragma once
// Base of the library-wide journal holders (trips, catches, pending photos): they write through
// DatabaseService first and then publish a new list (implicitly shared, never changed in place)
// with `changed()`, and load again when the library changes.

#include <QObject>
#include <QPointer>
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

    // Whether the lists are those of the current library: false from the start, and from a change
    // of library root, until a load has finished (or failed). Until then an empty list says
    // nothing about the journal, so views show no "nothing here yet" for it.
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void changed();
    void loadedChanged();

protected:
    explicit JournalHolder(DatabaseService &db, QString tag, QObject *parent);
    // Tells the watchers that the list changed: at once, or, while the journal's writes are
    // batched (a folder sync), after the batch's next commit, so a long run of writes is published
    // once per commit and not once per record. The list itself is current at once.
    void announce();
    DatabaseService &m_db;
    QString m_tag;

private:
    // The load as a task of its own: what it needs comes in as parameters, since a task outlives
    // any lambda that starts it.
    static QCoro::Task<void> loadAndLog(QPointer<JournalHolder> holder, QString tag);
    void setLoaded(bool loaded);

    std::optional<QString> m_lastRoot;
    bool m_loaded = false;
    bool m_announcePending = false;
};
