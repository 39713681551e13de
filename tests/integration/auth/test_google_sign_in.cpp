/*
 * Drives the Google sign-in of AuthService through its whole path inside the test process, with a
 * fake browser and a fake provider. The browser visits the authorise address, the provider
 * redirects it to the sign-in's local listener with a code, the code and its PKCE verifier buy an
 * ID token, and the service's exchange turns that into a service token. A test picks the
 * provider's or browser's behaviour first, then makes a service and signs in, and reads what the
 * provider, browser and secure store recorded. Fixtures are rebuilt before each test, and after it
 * the captured log is searched for tokens.
 */
#include <QtTest>

#include "fake_browser.h"
#include "recording_http_server.h"
#include "services/auth_service.h"
#include "services/google_sign_in.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

using namespace std::chrono_literals;
using testsupport::CannedReply;
using testsupport::FakeBrowser;
using testsupport::RecordedRequest;
using testsupport::RecordingHttpServer;

namespace {
const QString kClientId = QStringLiteral("lunkerlog-desktop-dev");
// Differs from the service token below, so a test can tell which of the two ended up in the
// request, the cache or the sign-in state.
const QString kIdToken = QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJnb29nbGUtdXNlci03In0.c2ln");
const QString kServiceToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1c2VyLTcifQ.c2ln");

// Works out the challenge separately from pkceS256Challenge, so a mistake in the tested function
// cannot cancel itself out when the provider checks the verifier.
QString s256(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A development OpenID provider plus the service's Google exchange, in the test process.
class FakeProvider {
public:
    // WrongState still sends a valid code, so the state is the only reason to refuse it.
    // AccessDenied sends the right state with an error in place of the code.
    enum class Answer { Code, WrongState, AccessDenied };
    Answer answer = Answer::Code;
    // Makes token() refuse even a request that is correct in every field.
    bool refuseTokenRequest = false;
    int exchangeRefusals = 0; // how many Google exchanges the service refuses first

    // What authorize() notes here is what token() checks against. Each authorise request
    // overwrites it, so the provider follows one sign-in at a time and only the latest code is
    // valid.
    QString issuedCode;
    QString challenge;
    QString challengeMethod;
    QString redirectUri;
    QUrlQuery authorizeQuery;
    QUrlQuery tokenForm;
    int tokenRequests = 0;

    RecordingHttpServer server;

    // The handler captures this, so the provider has to stay at its address while the server runs.
    // Set the switches above before signing in, as they are read when a request arrives.
    bool start()
    {
        server.setHandler([this](const RecordedRequest &r) { return handle(r); });
        return server.start();
    }

private:
    CannedReply handle(const RecordedRequest &r)
    {
        if (r.method == "GET" && r.path == "/oidc/authorize")
            return authorize(r);
        if (r.method == "POST" && r.path == "/oidc/token")
            return token(r);
        if (r.method == "POST" && r.path == "/api/auth/google") {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            // Refusals are used up before the token is looked at. With exchangeRefusals at 1, the
            // first exchange gets 401 whatever it sends and the second is judged on its ID token.
            if (exchangeRefusals > 0) {
                --exchangeRefusals;
                return {401, R"({"message":"Token audience mismatch"})"};
            }
            if (body.value("idToken").toString() != kIdToken)
                return {401, R"({"message":"Invalid Google token"})"};
            return {200, QJsonDocument(QJsonObject{{"token", kServiceToken}, {"displayName", "Google Angler"}})
                             .toJson(QJsonDocument::Compact)};
        }
        return {404, {}};
    }

    CannedReply authorize(const RecordedRequest &r)
    {
        authorizeQuery = r.query;
        // Fully decoded because the value arrives with its colons and slashes escaped, while it is
        // used below as a URL and compared in token() with another decoded value.
        redirectUri = r.query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        challenge = r.query.queryItemValue("code_challenge", QUrl::FullyDecoded);
        challengeMethod = r.query.queryItemValue("code_challenge_method", QUrl::FullyDecoded);
        const QString state = r.query.queryItemValue("state", QUrl::FullyDecoded);
        // Google's codes carry a slash, which must survive both hops.
        issuedCode = QStringLiteral("4/0Ab-%1").arg(QRandomGenerator::global()->generate());

        QUrl target(redirectUri);
        QUrlQuery back;
        switch (answer) {
        case Answer::Code:
            back.addQueryItem("code", issuedCode);
            back.addQueryItem("state", state);
            break;
        case Answer::WrongState:
            back.addQueryItem("code", issuedCode);
            back.addQueryItem("state", "forged-state");
            break;
        case Answer::AccessDenied:
            back.addQueryItem("error", "access_denied");
            back.addQueryItem("state", state);
            break;
        }
        target.setQuery(back);
        // The redirect carries the answer: following Location takes the browser to the address the
        // sign-in itself gave as redirect_uri.
        return {302, {}, {}, {{"Location", target.toEncoded()}}};
    }

    CannedReply token(const RecordedRequest &r)
    {
        // Counted before any check, so refused requests count too and a test can prove that none
        // was sent or that none was repeated.
        ++tokenRequests;
        tokenForm = QUrlQuery(QString::fromUtf8(r.body));
        auto field = [this](const char *key) { return tokenForm.queryItemValue(key, QUrl::FullyDecoded); };
        // The request must repeat the code and redirect address of the authorise step, and its
        // verifier must hash to the challenge sent there. Any mismatch gives the same
        // invalid_grant, so a test that fails here has to look at tokenForm to see which field was
        // off.
        const bool valid = !refuseTokenRequest && field("grant_type") == "authorization_code" &&
                           field("code") == issuedCode && field("redirect_uri") == redirectUri &&
                           field("client_id") == kClientId && challengeMethod == "S256" &&
                           s256(field("code_verifier")) == challenge;
        if (!valid)
            return {400, R"({"error":"invalid_grant"})"};
        // The lifetime of 3600 seconds keeps the credentials valid for longer than a test runs,
        // which the cache test depends on.
        return {200, QJsonDocument(QJsonObject{{"access_token", "google-access"},
                                               {"id_token", kIdToken},
                                               {"token_type", "Bearer"},
                                               {"expires_in", 3600}})
                         .toJson(QJsonDocument::Compact)};
    }
};

} // namespace

class TestGoogleSignIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pkceChallengeMatchesRfcExample();
    void signsInEndToEnd();
    void cachedCredentialsSkipTheBrowser();
    void refusedExchangeForgetsCachedCredentials();
    void wrongStateIsRefused();
    void deniedInBrowserIsCancel();
    void unfinishedSignInIsCancel();
    void refusedTokenRequestFailsFast();
    void portInUseFails();

private:
    GoogleSignInConfig config(std::chrono::milliseconds limit = 10s);
    std::unique_ptr<AuthService> makeService(const GoogleSignInConfig &config);

