#pragma once
// A derived value kept until one of the objects it watches changes: it is recomputed when read
// after a change, and `changed()` tells its watchers at once. DerivedValueBase carries the signal
// (a class template cannot be a Q_OBJECT); DerivedValue<T> holds the value.
//
// A value whose owner computes it off the UI thread (setStaleWhileDirty) is not recomputed when
// read after a change once it has a value: the reader gets the last value until the owner sets the
// new one with set(), which tells the watchers again.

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
    bool isDirty() const { return m_dirty; }
    void setStaleWhileDirty(bool stale) { m_staleWhileDirty = stale; }

Q_SIGNALS:
    void changed();

protected:
    void invalidate()
    {
        m_dirty = true;
        Q_EMIT changed();
    }
    mutable bool m_dirty = true;
    mutable bool m_hasValue = false;
    bool m_staleWhileDirty = false;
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
        if (m_dirty && !(m_staleWhileDirty && m_hasValue)) {
            m_value = m_compute();
            m_dirty = false;
            m_hasValue = true;
        }
        return m_value;
    }
    // A value computed elsewhere from the current inputs.
    void set(T value)
    {
        m_value = std::move(value);
        m_dirty = false;
        m_hasValue = true;
        Q_EMIT changed();
    }

private:
    std::function<T()> m_compute;
    mutable T m_value{};
};
