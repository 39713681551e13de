/*
 * Runs a holder's library load and decides when its watchers hear of a change. followSettings
 * starts a load for the root already set and for later ones; loadAndLog awaits the subclass's
 * load() and then marks the holder as loaded. announce() emits changed() at once, or during a
 * batch leaves a flag that the commit callback from the constructor turns into one signal.
 */
#include "providers/journal_holder.h"

#include "providers/settings_notifier.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QTimer>

JournalHolder::JournalHolder(DatabaseService &db, QString tag, QObject *parent)
    : QObject(parent), m_db(db), m_tag(std::move(tag))
{
    m_db.onBatchCommitted(this, [this] {
        if (!m_announcePending)
            return;
        m_announcePending = false;
        Q_EMIT changed();
    });
}

void JournalHolder::announce()
{
    if (m_db.isBatching()) {
        m_announcePending = true;
        return;
    }
    // This signal also covers a change still waiting for a commit, so the flag is cleared to avoid
    // a second one.
    m_announcePending = false;
    Q_EMIT changed();
}

void JournalHolder::followSettings(SettingsNotifier *settings)
{
    if (!settings)
        return;
    m_lastRoot = settings->state().libraryRootPath;
    if (m_lastRoot) {
        QTimer::singleShot(0, this, [this] { startLoad(); });
    }
    connect(settings, &SettingsNotifier::stateChanged, this, [this, settings] {
        const std::optional<QString> root = settings->state().libraryRootPath;
        const bool reload = root && root != m_lastRoot;
        m_lastRoot = root;
        if (reload) {
            setLoaded(false);
            startLoad();
        }
    });
}

void JournalHolder::setLoaded(bool loaded)
{
    if (m_loaded == loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged();
}

// The tag comes by value so that a failure can still be logged once the holder is gone.
QCoro::Task<void> JournalHolder::loadAndLog(QPointer<JournalHolder> holder, QString tag)
{
    if (!holder)
        co_return;
    try {
        QCoro::Task<void> loading = holder->load();
        co_await loading;
    } catch (const std::exception &e) {
        Log::error(tag, QStringLiteral("Load failed"), e);
    }
    // A failed load leaves empty lists: the views then say so rather than wait for ever.
    if (holder)
        holder->setLoaded(true);
}

void JournalHolder::startLoad()
{
    startDetached(this, loadAndLog(QPointer<JournalHolder>(this), m_tag));
}
