// Composition root: builds the object graph once, hands it to QML and opens the window.
//   lunkerlog              the application
//   lunkerlog --self-test  loads the QML module and every screen offscreen, with in-memory stores
//                          and a temporary library, and exits 0 when all of them load
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include "app/app_services.h"
#include "app_facade.h"
#include "cold_start.h"
#include "qml_singletons.h"
#include "qt_platform_services.h"
#include "self_test.h"
#include "services/preference_store.h"
#include "services/secure_store.h"
#include "utils/log.h"
#include "utils/dates.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    ColdStartStopwatch stopwatch;
    stopwatch.start();

    const bool selfTest = argc > 1 && qstrcmp(argv[1], "--self-test") == 0;
    if (selfTest && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lunkerlog"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lunkerlog"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("lunkerlog.com"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Log::installQtMessageSink();
    QQuickStyle::setStyle(QStringLiteral("Material"));

    if (selfTest)
        return runSelfTest(app);

    QtPlatformServices platform;
    QSettingsPreferenceStore preferences;
    KeychainSecureStore secureStore;
    AppServicesOptions options;
    options.preferences = &preferences;
    options.secureStore = &secureStore;
    options.platform = &platform;
    options.settingsWaitForStart = true;
    options.retryOwedWeather = true;
    AppServices services(options);

    QQmlApplicationEngine engine;
    exposeToQml(services, engine);
    AppFacade::setStopwatch(engine, &stopwatch);
    platform.setEngine(&engine);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&platform](QObject *root, const QUrl &) {
        platform.setParentWindow(qobject_cast<QQuickWindow *>(root));
    });

    // The country registry and the stored sign-in are read before the window opens.
    QCoro::connect(services.start(), &engine, [&engine] {
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/Main.qml")));
    });
    return app.exec();
}
