#pragma once
// App: the window's own calls into the graph at start-up. Everything else QML reads is a typed
// singleton of its own (qml_singletons.h).

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppServices;
class ColdStartStopwatch;
class QQmlEngine;
class QJSEngine;

class AppFacade : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON

public:
    AppFacade(AppServices &services, ColdStartStopwatch *stopwatch, QObject *parent = nullptr);
    static AppFacade *create(QQmlEngine *engine, QJSEngine *);
    // The stopwatch the facade of `engine` stops; set before the engine loads (may be null).
    static void setStopwatch(QQmlEngine &engine, ColdStartStopwatch *stopwatch);

    // The window has started: the settings holder may now take the preference store.
    Q_INVOKABLE void userInterfaceStarted();
    // The root gate shows a screen with content for the first time (stops the cold-start stopwatch).
    Q_INVOKABLE void firstUsefulFrame();

private:
    AppServices &m_services;
    ColdStartStopwatch *m_stopwatch;
};