    // Held by pointer so that init() can replace each one. The client and the Google sign-in are
    // given raw pointers to the network manager and the secure store, so these must live as long
    // as any service a test makes.
    std::unique_ptr<FakeProvider> m_provider;
    std::unique_ptr<FakeBrowser> m_browser;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<ServiceClient> m_client;
    std::unique_ptr<InMemorySecureStore> m_secure;
    std::unique_ptr<InMemoryPreferenceStore> m_prefs;
    std::unique_ptr<LogCapture> m_log;
};

// Runs before each test, so no cached credentials, counters or opened pages carry over. The
// provider has to be started before the client is made, since the client takes its base URL.
void TestGoogleSignIn::init()
{
    m_provider = std::make_unique<FakeProvider>();
    QVERIFY(m_provider->start());
    m_browser = std::make_unique<FakeBrowser>();
    m_network = std::make_unique<QNetworkAccessManager>();
    m_client = std::make_unique<ServiceClient>(m_network.get(), m_provider->server.baseUrl());
    m_secure = std::make_unique<InMemorySecureStore>();
    m_prefs = std::make_unique<InMemoryPreferenceStore>();
    m_log = std::make_unique<LogCapture>();
}

// Runs after each test, including the failing ones, so every path through the sign-in is also
// checked for leaking the ID token, the service token or the access token into the log. On a match
// the offending line is printed.
void TestGoogleSignIn::cleanup()
{
    for (const QString &line : m_log->lines())
        QVERIFY2(!line.contains(kIdToken) && !line.contains(kServiceToken) && !line.contains("google-access"),
                 qPrintable(line));
    m_log.reset();
}

