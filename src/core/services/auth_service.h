#pragma once
// AuthService: the client of the service's account endpoints. Registers and signs users in (e-mail
// and password, or Google), asks for password-reset mails, deletes the account, keeps the tokens in
// the secure store across runs, and supplies the authorisation headers of other service clients.

#include "exceptions/auth_error.h"
#include "services/google_sign_in.h"
#include "services/service_client.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PreferenceStore;
class SecureStore;

// The account record the user interface watches. Both fields none means signed out.
struct AuthState {
    std::optional<QString> token;
    std::optional<QString> displayName;

    bool isSignedIn() const { return token.has_value(); }
    bool operator==(const AuthState &) const = default;
};

// A success status whose body is not a JSON object.
class InvalidServiceResponse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AuthService : public AuthHeaderSource {
public:
    using Duration = std::chrono::milliseconds;
    using GoogleFactory = GoogleSignInFactory;

    static constexpr const char *kTokenKey = "auth_jwt_token";
    static constexpr const char *kRefreshTokenKey = "auth_refresh_token";
    static constexpr const char *kDisplayNameKey = "auth_display_name";
    // Preference (yes/no) set when a sign-out could not delete the stored tokens; the next `init`
    // deletes them before it reads anything. It never holds a token.
    static constexpr const char *kPendingDeletionKey = "auth_tokens_pending_deletion";

    // `preferences` holds the keys earlier versions kept in clear; `init` moves them over once.
    // `googleFactory` makes the Google sign-in component when `init` runs.
    AuthService(const ServiceClient &client, SecureStore &secureStore, PreferenceStore &preferences,
                GoogleFactory googleFactory, Duration requestLimit = std::chrono::seconds(15));

    QCoro::Task<void> init();
    bool isInitialized() const { return m_initialized; }

    AuthState authState() const { return {m_token, m_displayName}; }
    HeaderList authHeaders() const override;
    std::optional<QString> refreshToken() const { return m_refreshToken; }

    QCoro::Task<AuthState> registerWithEmailPassword(QString email, QString password, QString displayName);
    QCoro::Task<AuthState> loginWithEmailPassword(QString email, QString password);
    QCoro::Task<AuthState> signInWithGoogle();
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<void> signOut();
    QCoro::Task<void> deleteAccount();

    // A warning for the user about the stored sign-in (a deletion the secure store refused), or an
    // empty text. Set by `signOut` and `init`; cleared by `clearWarning` and by a new sign-in.
    QString warning() const { return m_warning; }
    void clearWarning() { m_warning.clear(); }

    // The "sub" of a JWT's payload; none for anything that is not a three-part token with such a
    // payload.
    static std::optional<QString> _extractJwtSubject(const QString &token);
    // The error text of an error body: its "message" string, or failing that its "error" string.
    static std::optional<QString> _extractError(const QByteArray &body);

private:
    QCoro::Task<AuthState> _saveAuthResponse(QByteArray body);
    QCoro::Task<std::optional<QString>> readStoredKey(QString key);
    QCoro::Task<ServiceResponse> post(QString path, QByteArray json);
    // Deletes the three stored keys in parallel; true when all of them are gone.
    QCoro::Task<bool> removeStoredKeys();
    GoogleSignInComponent *google();

    const ServiceClient &m_client;
    SecureStore &m_secure;
    PreferenceStore &m_preferences;
    GoogleFactory m_googleFactory;
    Duration m_requestLimit;

    std::unique_ptr<GoogleSignInComponent> m_google;
    std::optional<QString> m_token;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_displayName;
    bool m_initialized = false;
    QString m_warning;
};
