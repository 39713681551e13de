// Composition root: builds the services once, hands them to QML and opens the window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

#include "utils/log.h"

Q_IMPORT_QML_PLUGIN(LunkerlogPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lunkerlog"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lunkerlog"));
    QGuiApplication::setOrganizationDomain(QStringLiteral("lunkerlog.com"));
    Log::installQtMessageSink();

    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Lunkerlog/qml/Main.qml")));
    return app.exec();
}