// Reads the provider and browser that init() made, so it can only be called from within a test. A
// test changes the returned copy when it needs another port.
GoogleSignInConfig TestGoogleSignIn::config(std::chrono::milliseconds limit)
{
    GoogleSignInConfig c;
    c.authorizationEndpoint = QUrl(m_provider->server.baseUrl() + "/oidc/authorize");
    c.tokenEndpoint = QUrl(m_provider->server.baseUrl() + "/oidc/token");
    c.clientId = kClientId;
    c.redirectPort = 0;
    c.timeLimit = limit;
    c.openUrl = m_browser->opener();
    return c;
}

std::unique_ptr<AuthService> TestGoogleSignIn::makeService(const GoogleSignInConfig &config)
{
    // The sign-in and the service share one secure store, which is why the tests find both the
    // cached Google credentials and the service token in m_secure.
    auto service = std::make_unique<AuthService>(
        *m_client, *m_secure, *m_prefs, GoogleOAuthSignIn::factory(config, m_network.get(), m_secure.get()), 5s);
    blockingWait(service->init());
    return service;
}

void TestGoogleSignIn::pkceChallengeMatchesRfcExample()
{
    QCOMPARE(pkceS256Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    const QString verifier = makePkceVerifier();
    // 64 characters lie within the 43 to 128 that PKCE allows, and the pattern below admits only
    // characters that need no escaping in a form.
    QCOMPARE(verifier.size(), 64);
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]+$").match(verifier).hasMatch());
    QVERIFY(makePkceVerifier() != verifier);
}

