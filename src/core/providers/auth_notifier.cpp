/*
 * Runs each account action on the service first and then copies the outcome here, the warning
 * before the record. The constructor starts the first load detached, so the record stays empty
 * until that ends. The coroutines that publish hold a QPointer to this object, since it may be
 * destroyed during the wait, and touch its members afterwards only while the pointer is set.
 */
#include "providers/auth_notifier.h"
#include "utils/coro.h"

#include "utils/log.h"

// ---- AuthNotifier ----

AuthNotifier::AuthNotifier(AuthService &service, QObject *parent) : QObject(parent), m_service(service)
{
    startDetached(this, initialise());
}

QCoro::Task<void> AuthNotifier::initialise()
{
    QPointer<AuthNotifier> self(this);
    try {
        co_await m_service.init();
    } catch (const std::exception &e) {
        if (self)
            Log::error(QStringLiteral("AuthService"), QStringLiteral("Initialisation failed"), e);
    }
    // Also reached after a failed init(), so the record the service holds by then is still
    // published.
    if (self) {
        takeWarning();
        publish(m_service.authState());
    }
}

void AuthNotifier::takeWarning()
{
    const QString next = m_service.warning();
    if (next == m_warning)
        return;
    m_warning = next;
    Q_EMIT warningChanged();
}

void AuthNotifier::clearWarning()
{
    m_service.clearWarning();
    takeWarning();
}

void AuthNotifier::publish(AuthState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

QCoro::Task<void> AuthNotifier::login(QString email, QString password)
{
    QPointer<AuthNotifier> self(this);
    const AuthState next = co_await m_service.loginWithEmailPassword(email, password);
    if (self) {
        takeWarning();
        publish(next);
    }
}

QCoro::Task<void> AuthNotifier::registerAccount(QString email, QString password, QString displayName)
{
    QPointer<AuthNotifier> self(this);
    const AuthState next = co_await m_service.registerWithEmailPassword(email, password, displayName);
    if (self) {
        takeWarning();
        publish(next);
    }
}

QCoro::Task<void> AuthNotifier::signInWithGoogle()
{
    QPointer<AuthNotifier> self(this);
    const AuthState next = co_await m_service.signInWithGoogle();
    if (self) {
        takeWarning();
        publish(next);
    }
}

QCoro::Task<void> AuthNotifier::signOut()
{
    QPointer<AuthNotifier> self(this);
    co_await m_service.signOut();
    if (self) {
        takeWarning();
        // Reached only when the service's signOut() did not throw; otherwise the old record stays.
        publish(AuthState{});
    }
}

void AuthNotifier::requestSignOut()
{
    // The pointer is a parameter, not a capture: a lambda's captures live in the closure, which is
    // gone once this function returns, while parameters are copied into the coroutine frame.
    auto run = [](QPointer<AuthNotifier> self) -> QCoro::Task<void> {
        try {
            co_await self->signOut();
        } catch (const std::exception &e) {
            Log::warn(QStringLiteral("AuthService"), QStringLiteral("Sign-out failed"), e);
        }
    };
    startDetached(this, run(QPointer<AuthNotifier>(this)));
}
