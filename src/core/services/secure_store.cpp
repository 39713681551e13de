/*
 * Keeps string values under string keys, either in a plain hash or in the OS keychain through
 * QtKeychain. The keychain variant first settles, with one probe read, whether a keychain is
 * usable, and then runs each operation as a QtKeychain job under a time limit. A value that cannot
 * reach the keychain goes into a memory map, which reads consult first, so the newest value wins
 * within the session. Keychain failures are logged and reported as an empty result or false rather
 * than thrown.
 */
#include "services/secure_store.h"

#include "utils/log.h"

#include <QPointer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

#include <qt6keychain/keychain.h>

namespace {
const QString kTag = QStringLiteral("AuthService"); // the store holds the account's tokens
const QString kProbeKey = QStringLiteral("lunkerlog_keychain_probe");

// The defaults describe a job that ran out of time. The other fields mean something only when
// `finished` is true, so callers test that first.
struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Starts `job` and waits for it at most `limit`. A job that outlives the limit deletes itself
// whenever it finishes (auto-delete), so nothing here touches it afterwards.
template <typename JobT>
QCoro::Task<JobOutcome> runJob(JobT *job, std::chrono::milliseconds limit)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain file
    QPointer<JobT> guard(job);
    // The wait is set up before start(), so a job that finishes quickly cannot emit its signal
    // before anyone listens. The cast is needed because finished() belongs to the base class Job.
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished, limit);
    job->start();
    const auto result = co_await std::move(finished);
    JobOutcome outcome;
    // An empty result means the limit passed. The guard is null once the job has deleted itself,
    // and its fields must not be read then.
    if (!result || !guard)
        co_return outcome;
    outcome.finished = true;
    outcome.error = guard->error();
    outcome.errorString = guard->errorString();
    // Only read jobs have textData(), so the other job types must not compile this branch. After
    // an error `text` stays empty.
    if constexpr (std::is_same_v<JobT, QKeychain::ReadPasswordJob>) {
        if (outcome.error == QKeychain::NoError)
            outcome.text = guard->textData();
    }
    co_return outcome;
}
} // namespace

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    ++readCount;
    co_return value(key);
}

QCoro::Task<void> InMemorySecureStore::write(QString key, QString value)
{
    ++writeCount;
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<bool> InMemorySecureStore::remove(QString key)
{
    // Counted before the refusal below, so failed removals show up in the count too.
    ++removeCount;
    if (failRemovals)
        co_return false;
    m_values.remove(key);
    co_return true;
}

std::optional<QString> InMemorySecureStore::value(const QString &key) const
{
    // Looking up the iterator keeps a missing key (no value) apart from a stored empty string.
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

// The keychain is not contacted here; the probe waits for the first operation that needs it.
KeychainSecureStore::KeychainSecureStore(QString serviceName, Duration probeLimit, Duration operationLimit)
    : m_service(std::move(serviceName)), m_probeLimit(probeLimit), m_operationLimit(operationLimit)
{
}

// This verdict is final for the object: nothing moves the state out of MemoryOnly, so a keychain
// that appears later is not used.
void KeychainSecureStore::fallBackToMemory(const QString &reason)
{
    m_state = State::MemoryOnly;
    Log::warn(kTag, QStringLiteral("No keychain available; account tokens are kept in memory for this session "
                                   "and you will need to sign in again next time"),
              reason);
}

QCoro::Task<bool> KeychainSecureStore::keychainAvailable()
{
    // Operations started while the probe runs wait for its verdict.
    while (m_state == State::Probing)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (m_state == State::Keychain)
        co_return true;
    if (m_state == State::MemoryOnly)
        co_return false;

    // Set before the first suspension, so an operation that starts while this one waits sees
    // Probing and does not launch a second probe.
    m_state = State::Probing;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(kProbeKey);
    const JobOutcome outcome = co_await runJob(job, m_probeLimit);
    if (!outcome.finished) {
        fallBackToMemory(QStringLiteral("the keychain did not answer within %1 ms").arg(m_probeLimit.count()));
        co_return false;
    }
    // EntryNotFound counts as success, since only a working back-end can say that the key is
    // missing.
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound) {
        m_state = State::Keychain;
        co_return true;
    }
    fallBackToMemory(outcome.errorString);
    co_return false;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    // A value in memory is newer than the keychain's. If the keychain holds "A" and writing "B"
    // timed out, this returns "B" instead of the outdated "A".
    if (m_memory.contains(key))
        co_return m_memory.value(key);
    if (!co_await keychainAvailable())
        co_return std::nullopt;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_operationLimit);
    if (outcome.finished && outcome.error == QKeychain::NoError)
        co_return outcome.text;
    // A missing entry is a normal answer and is not logged; time-outs and other errors are. The
    // message names the key but not the value.
    if (!outcome.finished || outcome.error != QKeychain::EntryNotFound)
        Log::warn(kTag, QStringLiteral("Could not read ") + key + QStringLiteral(" from the keychain"),
                  outcome.finished ? outcome.errorString : QStringLiteral("time-out"));
    co_return std::nullopt;
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    if (!co_await keychainAvailable()) {
        m_memory.insert(key, value);
        co_return;
    }
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = co_await runJob(job, m_operationLimit);
    if (outcome.finished && outcome.error == QKeychain::NoError) {
        // A copy left by an earlier failed write would otherwise hide the new value, because
        // read() looks in memory first.
        m_memory.remove(key);
        co_return;
    }
    m_memory.insert(key, value);
    Log::warn(kTag, QStringLiteral("Could not write ") + key +
                        QStringLiteral(" to the keychain; keeping it in memory for this session"),
              outcome.finished ? outcome.errorString : QStringLiteral("time-out"));
}

QCoro::Task<bool> KeychainSecureStore::remove(QString key)
{
    // Done before any wait, so read() stops returning the memory copy even if the keychain later
    // refuses the deletion.
    m_memory.remove(key);
    // Without a keychain this session nothing could be read from it at start either.
    if (!co_await keychainAvailable())
        co_return true;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const JobOutcome outcome = co_await runJob(job, m_operationLimit);
    // An entry that was never there is as good as deleted, so both results report success.
    if (outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        co_return true;
    Log::warn(kTag, QStringLiteral("Could not remove ") + key + QStringLiteral(" from the keychain"),
              outcome.finished ? outcome.errorString : QStringLiteral("time-out"));
    co_return false;
}
