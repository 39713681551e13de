// Google sign-in against the stand-in: the development OpenID provider (authorize, token with
// PKCE, JWKS) and the verification of ID tokens by /api/auth/google.

#include "devservice_fixture.h"

#include "crypto.h"

#include <QtTest>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

using namespace devtest;

namespace {
// The PKCE secret of these tests: authorize receives its hash, and the token request later shows
// the text itself. PKCE requires 43 to 128 characters from a small set, which a replacement has to
// respect.
const QByteArray kVerifier = "dBjftJeZ4CZP-0123456789abcdefghijklmnopqrstuvwxyzABCD";

// The S256 form of PKCE: the 32 raw bytes of the hash, not their hexadecimal text, become 43
// base64url characters.
QString challengeOf(const QByteArray &verifier)
{
    return QString::fromLatin1(devservice::base64UrlEncode(devservice::sha256(verifier)));
}

QString authorizePath(const QString &redirect, const QString &challenge, const QString &clientId = "lunkerlog-desktop-dev")
{
    QUrlQuery q;
    q.addQueryItem("response_type", "code");
    q.addQueryItem("client_id", clientId);
    q.addQueryItem("redirect_uri", redirect);
    q.addQueryItem("scope", "openid profile email");
    // The ampersand and the space are there to test encoding: if either side failed to escape
    // them, the state would come back cut or changed, and authorize() would give no code.
    q.addQueryItem("state", "st&te 42");
    q.addQueryItem("code_challenge", challenge);
    q.addQueryItem("code_challenge_method", "S256");
    return "/oidc/authorize?" + q.toString(QUrl::FullyEncoded);
}

QByteArray tokenForm(const QString &code, const QByteArray &verifier, const QString &redirect)
{
    QUrlQuery q;
    q.addQueryItem("grant_type", "authorization_code");
    // Encoded before it is added, because QUrlQuery leaves a '+' as it is while a form reader
    // takes it for a space. Sequences such as %2B are then kept and not encoded a second time.
    q.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(code)));
    q.addQueryItem("redirect_uri", QString::fromLatin1(QUrl::toPercentEncoding(redirect)));
    q.addQueryItem("client_id", "lunkerlog-desktop-dev");
    q.addQueryItem("code_verifier", QString::fromLatin1(verifier));
    return q.toString(QUrl::FullyEncoded).toLatin1();
}
} // namespace

// Tests get an ID token in one of two ways: through the whole authorize and token exchange, or by
// signing claims directly with the key in the service's data folder. The second way allows claims
// the provider would not issue. Each test starts its own Service, so accounts and codes do not
// carry over.
class TestDevServiceGoogle : public QObject {
    Q_OBJECT

private:
    // Runs authorize and gives the code sent to the redirect.
    static QString authorize(Service &service, const QString &redirect)
    {
        // The redirect is not followed; its Location header is read instead, so nothing has to
        // listen at `redirect`.
        const Answer answer = service.get(authorizePath(redirect, challengeOf(kVerifier)));
        // Empty text stands for any failure, including a changed state or a different redirect
        // target.
        if (answer.status != 302)
            return {};
        const QUrl location(QString::fromLatin1(answer.header("Location")));
        const QUrlQuery query(location);
        // The query is removed before the comparison because the provider adds the code and the
        // state to it.
        if (location.toString(QUrl::RemoveQuery) != redirect || query.queryItemValue("state", QUrl::FullyDecoded) != "st&te 42")
            return {};
        return query.queryItemValue("code", QUrl::FullyDecoded);
    }

    // A complete set of claims that signs in as it stands. Tests change one member at a time, so a
    // refusal can be traced to that member.
    static devservice::Json claimsFor(const Service &service)
    {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The issuer is the service's own address, which includes its port, so the claims fit this
        // one instance. They expire ten minutes after `now`.
        return {{"iss", service.base().toStdString()}, {"aud", "lunkerlog-desktop-dev"}, {"sub", "g-123"},
                {"email", "gina@example.org"}, {"email_verified", true}, {"name", "Gina"},
                {"iat", now}, {"exp", now + 600}};
    }

