#pragma once
// A derived value kept until one of the objects it watches changes: it is recomputed when read
// after a change, and `changed()` tells its watchers at once. DerivedValueBase carries the signal
// (a class template cannot be a Q_OBJECT); DerivedValue<T> holds the value.

#include <QObject>

#include <functional>

class DerivedValueBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    template <typename Sender, typename Signal>
    void watch(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &DerivedValueBase::invalidate);
    }

Q_SIGNALS:
    void changed();

protected:
    void invalidate()
    {
        m_dirty = true;
        Q_EMIT changed();
    }
    mutable bool m_dirty = true;
};

template <typename T>
class DerivedValue : public DerivedValueBase {
public:
    DerivedValue(std::function<T()> compute, QObject *parent = nullptr)
        : DerivedValueBase(parent), m_compute(std::move(compute))
    {
    }
    const T &value() const
    {
        if (m_dirty) {
            m_value = m_compute();
            m_dirty = false;
        }
        return m_value;
    }

private:
    std::function<T()> m_compute;
    mutable T m_value{};
};
