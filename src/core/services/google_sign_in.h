#pragma once
// Google sign-in on the desktop: the OAuth 2.0 authorisation-code flow in the system browser with a
// loopback redirect to 127.0.0.1, PKCE (S256) and a checked `state`. The credentials are cached in
// the secure store under "token" as one JSON text.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class SecureStore;

struct GoogleCredentials {
    QString accessToken;
    std::optional<QString> idToken;
    std::optional<QString> refreshToken;
    std::optional<qint64> expiresAtEpochSeconds;
};

// A sign-in that could not complete for a reason other than the user giving up (port in use,
// refused answer, failed token request).
class GoogleSignInError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the account service needs of a Google sign-in component.
class GoogleSignInComponent {
public:
    virtual ~GoogleSignInComponent() = default;
    // Nothing when the user cancels (or never finishes in the browser within the time limit).
    virtual QCoro::Task<std::optional<GoogleCredentials>> signIn() = 0;
    // Forgets the cached credentials.
    virtual QCoro::Task<void> signOut() = 0;
};

// Opens an address in the system browser. The app passes QDesktopServices::openUrl; tests play the
// browser themselves.
using UrlOpener = std::function<bool(const QUrl &)>;

struct GoogleSignInConfig {
    QUrl authorizationEndpoint;
    QUrl tokenEndpoint;
    QString clientId;
    QString clientSecret; // empty for a desktop client
    QStringList scopes{QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email")};
    quint16 redirectPort = 8000; // 0 picks a free port (tests)
    std::chrono::milliseconds timeLimit = std::chrono::seconds(60);
    UrlOpener openUrl;

    // Endpoints and client id from the build settings, everything else at its default.
    static GoogleSignInConfig fromBuildSettings(UrlOpener opener);
};

// PKCE helpers (RFC 7636): a 64-character verifier of unreserved characters and its S256 challenge.
QString makePkceVerifier();
QString pkceS256Challenge(const QString &verifier);

using GoogleSignInFactory = std::function<std::unique_ptr<GoogleSignInComponent>()>;

class GoogleOAuthSignIn : public GoogleSignInComponent {
public:
    GoogleOAuthSignIn(GoogleSignInConfig config, QNetworkAccessManager *network, SecureStore *store);
    ~GoogleOAuthSignIn() override;

    QCoro::Task<std::optional<GoogleCredentials>> signIn() override;
    QCoro::Task<void> signOut() override;

    static constexpr const char *kCredentialsKey = "token";

    // What the account service calls to make its component; `network` and `store` must outlive it.
    static GoogleSignInFactory factory(GoogleSignInConfig config, QNetworkAccessManager *network, SecureStore *store);

private:
    QCoro::Task<std::optional<GoogleCredentials>> cachedCredentials();
    QCoro::Task<std::optional<GoogleCredentials>> runBrowserFlow();

    GoogleSignInConfig m_config;
    QNetworkAccessManager *m_network;
    SecureStore *m_store;
};
