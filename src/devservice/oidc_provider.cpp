/*
 * Runs the authorization code flow with PKCE in two steps that share m_codes. The authorize step
 * checks the client and its redirect, stores what it was told under a random code and sends that
 * code back through the redirect. The token step takes the code out of the map, compares the
 * request with the stored values and signs an ID token with the key from the service context. The
 * discovery and jwks answers tell a client where these steps are and which public key verifies the
 * signature. Pending codes are lost on a restart.
 */
#include "oidc_provider.h"

#include "dev_service.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QUrl>
#include <QUrlQuery>

namespace devservice {

namespace {
constexpr qint64 kCodeLifetime = 300;
constexpr qint64 kIdTokenLifetime = 3600;

// Accepts plain http to localhost or a loopback IP on any port, since a desktop client listens on
// whichever port it gets. A fragment is refused.
bool isLoopbackRedirect(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.fragment().isEmpty())
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // Parses literal addresses only, without a name lookup; any other host name gives a null
    // address and is refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

Reply oauthError(int status, const char *error, const QString &description)
{
    return jsonReply(Json{{"error", error},
                          {"error_description", description.toStdString()},
                          {"message", description.toStdString()}},
                     status);
}
} // namespace

OidcProvider::OidcProvider(ServiceContext &context) : m_ctx(context) {}

Reply OidcProvider::authorize(const QHttpServerRequest &request)
{
    const QUrlQuery query = formQuery(request);
    const QString redirectText = queryText(query, QStringLiteral("redirect_uri")).value_or(QString());
    const QUrl redirect(redirectText, QUrl::StrictMode);
    // This check and the client check answer directly: until both pass, nothing may be sent to the
    // given address.
    if (!isLoopbackRedirect(redirect))
        return oauthError(400, "invalid_request", QStringLiteral("redirect_uri must be a loopback http address"));
    if (queryText(query, QStringLiteral("client_id")).value_or(QString()) != m_ctx.config.googleClientId)
        return oauthError(400, "unauthorized_client", QStringLiteral("Unknown client_id"));

    // From here on errors go back to the client through the redirect, as OAuth prescribes.
    const QString state = queryText(query, QStringLiteral("state")).value_or(QString());
    // Builds the redirect for success and errors alike. It keeps query items the client already
    // had in its redirect_uri and returns the state unchanged, so the client can match the answer
    // to its request.
    const auto redirectWith = [&](QList<QPair<QString, QString>> items) {
        QUrl target(redirect);
        QUrlQuery targetQuery(target);
        // Values are encoded beforehand because QUrlQuery leaves a plus sign as it is, and the
        // client could read it as a blank.
        for (const auto &[key, value] : items)
            targetQuery.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        if (!state.isEmpty())
            targetQuery.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
        target.setQuery(targetQuery);
        Reply reply = jsonReply(Json{{"location", target.toString(QUrl::FullyEncoded).toStdString()}}, 302);
        reply.headers.append({"Location", target.toEncoded()});
        return reply;
    };

    if (queryText(query, QStringLiteral("response_type")).value_or(QString()) != QLatin1String("code"))
        return redirectWith({{QStringLiteral("error"), QStringLiteral("unsupported_response_type")}});
    const QString challenge = queryText(query, QStringLiteral("code_challenge")).value_or(QString());
    const QString method = queryText(query, QStringLiteral("code_challenge_method")).value_or(QString());
    // A SHA-256 digest has 32 bytes, which make 43 base64url characters without padding, so a
    // shorter challenge cannot match any verifier.
    if (challenge.size() < 43 || method != QLatin1String("S256"))
        return redirectWith({{QStringLiteral("error"), QStringLiteral("invalid_request")},
                             {QStringLiteral("error_description"),
                              QStringLiteral("PKCE with code_challenge_method=S256 is required")}});

    const qint64 now = nowSeconds();
    // Expired codes are cleared whenever a new one is issued, which keeps abandoned sign-ins from
    // piling up without a timer.
    for (auto it = m_codes.begin(); it != m_codes.end();)
        it = it->expiresAt <= now ? m_codes.erase(it) : std::next(it);

    const QString code = QString::fromLatin1(randomToken(32));
    // The redirect is stored as the text received, not as the parsed URL, because the token step
    // compares it character by character.
    m_codes.insert(code, PendingCode{m_ctx.config.googleClientId, redirectText, challenge,
                                     queryText(query, QStringLiteral("nonce")).value_or(QString()),
                                     now + kCodeLifetime});
    return redirectWith({{QStringLiteral("code"), code}});
}

Reply OidcProvider::token(const QHttpServerRequest &request)
{
    // The fields come from the form body. Plus signs become blanks before percent decoding, which
    // happens in field, so an encoded %2B stays a plus.
    const QUrlQuery form(QString::fromUtf8(request.body()).replace(QLatin1Char('+'), QLatin1Char(' ')));
    const auto field = [&](const char *key) {
        return form.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };
    if (field("grant_type") != QLatin1String("authorization_code"))
        return oauthError(400, "unsupported_grant_type", QStringLiteral("Only authorization_code is supported"));

    const QString code = field("code");
    const auto it = m_codes.find(code);
    if (code.isEmpty() || it == m_codes.end())
        return oauthError(400, "invalid_grant", QStringLiteral("Unknown or used code"));
    // Copied because the erase below invalidates the iterator. Erasing before the other checks
    // means that a failed attempt uses up the code too.
    const PendingCode pending = *it;
    m_codes.erase(it); // a code is good for one attempt only
    // A code issued at second 1000 expires at 1300: it is still good at 1299 and refused at 1300.
    if (pending.expiresAt <= nowSeconds())
        return oauthError(400, "invalid_grant", QStringLiteral("The code has expired"));
    if (field("client_id") != pending.clientId)
        return oauthError(400, "invalid_client", QStringLiteral("client_id does not match the code"));
    if (field("redirect_uri") != pending.redirectUri)
        return oauthError(400, "invalid_grant", QStringLiteral("redirect_uri does not match the code"));
    const QByteArray verifier = field("code_verifier").toLatin1();
    // Hashing the verifier must reproduce the stored challenge, which shows that the caller is the
    // one who began the sign-in.
    if (verifier.size() < 43 || verifier.size() > 128
        || !constantTimeEquals(base64UrlEncode(sha256(verifier)), pending.challenge.toLatin1()))
        return oauthError(400, "invalid_grant", QStringLiteral("PKCE verification failed"));

    const qint64 now = nowSeconds();
    // The issuer must equal the one in the discovery answer, as clients compare them; both come
    // from baseUrl.
    Json claims = {{"iss", m_ctx.baseUrl().toStdString()},
                   {"aud", pending.clientId.toStdString()},
                   {"sub", kSubject},
                   {"email", kEmail},
                   {"email_verified", true},
                   {"name", kName},
                   {"iat", now},
                   {"exp", now + kIdTokenLifetime}};
    // Returned only when the authorize request carried one, so a client can tie the token to its
    // own request.
    if (!pending.nonce.isEmpty())
        claims["nonce"] = pending.nonce.toStdString();
    const QByteArray idToken = signJwtRs256(claims, *m_ctx.oidcKey, m_ctx.oidcKeyId);
    // The access token is random and is not kept by this class, so nothing here can recognise it
    // later; the identity travels in the ID token.
    Reply reply = jsonReply(Json{{"access_token", randomToken(32).toStdString()},
                                 {"id_token", idToken.toStdString()},
                                 {"token_type", "Bearer"},
                                 {"expires_in", kIdTokenLifetime},
                                 {"scope", "openid profile email"}});
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
    return reply;
}

Reply OidcProvider::jwks(const QHttpServerRequest &)
{
    // Publishes the key under the same id that is passed to signJwtRs256, so that the two match.
    return jsonReply(Json{{"keys", Json::array({m_ctx.oidcKey->publicJwk(m_ctx.oidcKeyId)})}});
}

Reply OidcProvider::discovery(const QHttpServerRequest &)
{
    const std::string base = m_ctx.baseUrl().toStdString();
    return jsonReply(Json{{"issuer", base},
                          {"authorization_endpoint", base + "/oidc/authorize"},
                          {"token_endpoint", base + "/oidc/token"},
                          {"jwks_uri", base + "/oidc/jwks"},
                          {"response_types_supported", {"code"}},
                          {"subject_types_supported", {"public"}},
                          {"id_token_signing_alg_values_supported", {"RS256"}},
                          {"code_challenge_methods_supported", {"S256"}},
                          {"scopes_supported", {"openid", "profile", "email"}}});
}

} // namespace devservice
