#pragma once
// Pointing a controller at one of its inputs (an object QML sets): it stops following the old
// object's signals and follows `signal` of the new one. Gives false when `value` is held already.

#include <QObject>
#include <QPointer>

template <class Source, class Receiver, class Signal, class Slot>
bool followSource(QPointer<Source> &held, Source *value, Receiver *receiver, Signal signal, Slot slot)
{
    if (held == value)
        return false;
    if (held)
        QObject::disconnect(held, nullptr, receiver, nullptr);
    held = value;
    if (value)
        QObject::connect(value, signal, receiver, slot);
    return true;
}
