#pragma once
// Accounts of the stand-in: registration, password and Google sign-in, password-reset requests
// (kept in an outbox table, never mailed) and account deletion.

#include "http_support.h"
#include "login_throttle.h"

#include <QHash>

class QHttpServerRequest;

namespace devservice {

class AccountsApi {
public:
    explicit AccountsApi(ServiceContext &context);

    Reply registerUser(const QHttpServerRequest &request);
    Reply login(const QHttpServerRequest &request);
    Reply google(const QHttpServerRequest &request);
    Reply forgotPassword(const QHttpServerRequest &request);
    Reply deleteMe(const QHttpServerRequest &request);
    // Ends every session of the account: its refresh tokens, and access tokens issued until now.
    Reply signOutEverywhere(const QHttpServerRequest &request);
    // The page a reset link opens, and the request its form sends.
    Reply resetPasswordPage(const QHttpServerRequest &request);
    Reply resetPassword(const QHttpServerRequest &request);

    // The user id of a valid access token whose user still exists and that was issued after the
    // account's last password reset or sign-out everywhere.
    std::optional<QString> authenticatedUser(const QHttpServerRequest &request);

private:
    struct UserRow {
        QString id;
        QString email;
        QString displayName;
    };
    Reply signInResponse(const UserRow &user, int status);
    // Verifies a Google (or development provider) ID token; HttpError 401 when it does not hold.
    Json verifyIdToken(const QByteArray &idToken);
    std::optional<Json> issuerKeys(const QString &issuer, bool refresh);

    // 429 with "Retry-After" while the e-mail or the client address is locked; none otherwise.
    std::optional<Reply> throttled(const QString &emailKey, const QString &addressKey) const;
    // 429 "<why>. Try again in N seconds." with "Retry-After".
    static Reply retryLater(const QString &why, qint64 waitMs);

    ServiceContext &m_ctx;
    LoginThrottle m_byEmail;
    LoginThrottle m_byAddress;
    LoginThrottle m_registrations; // per client address
    QHash<QString, Json> m_jwksCache; // issuer -> JWKS, for issuers other than this service
};

} // namespace devservice
