/*
 * Passes two start-up calls from QML on to the service graph and the cold-start stopwatch, which
 * setStopwatch() leaves on the engine for create() to pick up.
 */
#include "app_facade.h"

#include <QQmlEngine>

#include "cold_start.h"
#include "qml_singletons.h"

namespace {
const char *kStopwatchProperty = "_lunkerlogStopwatch";
} // namespace

AppFacade::AppFacade(AppServices &services, ColdStartStopwatch *stopwatch, QObject *parent)
    : QObject(parent), m_services(services), m_stopwatch(stopwatch)
{
}

void AppFacade::setStopwatch(QQmlEngine &engine, ColdStartStopwatch *stopwatch)
{
    engine.setProperty(kStopwatchProperty, QVariant::fromValue(static_cast<void *>(stopwatch)));
}

AppFacade *AppFacade::create(QQmlEngine *engine, QJSEngine *)
{
    // An unset property yields a null pointer, which firstUsefulFrame() tolerates. The void
    // pointer carries no type, so both casts must name the same class.
    auto *stopwatch = static_cast<ColdStartStopwatch *>(engine->property(kStopwatchProperty).value<void *>());
    return new AppFacade(servicesOf(engine), stopwatch); // the engine owns it
}

void AppFacade::userInterfaceStarted()
{
    m_services.startSettings();
}

void AppFacade::firstUsefulFrame()
{
    if (m_stopwatch)
        m_stopwatch->reachFirstUsefulFrame();
}
