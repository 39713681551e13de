/*
 * Holds what the sign-in screen shows and runs its four kinds of request. Each submit coroutine
 * passes a guard, calls beginRequest, awaits the account holder or its service, turns a failure
 * into banner text and calls endRequest. m_loading lets one request run at a time, and m_mode
 * decides which fields validate looks at. The screen may be destroyed during an await, so members
 * are touched afterwards only behind a QPointer check.
 */
#include "auth_screen_state.h"
#include "utils/coro.h"

#include "utils/log.h"

namespace {
const QString kScreenTag = QStringLiteral("AuthScreen");
} // namespace


AuthScreenState::AuthScreenState(QObject *parent) : QObject(parent) {}

AuthScreenState::AuthScreenState(AuthNotifier &notifier, QObject *parent) : QObject(parent), m_notifier(&notifier) {}

void AuthScreenState::setAuth(AuthNotifier *auth)
{
    if (auth == m_notifier)
        return;
    m_notifier = auth;
    Q_EMIT authChanged();
}

QString AuthScreenState::validateEmail(const QString &email)
{
    // Spaces alone count as empty. Beyond that only an @ is asked for: "ann" fails and "ann@"
    // passes.
    if (email.trimmed().isEmpty())
        return QStringLiteral("Required");
    if (!email.contains(QLatin1Char('@')))
        return QStringLiteral("Enter a valid email");
    return {};
}

