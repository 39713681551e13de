/*
 * Presents the folder sync to the shell and starts the first-run check. The sync getters read the
 * notifier's current state on each call, and its stateChanged is passed on as syncChanged so that
 * bindings read them again. The check is a detached coroutine that frameDrawn starts at most once.
 */
#include "app_shell_state.h"
#include "utils/coro.h"

#include <algorithm>

#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("AppShell");
} // namespace

QString syncProgressText(const SyncState &state)
{
    return QStringLiteral("%1 of %2 images").arg(state.processed).arg(state.total);
}

AppShellState::AppShellState(QObject *parent) : QObject(parent) {}

void AppShellState::setSync(SyncNotifier *sync)
{
    if (sync == m_sync)
        return;
    // Without this a replaced notifier would go on raising syncChanged here.
    disconnect(m_syncConnection);
    m_sync = sync;
    if (m_sync)
        m_syncConnection = connect(m_sync, &SyncNotifier::stateChanged, this, &AppShellState::syncChanged);
    Q_EMIT syncInputChanged();
    Q_EMIT syncChanged();
}

bool AppShellState::syncing() const
{
    return m_sync && m_sync->isSyncing();
}

bool AppShellState::syncIndeterminate() const
{
    return !m_sync || m_sync->state().total < 1;
}

QString AppShellState::syncProgressTextValue() const
{
    return m_sync ? syncProgressText(m_sync->state()) : QString();
}

double AppShellState::syncFraction() const
{
    // Keeps a total of 0 out of the division below.
    if (!m_sync || m_sync->state().total < 1)
        return 0.0;
    const SyncState &state = m_sync->state();
    // 3 of 12 gives 0.25; a count that runs past the total, such as 13 of 12, stays at 1.0.
    return std::clamp(double(state.processed) / double(state.total), 0.0, 1.0);
}

void AppShellState::cancelSync()
{
    if (syncing())
        m_sync->cancel();
}

void AppShellState::frameDrawn()
{
    if (m_firstRunChecked)
        return;
    // Set before the check starts, so frames drawn while it waits return above. It is also set
    // when there is no prompt object, so one assigned after the first frame is not run.
    m_firstRunChecked = true;
    Q_EMIT firstRunCheckedChanged();
    if (!m_firstRun)
        return;
    // The pointers are parameters, not captures: parameters are copied into the coroutine and live
    // as long as it does, while captures would end with this lambda when frameDrawn returns.
    auto run = [](QPointer<AppShellState> self, QPointer<FirstRunCatalogPrompt> prompt) -> QCoro::Task<void> {
        try {
            QCoro::Task<std::optional<QString>> checking = prompt->check();
            const std::optional<QString> country = co_await checking;
            // A shell that is gone shows nothing.
            if (country && self) {
                self->m_promptCountry = *country;
                Q_EMIT self->firstRunPromptWanted(*country);
            }
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("First-run catalogue prompt check failed"), e);
        }
    };
    QCoro::Task<void> running = run(QPointer<AppShellState>(this), m_firstRun);
    startDetached(this, std::move(running));
}
