// A newcomer's first run against the local stand-in service: the wizard, registering an account,
// the shell; then the next start opens the shell directly from the stored sign-in.
#include <QtTest>

#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include "app_fixture.h"
#include "standin.h"
#include "utils/log.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

using testsupport::AppFixture;

namespace {
// Clicks a text field and types into it as a user would.
void typeInto(AppFixture &app, const QString &field, const QString &text)
{
    QVERIFY2(app.click(field), qPrintable(field));
    for (const QChar c : text)
        QTest::keyClick(app.window(), c.toLatin1());
}
} // namespace

class TestFirstRunStandIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerReachesShellAndTheNextStartKeepsTheSignIn();
};

void TestFirstRunStandIn::registerReachesShellAndTheNextStartKeepsTheSignIn()
{
    testsupport::StandIn service;
    QVERIFY(service.started());

    QHash<QString, QString> storedSignIn;
    QString root;
    {
        LogCapture log;
        AppFixture app({.serviceBaseUrl = service.baseUrl()});
        QVERIFY2(app.start(), qPrintable(app.errors()));
        QTRY_COMPARE(app.gatePage(), QStringLiteral("setup"));
        QVERIFY(app.click("setup_next_step_0"));
        app.settle(400);
        QVERIFY(app.click("setup_next_step_1"));
        app.settle(400);
        app.platform.folderAnswers << std::optional<QString>(app.rootPath());
        QVERIFY(app.click("setup_pick_custom_folder"));
        app.settle(100);
        QVERIFY(app.click("setup_next_step_2"));
        QTRY_COMPARE(app.gatePage(), QStringLiteral("signIn"));

        QVERIFY(app.click("auth_email_mode"));
        app.settle(100);
        QVERIFY(app.click("auth_to_register"));
        app.settle(100);
        typeInto(app, "auth_display_name", "Ann Angler");
        typeInto(app, "auth_email", "ann@example.com");
        typeInto(app, "auth_password", "tight-lines-42");
        typeInto(app, "auth_confirm_password", "tight-lines-42");
        // Return in the last field submits the form, as the button would.
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(app.gatePage(), QStringLiteral("shell"), 10000);
        QCOMPARE(app.services().auth().property("displayName").toString(), QStringLiteral("Ann Angler"));
        QVERIFY(app.findItem("appShell"));
        QVERIFY2(app.errors().isEmpty(), qPrintable(app.errors()));

        // The tokens went to the secure store, never to the preferences.
        storedSignIn = app.secureStore.values();
        QVERIFY(!storedSignIn.value("auth_jwt_token").isEmpty());
        for (const QString &token : storedSignIn) {
            for (const QString &key : {QStringLiteral("library_root_path"), QStringLiteral("home_country")})
                QVERIFY(app.preferences.getString(key) != std::optional<QString>(token));
        }
        QCOMPARE(log.messages(LogLevel::Info, QStringLiteral("ColdStart")).size(), 1);
    }

    // The next start: the saved root and the stored sign-in open the shell directly.
    AppFixture again({.savedRoot = true, .serviceBaseUrl = service.baseUrl()});
    for (auto it = storedSignIn.cbegin(); it != storedSignIn.cend(); ++it)
        again.secureStore.set(it.key(), it.value());
    QVERIFY2(again.start(), qPrintable(again.errors()));
    QTRY_COMPARE(again.gatePage(), QStringLiteral("shell"));
    QCOMPARE(again.services().auth().property("displayName").toString(), QStringLiteral("Ann Angler"));
}

QTEST_MAIN(TestFirstRunStandIn)
#include "test_first_run_standin.moc"