    static QByteArray signWithServiceKey(const Service &service, const devservice::Json &claims)
    {
        // The service and the test use the key in the same file, so a token signed here verifies
        // like one the provider issued.
        const auto key = devservice::RsaKey::loadOrCreate(service.dataDir() + "/oidc_signing_key.pem");
        return devservice::signJwtRs256(claims, key, key.keyId());
    }

private slots:
    void authorizeThenTokenWithPkce()
    {
        Service service;
        // The same text must go to authorize and to the token request, since the code is bound to
        // it.
        const QString redirect = "http://127.0.0.1:8000/";
        const QString code = authorize(service, redirect);
        QVERIFY(!code.isEmpty());

        const Answer token = service.postForm("/oidc/token", tokenForm(code, kVerifier, redirect));
        QCOMPARE(token.status, 200);
        const Json body = token.json();
        QCOMPARE(body["token_type"], "Bearer");
        QVERIFY(body["access_token"].is_string());
        QVERIFY(body["expires_in"].is_number_integer());
        const auto idToken = devservice::parseJwt(QByteArray::fromStdString(body["id_token"].get<std::string>()));
        QVERIFY(idToken);
        QCOMPARE(idToken->payload["iss"], service.base().toStdString());
        QCOMPARE(idToken->payload["aud"], "lunkerlog-desktop-dev");

        // The ID token verifies against the published keys.
        const Json jwks = service.get("/oidc/jwks").json();
        // A single published key, which is why the next check can take the first entry without
        // searching by key id.
        QCOMPARE(jwks["keys"].size(), 1u);
        QVERIFY(devservice::verifyRs256WithJwk(idToken->signingInput, idToken->signature, jwks["keys"][0]));

        // It signs in; the second sign-in of the same identity finds the same account.
        const Answer first = service.postJson("/api/auth/google", Json{{"idToken", body["id_token"]}});
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json()["displayName"], "Dev Angler");
        QVERIFY(first.json()["token"].is_string());
        // The same ID token is accepted again while it is valid; unlike the code, it is not used
        // up. The account is recognised by its identity, so the user id stays the same.
        const Answer second = service.postJson("/api/auth/google", Json{{"idToken", body["id_token"]}});
        QCOMPARE(second.json()["userId"], first.json()["userId"]);

