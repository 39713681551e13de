#pragma once
// The secure key/value store that keeps the account's tokens: the OS keychain through QtKeychain in
// the app, an in-memory store in tests. Every operation is asynchronous because keychain back-ends
// are.

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // True when the key is gone afterwards (also when it was never there); false when the store
    // could not delete it, so the value may still be read at the next start.
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

// Keeps values in a hash for the life of the object. Counts operations so tests can see what a
// caller asked for.
class InMemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Synchronous access for test fixtures.
    std::optional<QString> value(const QString &key) const;
    void set(const QString &key, const QString &value) { m_values.insert(key, value); }
    bool contains(const QString &key) const { return m_values.contains(key); }
    const QHash<QString, QString> &values() const { return m_values; }

    int readCount = 0;
    int writeCount = 0;
    int removeCount = 0;
    // While set, removals fail and keep the value, as a keychain that refuses a deletion does.
    bool failRemovals = false;

private:
    QHash<QString, QString> m_values;
};

// The OS keychain. The first operation probes the keychain once with a short limit: a session
// without a keychain back-end (no D-Bus, no secret service) either fails at once or blocks until
// the D-Bus time-out. When the probe fails, values are kept in memory for the rest of the session
// and a warning is logged; they are never written to a file.
class KeychainSecureStore : public SecureStore {
public:
    using Duration = std::chrono::milliseconds;
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("Lunkerlog"),
                                 Duration probeLimit = std::chrono::seconds(3),
                                 Duration operationLimit = std::chrono::seconds(10));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // True once the probe has failed (or a later operation did) and values live in memory only.
    bool usingMemoryFallback() const { return m_state == State::MemoryOnly; }

private:
    enum class State { Unprobed, Probing, Keychain, MemoryOnly };
    QCoro::Task<bool> keychainAvailable();
    void fallBackToMemory(const QString &reason);

    QString m_service;
    Duration m_probeLimit;
    Duration m_operationLimit;
    State m_state = State::Unprobed;
    // Values that could not reach the keychain this session (all of them once it is unavailable).
    QHash<QString, QString> m_memory;
};
