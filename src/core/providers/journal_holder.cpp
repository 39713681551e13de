#include "providers/journal_holder.h"

#include "providers/settings_notifier.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QPointer>
#include <QTimer>

JournalHolder::JournalHolder(DatabaseService &db, QString tag, QObject *parent)
    : QObject(parent), m_db(db), m_tag(std::move(tag))
{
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
        if (reload)
            startLoad();
    });
}

namespace {
// The load as a task of its own: what it needs comes in as parameters, since a task outlives
// any lambda that starts it.
QCoro::Task<void> loadAndLog(QPointer<JournalHolder> holder, QString tag)
{
    if (!holder)
        co_return;
    try {
        QCoro::Task<void> loading = holder->load();
        co_await loading;
    } catch (const std::exception &e) {
        Log::error(tag, QStringLiteral("Load failed"), e);
    }
}
} // namespace

void JournalHolder::startLoad()
{
    startDetached(this, loadAndLog(QPointer<JournalHolder>(this), m_tag));
}