        // A code works once.
        QCOMPARE(service.postForm("/oidc/token", tokenForm(code, kVerifier, redirect)).json()["error"], "invalid_grant");
    }

    void tokenRejectsWrongVerifierAndRedirect()
    {
        Service service;
        const QString redirect = "http://127.0.0.1:8000/";
        QString code = authorize(service, redirect);
        // One extra character gives a different hash, which no longer matches the challenge stored
        // with the code.
        Answer answer = service.postForm("/oidc/token", tokenForm(code, kVerifier + "x", redirect));
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.json()["error"], "invalid_grant");
        // A failed attempt uses the code up.
        QCOMPARE(service.postForm("/oidc/token", tokenForm(code, kVerifier, redirect)).status, 400);

        // A new code is needed, as the first one is spent. With the right verifier this time, the
        // refusal can come from the redirect alone.
        code = authorize(service, redirect);
        answer = service.postForm("/oidc/token", tokenForm(code, kVerifier, "http://127.0.0.1:9000/"));
        QCOMPARE(answer.status, 400);
    }

    void authorizeRefusesUnsafeRequests()
    {
        Service service;
        // Only loopback redirects: the provider signs in without asking anyone.
        Answer answer = service.get(authorizePath("https://evil.example/cb", challengeOf(kVerifier)));
        QCOMPARE(answer.status, 400);
        // A redirect that is not accepted gets no Location at all: the error is shown on the spot,
        // not sent to that address.
        QVERIFY(answer.header("Location").isEmpty());
        answer = service.get(authorizePath("http://127.0.0.1:8000/", challengeOf(kVerifier), "someone-else"));
        QCOMPARE(answer.status, 400);
        // No PKCE: the error goes back through the redirect, without a code.
        answer = service.get(authorizePath("http://127.0.0.1:8000/", QString()));
        // Client and redirect are acceptable here, so the error can travel back to the client,
        // unlike in the two cases above.
        QCOMPARE(answer.status, 302);
        const QUrlQuery query{QUrl(QString::fromLatin1(answer.header("Location")))};
        QCOMPARE(query.queryItemValue("error"), QStringLiteral("invalid_request"));
        QVERIFY(!query.hasQueryItem("code"));
    }

    void googleRejectsTokensThatDoNotHold_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong audience") << "aud";
        // An audience may be a list; this one has two entries, neither of them our client.
        QTest::newRow("audience list without us") << "audlist";
        QTest::newRow("expired") << "exp";
        QTest::newRow("wrong issuer") << "iss";
        QTest::newRow("no subject") << "sub";
        QTest::newRow("bad signature") << "signature";
        QTest::newRow("signed by another key") << "otherkey";
        QTest::newRow("HS256 with the public key") << "alg";
        QTest::newRow("not a token") << "garbage";
    }

    void googleRejectsTokensThatDoNotHold()
    {
        QFETCH(QString, fault);
        Service service;
        devservice::Json claims = claimsFor(service);
        QByteArray token;
        if (fault == "aud")
            claims["aud"] = "another-client";
        else if (fault == "audlist")
            claims["aud"] = devservice::Json::array({"a", "b"});
        else if (fault == "exp")
            claims["exp"] = QDateTime::currentSecsSinceEpoch() - 60;
        else if (fault == "iss")
            claims["iss"] = "https://accounts.example.com";
        else if (fault == "sub")
            claims.erase("sub");
        // Signed after the claims were changed, so in the claim rows the signature holds and the
        // refusal has to come from the claim itself.
        token = signWithServiceKey(service, claims);
        if (fault == "signature") {
            const QList<QByteArray> parts = token.split('.');
            devservice::Json changed = claims;
            changed["sub"] = "someone-else";
            // The old header and signature are put around a new payload. The token still has three
            // well-formed parts, but the signature belongs to other bytes.
            token = parts[0] + '.' + devservice::base64UrlEncode(QByteArray::fromStdString(changed.dump())) + '.' + parts[2];
        } else if (fault == "otherkey") {
            QTemporaryDir dir;
            const auto other = devservice::RsaKey::loadOrCreate(dir.path() + "/k.pem");
            const auto own = devservice::RsaKey::loadOrCreate(service.dataDir() + "/oidc_signing_key.pem");
            // Carries the id of the service's own key, so the lookup succeeds and the check
            // reaches the signature instead of stopping at an unknown key.
            token = devservice::signJwtRs256(claims, other, own.keyId());
        } else if (fault == "alg") {
            // The HMAC is keyed with the published key set, a text open to everyone. The service
            // must not let the token's own header choose the method of verification.
            token = devservice::signJwtHs256(claims, service.get("/oidc/jwks").body);
        } else if (fault == "garbage") {
            // Two parts, where a signed token has three.
            token = "abc.def";
        }
        const Answer answer = service.postJson("/api/auth/google", Json{{"idToken", token.toStdString()}});
        QCOMPARE(answer.status, 401);
        // Each fault gives a readable message along with the 401.
        QVERIFY(answer.json()["message"].is_string());

        // The same claims without the fault sign in, so the rejection came from the fault.
        const Answer ok = service.postJson("/api/auth/google",
                                           Json{{"idToken", signWithServiceKey(service, claimsFor(service)).toStdString()}});
        QCOMPARE(ok.status, 200);
        QCOMPARE(ok.json()["displayName"], "Gina");
    }

    void googleLinksAnExistingAccountByVerifiedEmail()
    {
        Service service;
        // The address is the one claimsFor() uses, while the display name differs, so the checks
        // below can tell which of the two was kept.
        const Json registered = service.postJson("/api/auth/register",
            Json{{"email", "gina@example.org"}, {"password", "12345678"}, {"displayName", "G. Angler"}}).json();
        const Answer google = service.postJson("/api/auth/google",
            Json{{"idToken", signWithServiceKey(service, claimsFor(service)).toStdString()}});
        QCOMPARE(google.status, 200);
        QCOMPARE(google.json()["userId"], registered["userId"]);
        // Linking keeps the name from the registration and does not replace it with "Gina" from
        // the token.
        QCOMPARE(google.json()["displayName"], "G. Angler");
    }

    void googleLinksOnlyAVerifiedEmail_data()
    {
        QTest::addColumn<QString>("verified"); // "absent", or the JSON of "email_verified"
        QTest::addColumn<bool>("links");
        QTest::newRow("absent") << "absent" << false;
        QTest::newRow("false") << "false" << false;
        // A text that says false is still a non-empty value, so a loose test for truth would take
        // it for a yes.
        QTest::newRow("text false") << "\"false\"" << false;
        QTest::newRow("true") << "true" << true;
    }

    void googleLinksOnlyAVerifiedEmail()
    {
        QFETCH(QString, verified);
        QFETCH(bool, links);
        Service service;
        const Json registered = service.postJson("/api/auth/register",
            Json{{"email", "gina@example.org"}, {"password", "12345678"}, {"displayName", "G. Angler"}}).json();
        devservice::Json claims = claimsFor(service);
        // Removing the claim is a case of its own: a missing value must count as unverified, not
        // as an accepted default.
        if (verified == "absent")
            claims.erase("email_verified");
        else
            claims["email_verified"] = devservice::Json::parse(verified.toStdString());
        const Answer google = service.postJson("/api/auth/google",
            Json{{"idToken", signWithServiceKey(service, claims).toStdString()}});
        // The sign-in succeeds in every row. What differs is whether it reaches the registered
        // account or another one.
        QCOMPARE(google.status, 200);
        QCOMPARE(google.json()["userId"] == registered["userId"], links);
        if (!links)
            QVERIFY(google.json()["email"].is_null()); // an unverified address is not kept either
    }

    void malformedTokenFieldsAre401_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("alg a number") << "alg";
        QTest::newRow("kid a number") << "kid";
        QTest::newRow("iss a number") << "iss";
        QTest::newRow("sub a number") << "sub";
        // The object in this row does hold the right client id as a value, but in a shape that is
        // neither a text nor a list.
        QTest::newRow("aud an object") << "aud";
        QTest::newRow("exp a text") << "exp";
    }

    void malformedTokenFieldsAre401()
    {
        QFETCH(QString, fault);
        Service service;
        devservice::Json claims = claimsFor(service);
        const auto key = devservice::RsaKey::loadOrCreate(service.dataDir() + "/oidc_signing_key.pem");
        // Built by hand because two of the rows need a header with a field of the wrong type.
        devservice::Json header = {{"alg", "RS256"}, {"typ", "JWT"}, {"kid", key.keyId().toStdString()}};
        if (fault == "alg")
            header["alg"] = 256;
        else if (fault == "kid")
            header["kid"] = 7;
        else if (fault == "iss")
            claims["iss"] = 5;
        else if (fault == "sub")
            claims["sub"] = 123;
        else if (fault == "aud")
            claims["aud"] = devservice::Json{{"client", "lunkerlog-desktop-dev"}};
        else if (fault == "exp")
            claims["exp"] = "tomorrow";
        const QByteArray input = devservice::base64UrlEncode(QByteArray::fromStdString(header.dump())) + '.' +
                                 devservice::base64UrlEncode(QByteArray::fromStdString(claims.dump()));
        // The signature covers the faulty header and claims, so it is correct, and the refusal
        // comes from reading the fields.
        const QByteArray token = input + '.' + devservice::base64UrlEncode(key.signRs256(input));
        const Answer answer = service.postJson("/api/auth/google", Json{{"idToken", token.toStdString()}});
        // A number where text is expected must end as a refused sign-in, not as a server error.
        QCOMPARE(answer.status, 401);
        QVERIFY(answer.json()["message"].is_string());
    }

    void keysWithFieldsOfTheWrongTypeDoNotVerify()
    {
        QTemporaryDir dir;
        const auto key = devservice::RsaKey::loadOrCreate(dir.path() + "/k.pem");
        const QByteArray input = "a.b";
        const QByteArray signature = key.signRs256(input);
        const devservice::Json good = key.publicJwk("k");
        // Shows that key, input and signature fit together, so the failures below come from the
        // changed member.
        QVERIFY(devservice::verifyRs256WithJwk(input, signature, good));
        for (const char *member : {"kty", "n", "e"}) {
            // Four wrong types for each of three members make twelve cases. The list holding "RSA"
            // contains the right text for "kty" but is still not a text.
            for (const devservice::Json &wrong : {devservice::Json(5), devservice::Json(nullptr),
                                                  devservice::Json::array({"RSA"}), devservice::Json::object()}) {
                // A fresh copy each time, so that one member is wrong and the other two stay good.
                devservice::Json jwk = good;
                jwk[member] = wrong;
                QVERIFY(!devservice::verifyRs256WithJwk(input, signature, jwk));
            }
        }
        // The good key wrapped in a list is not a key object and must not be unwrapped.
        QVERIFY(!devservice::verifyRs256WithJwk(input, signature, devservice::Json::array({good})));
    }

    void googleWithAnotherIssuerUsesItsPublishedKeys()
    {
        QTemporaryDir keyDir;
        const auto issuerKey = devservice::RsaKey::loadOrCreate(keyDir.path() + "/issuer.pem");
        // A second provider in the test's own process. It answers while the event loop runs, as it
        // does when the test waits for the service.
        QHttpServer issuer;
        const quint16 issuerPort = issuer.listen(QHostAddress::LocalHost, 0);
        QVERIFY(issuerPort != 0);
        // The address is known after listen() has picked a free port, so the routes and the
        // service's configuration come after it.
        const QString issuerBase = QStringLiteral("http://127.0.0.1:%1").arg(issuerPort);
        // Changed by the handler below through a reference, so it has to outlive the server's last
        // answer.
        int keyFetches = 0;
        // The service is given the issuer's address alone and learns from this document where the
        // keys are.
        issuer.route("/.well-known/openid-configuration", [&] {
            return QHttpServerResponse("application/json",
                                       QByteArray::fromStdString(devservice::Json{{"issuer", issuerBase.toStdString()},
                                           {"jwks_uri", (issuerBase + "/keys").toStdString()}}.dump()));
        });
        issuer.route("/keys", [&] {
            ++keyFetches;
            const devservice::Json jwks = {{"keys", devservice::Json::array({issuerKey.publicJwk("k1")})}};
            return QHttpServerResponse("application/json", QByteArray::fromStdString(jwks.dump()));
        });

        DevServiceConfig config;
        // Set before the Service is made, since the configuration is handed over at construction.
        config.issuerBase = issuerBase;
        Service service(config);
        devservice::Json claims = claimsFor(service);
        // claimsFor() names the service itself as issuer, which would be refused under this
        // configuration.
        claims["iss"] = issuerBase.toStdString();
        const QByteArray good = devservice::signJwtRs256(claims, issuerKey, "k1");
        QCOMPARE(service.postJson("/api/auth/google", Json{{"idToken", good.toStdString()}}).status, 200);
        QCOMPARE(service.postJson("/api/auth/google", Json{{"idToken", good.toStdString()}}).status, 200);
        QCOMPARE(keyFetches, 1); // kept after the first fetch

        // The service's own development key is not trusted for another issuer.
        const QByteArray own = signWithServiceKey(service, claims);
        // Issuer, audience and times are the same as in the accepted token, so the signing key is
        // what makes the difference.
        QCOMPARE(service.postJson("/api/auth/google", Json{{"idToken", own.toStdString()}}).status, 401);
    }
};

QTEST_MAIN(TestDevServiceGoogle)
#include "test_devservice_google.moc"
