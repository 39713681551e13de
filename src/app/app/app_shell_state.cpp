#include "app_shell_state.h"

#include <QCoro/QCoroSignal>

#include <algorithm>

#include "providers/sync_notifier.h"
#include "utils/log.h"

namespace {
const QString kTag = QStringLiteral("AppShell");

void deliverLater(ShellAnswerRelay *relay, bool answer)
{
    // Queued: the import resumes on its own turn of the event loop, never inside the QML handler
    // (or the destructor) that answered.
    QMetaObject::invokeMethod(
        relay, [relay, answer] { relay->deliver(answer); }, Qt::QueuedConnection);
}
} // namespace

QString syncProgressText(const SyncState &state)
{
    return QStringLiteral("%1 of %2 images").arg(state.processed).arg(state.total);
}

AppShellState::AppShellState(SyncNotifier &sync, FirstRunCheck firstRunCheck, QObject *parent)
    : QObject(parent), m_sync(sync), m_firstRunCheck(std::move(firstRunCheck)), m_wasSyncing(sync.isSyncing())
{
    connect(&m_sync, &SyncNotifier::stateChanged, this, &AppShellState::syncStateChanged);
}

AppShellState::~AppShellState()
{
    if (m_relay)
        deliverLater(m_relay, false); // the dialog went away with the shell: "no"
}

bool AppShellState::syncing() const
{
    return m_sync.isSyncing();
}

bool AppShellState::syncIndeterminate() const
{
    return m_sync.state().total < 1;
}

QString AppShellState::syncProgressTextValue() const
{
    return syncProgressText(m_sync.state());
}

double AppShellState::syncFraction() const
{
    const SyncState &state = m_sync.state();
    if (state.total < 1)
        return 0.0;
    return std::clamp(double(state.processed) / double(state.total), 0.0, 1.0);
}

void AppShellState::syncStateChanged()
{
    const bool nowSyncing = m_sync.isSyncing();
    const bool ended = m_wasSyncing && !nowSyncing;
    m_wasSyncing = nowSyncing;
    Q_EMIT syncChanged();
    if (ended) {
        const QString stopped = m_sync.stoppedMessage();
        if (!stopped.isEmpty())
            Q_EMIT messageRequested(stopped, -1);
    }
}

void AppShellState::frameDrawn()
{
    if (m_firstRunChecked)
        return;
    m_firstRunChecked = true;
    Q_EMIT firstRunCheckedChanged();
    if (!m_firstRunCheck)
        return;
    auto run = [](QPointer<AppShellState> self, FirstRunCheck check) -> QCoro::Task<void> {
        try {
            QCoro::Task<std::optional<QString>> checking = check();
            const std::optional<QString> country = co_await checking;
            // A shell that is gone shows nothing.
            if (country && self)
                Q_EMIT self->firstRunPromptWanted(*country);
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("First-run catalogue prompt check failed"), e);
        }
    };
    QCoro::connect(run(QPointer<AppShellState>(this), m_firstRunCheck), this, [] {});
}

void AppShellState::answerNoGpsDialog(bool pickLocation)
{
    if (!m_relay)
        return;
    ShellAnswerRelay *relay = m_relay;
    m_relay.clear();
    Q_EMIT askingNoGpsChanged();
    deliverLater(relay, pickLocation);
}

QCoro::Task<bool> AppShellState::askPlaceUnplaced(int count)
{
    ShellAnswerRelay relay;
    if (m_relay)
        deliverLater(m_relay, false); // one question at a time: an earlier one counts as dismissed
    m_relay = &relay;
    Q_EMIT askingNoGpsChanged();
    Q_EMIT noGpsDialogRequested(catchimport::noGpsDialogTitle(), catchimport::noGpsDialogText(count));
    // `this` may be gone once this resumes; the relay is not.
    const bool answer = co_await qCoro(&relay, &ShellAnswerRelay::answered);
    co_return answer;
}

void AppShellState::showMessage(const QString &text, std::optional<int> durationMs)
{
    Q_EMIT messageRequested(text, durationMs.value_or(-1));
}

void ShellImportScreen::showMessage(const QString &text, std::optional<int> durationMs)
{
    if (m_shell)
        m_shell->showMessage(text, durationMs);
}

QCoro::Task<bool> ShellImportScreen::askPlaceUnplaced(int count)
{
    QPointer<AppShellState> shell = m_shell;
    if (!shell)
        co_return false;
    QCoro::Task<bool> asking = shell->askPlaceUnplaced(count);
    co_return co_await asking;
}

QCoro::Task<std::optional<GeoPosition>> ShellImportScreen::pickLocation()
{
    // The location picker screen does not exist yet: until it does, choosing "Pick Location"
    // behaves as a picker closed without a position, so the photos are saved as pending.
    co_return std::nullopt;
}