void TestGoogleSignIn::signsInEndToEnd()
{
    auto service = makeService(config());
    const AuthState state = blockingWait(service->signInWithGoogle());
    QCOMPARE(state, (AuthState{kServiceToken, "Google Angler"}));
    QVERIFY(m_log->contains(LogLevel::Info, "AuthService", "Authenticated as Google Angler"));

    // The authorise request.
    const QUrlQuery &q = m_provider->authorizeQuery;
    QCOMPARE(q.queryItemValue("response_type"), QStringLiteral("code"));
    QCOMPARE(q.queryItemValue("client_id"), kClientId);
    QCOMPARE(q.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("openid profile email"));
    QVERIFY(m_provider->redirectUri.startsWith("http://127.0.0.1:"));
    // Sets a lower bound only, so the state may grow without breaking the test.
    QVERIFY(q.queryItemValue("state").size() >= 16);
    QCOMPARE(m_provider->challengeMethod, QStringLiteral("S256"));
    // A SHA-256 digest has 32 bytes, which make 44 base64 characters with one padding sign, so 43
    // without it.
    QCOMPARE(m_provider->challenge.size(), 43);

    // The token request proved possession of the verifier behind the challenge.
    const QString verifier = m_provider->tokenForm.queryItemValue("code_verifier", QUrl::FullyDecoded);
    QCOMPARE(s256(verifier), m_provider->challenge);
    // A desktop program cannot keep a secret, so the verifier alone has to prove that the request
    // comes from whoever started the sign-in.
    QVERIFY(!m_provider->tokenForm.hasQueryItem("client_secret"));
    QCOMPARE(m_provider->tokenRequests, 1);
    QCOMPARE(m_browser->opened.size(), 1);
    QVERIFY(!m_browser->lastPage.isEmpty()); // the reply handler answered the browser

    // The ID token went to the service, and the credentials are cached under "token".
    const RecordedRequest exchange = m_provider->server.requests().last();
    QCOMPARE(exchange.path, QStringLiteral("/api/auth/google"));
    // Compares the whole object, so any extra field sent to the service would fail here.
    QCOMPARE(QJsonDocument::fromJson(exchange.body).object(), (QJsonObject{{"idToken", kIdToken}}));
    const QJsonObject cached = QJsonDocument::fromJson(m_secure->value("token").value_or("").toUtf8()).object();
    QCOMPARE(cached.value("idToken").toString(), kIdToken);
    QCOMPARE(m_secure->value("auth_jwt_token").value(), kServiceToken);

    // A fresh sign-in uses a fresh state and verifier.
    const QString firstState = q.queryItemValue("state");
    // Both values are copied before the second sign-in: q is a reference into the provider, and
    // the next authorise request overwrites it along with the challenge.
    const QString firstChallenge = m_provider->challenge;
    // Signing out drops the cached credentials. Without it the next sign-in would be served from
    // the cache and never ask for a new state or challenge.
    blockingWait(service->signOut());
    QVERIFY(!m_secure->contains("token"));
    blockingWait(service->signInWithGoogle());
    QVERIFY(m_provider->authorizeQuery.queryItemValue("state") != firstState);
    QVERIFY(m_provider->challenge != firstChallenge);
}

void TestGoogleSignIn::cachedCredentialsSkipTheBrowser()
{
    auto service = makeService(config());
    blockingWait(service->signInWithGoogle());
    QCOMPARE(m_browser->opened.size(), 1);
    // Signed in again without signing out: the cached, unexpired credentials serve.
    QCOMPARE(blockingWait(service->signInWithGoogle()), (AuthState{kServiceToken, "Google Angler"}));
    // Still 1 after two sign-ins, so the second one did not open a page.
    QCOMPARE(m_browser->opened.size(), 1);

    // Expired cached credentials send the user to the browser again.
    QJsonObject cached = QJsonDocument::fromJson(m_secure->value("token")->toUtf8()).object();
    // The expiry is in whole seconds since the epoch and is moved 10 seconds into the past: at
    // second 1000 it would become 990. The edited entry goes back into the store, so the test also
    // needs the sign-in to read the store again and not a copy in memory.
    cached.insert("expiresAt", double(QDateTime::currentSecsSinceEpoch() - 10));
    m_secure->set("token", QString::fromUtf8(QJsonDocument(cached).toJson()));
    blockingWait(service->signInWithGoogle());
    QCOMPARE(m_browser->opened.size(), 2);
}

void TestGoogleSignIn::refusedExchangeForgetsCachedCredentials()
{
    // The browser and token steps succeed here; only the service's exchange turns the ID token
    // down, once.
    m_provider->exchangeRefusals = 1;
    auto service = makeService(config());
    try {
        blockingWait(service->signInWithGoogle());
        // Reached only if nothing was thrown. QFAIL records the failure and returns from the test,
        // so the checks after the catch are not run.
        QFAIL("expected an AuthError");
    } catch (const AuthError &e) {
        // The message holds the status and the raw body of the service's reply, so a change to the
        // reply in handle() has to be made here too.
        QCOMPARE(e.message(), QStringLiteral(R"(Token exchange failed: 401 {"message":"Token audience mismatch"})"));
    }
    QVERIFY(!m_secure->contains("token"));
    // The next attempt goes through the browser again instead of resending the refused token.
    QCOMPARE(blockingWait(service->signInWithGoogle()), (AuthState{kServiceToken, "Google Angler"}));
    // The count of 2 is the proof: had the refused token been cached, the second sign-in would
    // have succeeded with the page opened only once.
    QCOMPARE(m_browser->opened.size(), 2);
}