QString AuthScreenState::validatePassword(const QString &password, bool registering)
{
    if (password.isEmpty())
        return QStringLiteral("Required");
    // The length rule holds for new accounts only: seven characters fail when registering but pass
    // at login. Spaces count, since the password is not trimmed.
    if (registering && password.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    return {};
}

QString AuthScreenState::validateConfirmPassword(const QString &confirm, const QString &password)
{
    return confirm != password ? QStringLiteral("Passwords do not match") : QString();
}

QString AuthScreenState::validateDisplayName(const QString &displayName)
{
    return displayName.trimmed().isEmpty() ? QStringLiteral("Required") : QString();
}

// These names are the values of the QML property mode, and setMode looks them up here too, so a
// changed name must also be changed in the QML that uses it. Note that registerAccount is called
// "register".
QString AuthScreenState::modeName(Mode mode)
{
    switch (mode) {
    case Mode::login:
        return QStringLiteral("login");
    case Mode::registerAccount:
        return QStringLiteral("register");
    case Mode::forgotPassword:
        return QStringLiteral("forgotPassword");
    case Mode::google:
        break;
    }
    return QStringLiteral("google");
}

// Finds the mode by comparing with modeName, which keeps both directions in step. An unknown name
// changes nothing; the name of the current mode still clears the messages through switchTo.
void AuthScreenState::setMode(const QString &name)
{
    for (Mode m : {Mode::google, Mode::login, Mode::registerAccount, Mode::forgotPassword}) {
        if (modeName(m) == name) {
            switchTo(m);
            return;
        }
    }
}

void AuthScreenState::switchTo(Mode mode)
{
    // Both flags must be taken before the texts are cleared, as they decide afterwards whether the
    // signals are needed. What the user typed is kept, so an e-mail entered for login is still
    // there on the register panel.
    const bool messages = !m_error.isEmpty() || !m_confirmation.isEmpty();
    m_error.clear();
    m_confirmation.clear();
    const bool hadValidation = !(m_emailError + m_passwordError + m_confirmError + m_displayNameError).isEmpty();
    m_emailError.clear();
    m_passwordError.clear();
    m_confirmError.clear();
    m_displayNameError.clear();
    if (hadValidation)
        Q_EMIT validationChanged();
    if (messages)
        Q_EMIT messagesChanged();
    if (mode != m_mode) {
        m_mode = mode;
        Q_EMIT modeChanged();
    }
}

// Builds the four text setters. The early return on an equal value stops a field bound both ways
// from setting itself again without end, and all four share fieldsChanged.
#define LL_SETTER(name, member)                                                                                        \
    void AuthScreenState::name(const QString &v)                                                                       \
    {                                                                                                                  \
        if (member == v)                                                                                               \
            return;                                                                                                    \
        member = v;                                                                                                    \
        Q_EMIT fieldsChanged();                                                                                        \
    }
LL_SETTER(setEmail, m_email)
LL_SETTER(setPassword, m_password)
LL_SETTER(setConfirmPassword, m_confirm)
LL_SETTER(setDisplayName, m_displayName)
#undef LL_SETTER

void AuthScreenState::setPasswordHidden(bool hidden)
{
    if (hidden == m_passwordHidden)
        return;
    m_passwordHidden = hidden;
    Q_EMIT fieldsChanged();
}

bool AuthScreenState::validate()
{
    // All four are cleared because a mode sets only its own: an error left from another panel
    // would make the result below false with nothing on screen to correct.
    m_emailError.clear();
    m_passwordError.clear();
    m_confirmError.clear();
    m_displayNameError.clear();
    switch (m_mode) {
    case Mode::login:
        m_emailError = validateEmail(m_email);
        m_passwordError = validatePassword(m_password, false);
        break;
    case Mode::registerAccount:
        m_displayNameError = validateDisplayName(m_displayName);
        m_emailError = validateEmail(m_email);
        m_passwordError = validatePassword(m_password, true);
        m_confirmError = validateConfirmPassword(m_confirm, m_password);
        break;
    case Mode::forgotPassword:
        m_emailError = validateEmail(m_email);
        break;
    case Mode::google:
        break;
    }
    Q_EMIT validationChanged();
    // The joined text is empty only when each message is, so one failed field is enough for false.
    // In google mode nothing is checked and the result is true.
    return (m_emailError + m_passwordError + m_confirmError + m_displayNameError).isEmpty();
}

// Runs before the first await of each request, so a second press finds m_loading set and returns
// at the guard. The banner and confirmation of the previous attempt go at the same time.
void AuthScreenState::beginRequest()
{
    m_loading = true;
    m_error.clear();
    m_confirmation.clear();
    Q_EMIT loadingChanged();
    Q_EMIT messagesChanged();
}

void AuthScreenState::endRequest()
{
    if (!m_loading)
        return;
    m_loading = false;
    Q_EMIT loadingChanged();
}

void AuthScreenState::setError(const QString &message)
{
    m_error = message;
    Q_EMIT messagesChanged();
}

QCoro::Task<void> AuthScreenState::submitLogin()
{
    // The order matters: validate comes last because it rewrites the field messages, which must
    // not happen while a request is running or when there is no account holder.
    if (m_loading || !m_notifier || !validate())
        co_return;
    QPointer<AuthScreenState> self(this);
    beginRequest();
    try {
        // The e-mail is trimmed as in its validator, while the password goes out exactly as typed.
        co_await m_notifier->login(m_email.trimmed(), m_password);
    } catch (const AuthError &e) {
        if (self)
            setError(e.message());
    } catch (const std::exception &e) {
        // Logging needs nothing from the screen, so the failure is recorded even when the screen
        // has gone. An AuthError is handled above, where its own message goes to the banner
        // unlogged.
        Log::warn(kScreenTag, QStringLiteral("Password login failed"), e);
        if (self)
            setError(QStringLiteral("Login failed. Check your connection and try again."));
    }
    if (self)
        endRequest();
}

QCoro::Task<void> AuthScreenState::submitRegistration()
{
    // validate chooses its checks by m_mode, not by the method that calls it, so the name, the
    // password length and the repeated password are checked only while the register panel is the
    // current mode.
    if (m_loading || !m_notifier || !validate())
        co_return;
    QPointer<AuthScreenState> self(this);
    beginRequest();
    try {
        co_await m_notifier->registerAccount(m_email.trimmed(), m_password, m_displayName.trimmed());
    } catch (const AuthError &e) {
        if (self)
            setError(e.message());
    } catch (const std::exception &e) {
        Log::warn(kScreenTag, QStringLiteral("Registration failed"), e);
        if (self)
            setError(QStringLiteral("Registration failed. Check your connection and try again."));
    }
    if (self)
        endRequest();
}

QCoro::Task<void> AuthScreenState::submitReset()
{
    if (m_loading || !m_notifier || !validate())
        co_return;
    QPointer<AuthScreenState> self(this);
    beginRequest();
    try {
        // The reset goes straight to the service; the notifier only gives access to it.
        co_await m_notifier->service().requestPasswordReset(m_email.trimmed());
        if (self) {
            // Shown whenever the call completes, and worded so that it does not say whether the
            // address has an account.
            m_confirmation = QStringLiteral("If that email is registered, a reset link has been sent.");
            m_error.clear();
            Q_EMIT messagesChanged();
        }
    } catch (const AuthError &e) {
        if (self)
            setError(e.message());
    } catch (const std::exception &e) {
        Log::warn(kScreenTag, QStringLiteral("Forgot-password request failed"), e);
        if (self)
            setError(QStringLiteral("Request failed. Check your connection and try again."));
    }
    if (self)
        endRequest();
}

QCoro::Task<void> AuthScreenState::signInWithGoogle()
{
    // No validate here, as this way of signing in uses none of the fields.
    if (m_loading || !m_notifier)
        co_return;
    QPointer<AuthScreenState> self(this);
    beginRequest();
    try {
        co_await m_notifier->signInWithGoogle();
    } catch (const AuthError &e) {
        // A message containing "cancelled" shows no banner, since the user backed out. The match
        // is on the text and is case-sensitive, so rewording that error would bring the banner up.
        if (self && !e.message().contains(QStringLiteral("cancelled")))
            setError(e.message());
    } catch (const std::exception &e) {
        Log::warn(kScreenTag, QStringLiteral("Google sign-in failed"), e);
        // C++ exceptions carry no stack trace: the diagnostic "stack" line holds what the error says.
        Log::warn(kScreenTag, QStringLiteral("stack"), e);
        if (self)
            setError(QStringLiteral("Sign-in failed. Check your connection and try again."));
    }
    if (self)
        endRequest();
}

// A QCoro task starts running when it is called, so the guard, the validation and beginRequest are
// done before this returns; only the wait for the answer is left to the detached part.
void AuthScreenState::login()
{
    startDetached(this, submitLogin());
}

void AuthScreenState::registerAccount()
{
    startDetached(this, submitRegistration());
}

void AuthScreenState::sendResetLink()
{
    startDetached(this, submitReset());
}

void AuthScreenState::google()
{
    startDetached(this, signInWithGoogle());
}

void AuthScreenState::forgotPassword()
{
    setEmail(QString());
    switchTo(Mode::forgotPassword);
}
