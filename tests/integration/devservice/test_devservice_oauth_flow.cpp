// The development OpenID provider driven by Qt's own OAuth client, as the app drives it:
// authorization code flow with PKCE through a loopback reply handler, then the Google exchange.

#include "devservice_fixture.h"

#include "crypto.h"

#include <QtTest>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>

using namespace devtest;

// Signs in to a running service through Qt's authorization code client, with a network manager in
// place of the browser. Control starts at grant(), which emits the authorize URL. The lambda on
// that signal requests it and follows the redirect into the loopback handler, and the flow then
// trades the code for tokens. The resulting ID token is finally posted to the app's own sign-in
// endpoint, so both halves of the login are checked together.
class TestDevServiceOAuthFlow : public QObject {
    Q_OBJECT

private slots:
    void qtOAuthClientSignsIn()
    {
        Service service;
        QOAuth2AuthorizationCodeFlow flow;
        flow.setAuthorizationUrl(service.url("/oidc/authorize"));
        flow.setAccessTokenUrl(service.url("/oidc/token"));
        flow.setClientIdentifier("lunkerlog-desktop-dev");
        flow.setScope("openid profile email");
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The flow is
        // the parent and deletes the handler.
        auto *handler = new QOAuthHttpServerReplyHandler(QHostAddress::LocalHost, 0, &flow);
        QVERIFY(handler->isListening());
        flow.setReplyHandler(handler);

        const QByteArray verifier = devservice::randomToken(48);
        // The S256 challenge is the hash of the verifier's text as sent later, not of decoded
        // bytes.
        const QByteArray challenge = devservice::base64UrlEncode(devservice::sha256(verifier));
        // The hook runs once per stage: the challenge goes out first, the verifier only with the
        // token request. It captures both by reference, so they must outlive the grant.
        flow.setModifyParametersFunction([&](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert("code_challenge", QString::fromLatin1(challenge));
                parameters->insert("code_challenge_method", "S256");
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert("code_verifier", QString::fromLatin1(verifier));
            }
        });

        // Plays the browser: follows the provider's redirect to the loopback handler.
        QNetworkAccessManager browser;
        int redirectStatus = 0;
        connect(&flow, &QAbstractOAuth::authorizeWithBrowser, this, [&](const QUrl &url) {
            const Answer answer = send(browser, "GET", url);
            redirectStatus = answer.status;
            if (answer.status == 302)
                send(browser, "GET", QUrl(QString::fromLatin1(answer.header("Location"))));
        });

        QSignalSpy granted(&flow, &QAbstractOAuth::granted);
        flow.grant();
        // The signal may already have arrived while grant() was running the browser lambda. wait()
        // only sees later emissions, so the count covers that case.
        QVERIFY(granted.wait(15000) || granted.count() == 1);
        QCOMPARE(redirectStatus, 302);
        QVERIFY(!flow.token().isEmpty());
        const QString idToken = flow.extraTokens().value("id_token").toString();
        QVERIFY(!idToken.isEmpty());

        const Answer signIn = service.postJson("/api/auth/google", Json{{"idToken", idToken.toStdString()}});
        QCOMPARE(signIn.status, 200);
        QCOMPARE(signIn.json()["displayName"], "Dev Angler");
    }
};

QTEST_MAIN(TestDevServiceOAuthFlow)
#include "test_devservice_oauth_flow.moc"
