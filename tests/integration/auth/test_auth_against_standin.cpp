// The account service against the local stand-in service: e-mail sign-up and sign-in, the Google
// flow through the stand-in's development OpenID provider, and account deletion.
#include <QtTest>

#include <QNetworkAccessManager>

#include "dev_service.h"
#include "fake_browser.h"
#include "services/auth_service.h"
#include "services/google_sign_in.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/coro.h"
#include "utils/log.h"

using namespace std::chrono_literals;
using testsupport::FakeBrowser;

// Qt Test runs the slots in the order they are declared. The stores, the browser and the service
// outlive each test, so a test has to end signed out and use its own e-mail address: a session or
// account left behind would be there for the next one.
class TestAuthAgainstStandIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registerLoginDelete();
    void googleEndToEnd();
    void repeatedWrongPasswordsShowTheWaitMessage();

private:
    std::unique_ptr<AuthService> makeService(const GoogleSignInConfig &config);

    QTemporaryDir m_data;
    std::unique_ptr<DevService> m_service;
    QNetworkAccessManager m_network;
    // Declared after m_network and m_service because it is built from both; members are destroyed
    // in reverse order, so the client goes first.
    std::unique_ptr<ServiceClient> m_client;
    InMemorySecureStore m_secure;
    InMemoryPreferenceStore m_prefs;
    FakeBrowser m_browser;
};

// Runs once, before the tests; if its QVERIFY fails, Qt Test skips them all. The client is made
// last because it needs the base URL of a service that is already running.
void TestAuthAgainstStandIn::initTestCase()
{
    DevServiceConfig config;
    config.port = 0;
    config.dataDir = m_data.path();
    m_service = std::make_unique<DevService>(config);
    QVERIFY(m_service->start() != 0);
    m_client = std::make_unique<ServiceClient>(&m_network, m_service->baseUrl());
}

std::unique_ptr<AuthService> TestAuthAgainstStandIn::makeService(const GoogleSignInConfig &config)
{
    auto service = std::make_unique<AuthService>(*m_client, m_secure, m_prefs,
                                                 GoogleOAuthSignIn::factory(config, &m_network, &m_secure), 15s);
    // Waits here so that a test never gets a service whose init is still under way.
    blockingWait(service->init());
    return service;
}

void TestAuthAgainstStandIn::registerLoginDelete()
{
    GoogleSignInConfig google;
    // This test never signs in with Google, so the opener just reports that no page was opened.
    google.openUrl = [](const QUrl &) { return false; };
    auto auth = makeService(google);

    const AuthState registered =
        blockingWait(auth->registerWithEmailPassword("ann@example.com", "correct horse battery", "Ann"));
    QVERIFY(registered.isSignedIn());
    QCOMPARE(registered.displayName.value_or(QString()), QStringLiteral("Ann"));
    QVERIFY(AuthService::_extractJwtSubject(*registered.token).has_value());

    // The same e-mail again is refused with the service's message.
    QString conflict;
    // There is no explicit failure after the call: if nothing is thrown, conflict stays empty and
    // the check below fails. That one check covers both a missing refusal and a refusal without
    // text.
    try {
        blockingWait(auth->registerWithEmailPassword("ann@example.com", "another password", "Ann"));
    } catch (const AuthError &e) {
        conflict = e.message();
    }
    QVERIFY(!conflict.isEmpty());

    // Registering has already signed the user in, so without this the password checks below would
    // start from a signed-in state.
    blockingWait(auth->signOut());
    QVERIFY(!auth->authState().isSignedIn());
    QVERIFY_THROWS_EXCEPTION(AuthError, blockingWait(auth->loginWithEmailPassword("ann@example.com", "wrong")));
    QVERIFY(blockingWait(auth->loginWithEmailPassword("ann@example.com", "correct horse battery")).isSignedIn());

    // Needs the sign-in made just above. The last check repeats a password that worked a moment
    // ago, so its refusal shows that the account is gone from the service and not only from the
    // local state.
    blockingWait(auth->deleteAccount());
    QVERIFY(!auth->authState().isSignedIn());
    QVERIFY_THROWS_EXCEPTION(AuthError,
                             blockingWait(auth->loginWithEmailPassword("ann@example.com", "correct horse battery")));
}

void TestAuthAgainstStandIn::repeatedWrongPasswordsShowTheWaitMessage()
{
    GoogleSignInConfig google;
    google.openUrl = [](const QUrl &) { return false; };
    auto auth = makeService(google);
    // A separate account, so the failures counted here do not mix with those of the other tests.
    blockingWait(auth->registerWithEmailPassword("gus@example.com", "correct horse battery", "Gus"));
    blockingWait(auth->signOut());

    QStringList messages;
    for (int i = 0; i < 6; ++i) {
        try {
            blockingWait(auth->loginWithEmailPassword("gus@example.com", "wrong"));
        } catch (const AuthError &e) {
            messages << e.message();
        }
    }
    // Six messages from six attempts show that each attempt threw an AuthError. Only the first and
    // the last text are checked: the first is the plain refusal, and by the sixth the service asks
    // for a wait of 1 second.
    QCOMPARE(messages.size(), 6);
    QCOMPARE(messages.first(), QStringLiteral("Invalid email or password"));
    QCOMPARE(messages.last(), QStringLiteral("Too many failed sign-in attempts. Try again in 1 second."));
    QVERIFY(!auth->authState().isSignedIn());
}

void TestAuthAgainstStandIn::googleEndToEnd()
{
    GoogleSignInConfig google;
    google.authorizationEndpoint = QUrl(m_service->baseUrl() + "/oidc/authorize");
    google.tokenEndpoint = QUrl(m_service->baseUrl() + "/oidc/token");
    google.clientId = QStringLiteral("lunkerlog-desktop-dev");
    google.redirectPort = 0;
    google.timeLimit = 20s;
    google.openUrl = m_browser.opener();
    auto auth = makeService(google);

    // Started before the sign-in, so the scan for the token further down covers the whole flow.
    LogCapture log;
    const AuthState state = blockingWait(auth->signInWithGoogle());
    QVERIFY(state.isSignedIn());
    QCOMPARE(m_browser.opened.size(), 1);
    const QUrlQuery asked(m_browser.opened.first());
    QCOMPARE(asked.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    QVERIFY(!asked.queryItemValue("state").isEmpty());

    // The stand-in's token works for the signed-in requests.
    const HeaderList headers = auth->authHeaders();
    QCOMPARE(headers.first().first, QByteArray("Authorization"));
    QVERIFY(headers.first().second.startsWith("Bearer "));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(*state.token), "a token reached the log");
    // Deletes through the session that Google sign-in made, and leaves the shared stores without a
    // signed-in user for the next test.
    blockingWait(auth->deleteAccount());
    QVERIFY(!auth->authState().isSignedIn());
}

QTEST_GUILESS_MAIN(TestAuthAgainstStandIn)
#include "test_auth_against_standin.moc"
