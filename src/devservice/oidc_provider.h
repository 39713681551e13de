#pragma once
// Development OpenID provider: stands in for Google's sign-in pages during development. It signs
// in one fixed test identity without asking, hands out codes bound to a PKCE (S256) challenge and
// issues RS256 ID tokens whose issuer is this service's base URL and whose audience is the
// configured client id. Redirects go only to loopback addresses.

#include "http_support.h"

#include <QHash>

class QHttpServerRequest;

namespace devservice {

class OidcProvider {
public:
    explicit OidcProvider(ServiceContext &context);

    Reply authorize(const QHttpServerRequest &request);
    Reply token(const QHttpServerRequest &request);
    Reply jwks(const QHttpServerRequest &request);
    Reply discovery(const QHttpServerRequest &request);

    // The identity signed in by the authorize step.
    static constexpr const char *kSubject = "dev-google-user-1";
    static constexpr const char *kEmail = "angler@lunkerlog.test";
    static constexpr const char *kName = "Dev Angler";

private:
    struct PendingCode {
        QString clientId;
        QString redirectUri;
        QString challenge;
        QString nonce;
        qint64 expiresAt = 0;
    };
    ServiceContext &m_ctx;
    QHash<QString, PendingCode> m_codes; // single-use codes, kept in memory
};

} // namespace devservice