void TestGoogleSignIn::wrongStateIsRefused()
{
    m_provider->answer = FakeProvider::Answer::WrongState;
    auto service = makeService(config());
    QElapsedTimer timer;
    timer.start();
    // A refused answer surfaces as GoogleSignInError, whereas a sign-in the user gave up is
    // reported as an AuthError saying it was cancelled.
    QVERIFY_THROWS_EXCEPTION(GoogleSignInError, blockingWait(service->signInWithGoogle()));
    // config() allows 10 seconds, so ending within 5 shows that the wrong state itself stopped the
    // sign-in.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed()))); // not the time limit
    // The code that came with the wrong state was a valid one, so zero requests means it was
    // dropped without being tried.
    QCOMPARE(m_provider->tokenRequests, 0);
    QCOMPARE(service->authState(), AuthState{});
    QVERIFY(!m_secure->contains("token"));
    QVERIFY(m_log->contains(LogLevel::Warning, "AuthService", "Google sign-in answer refused"));
}

void TestGoogleSignIn::deniedInBrowserIsCancel()
{
    // The answer carries the right state, so it passes as genuine and its error is taken as the
    // user's own choice, with the same message as an abandoned sign-in.
    m_provider->answer = FakeProvider::Answer::AccessDenied;
    auto service = makeService(config());
    try {
        blockingWait(service->signInWithGoogle());
        QFAIL("expected an AuthError");
    } catch (const AuthError &e) {
        QCOMPARE(e.message(), QStringLiteral("Sign-in cancelled"));
    }
    QCOMPARE(m_provider->tokenRequests, 0);
}

void TestGoogleSignIn::unfinishedSignInIsCancel()
{
    m_browser->visitPages = false; // the user closes the browser tab
    // The sign-in has to run into its time limit here, so the limit is cut from 10 seconds to 300
    // ms to keep the test short.
    auto service = makeService(config(300ms));
    try {
        blockingWait(service->signInWithGoogle());
        QFAIL("expected an AuthError");
    } catch (const AuthError &e) {
        QCOMPARE(e.message(), QStringLiteral("Sign-in cancelled"));
    }
    // The page was asked for once but never visited, so no redirect came back and only the time
    // limit could end the wait.
    QCOMPARE(m_browser->opened.size(), 1);
    QCOMPARE(service->authState(), AuthState{});
}

void TestGoogleSignIn::refusedTokenRequestFailsFast()
{
    // The browser step still succeeds and delivers a good code; the failure comes afterwards, from
    // the 400 to the token request.
    m_provider->refuseTokenRequest = true;
    auto service = makeService(config());
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(GoogleSignInError, blockingWait(service->signInWithGoogle()));
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    // Exactly one request: the refusal is final and is not tried again.
    QCOMPARE(m_provider->tokenRequests, 1);
    QCOMPARE(service->authState(), AuthState{});
}

void TestGoogleSignIn::portInUseFails()
{
    // Keeps its port for the whole test. Listening on port 0 lets the system choose a free one,
    // which serverPort() then reports, so the clash below does not depend on a fixed number.
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
    GoogleSignInConfig c = config();
    c.redirectPort = occupant.serverPort();
    // Making the service still works with the port taken; the clash appears only when the sign-in
    // starts to listen.
    auto service = makeService(c);
    QVERIFY_THROWS_EXCEPTION(GoogleSignInError, blockingWait(service->signInWithGoogle()));
    // The listener is set up before the page is opened, so the user is not sent to a sign-in whose
    // answer could not be received.
    QVERIFY(m_browser->opened.isEmpty());
}

QTEST_GUILESS_MAIN(TestGoogleSignIn)
#include "test_google_sign_in.moc"
