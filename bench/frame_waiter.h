// Watching a window from a benchmark: waiting for its next rendered frame without spinning (the
// event loop sleeps until an event arrives; a slow timer wakes it when nothing renders), so a
// benchmark that waits takes no core from the threads it measures, and finding the visible items
// of a name.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace benchlib {

// The visible items named `name` in the visual tree under `item` (view delegates have no QObject
// parent, so the visual tree is the one to walk).
inline void visibleNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        visibleNamed(child, name, out);
}

class FrameWaiter {
public:
    explicit FrameWaiter(QQuickWindow *window)
    {
        QObject::connect(window, &QQuickWindow::afterRendering, window, [this] { ++m_frames; }, Qt::DirectConnection);
        m_wake.start(50);
    }

    int frames() const { return m_frames; }

    // Waits until a frame after the current one is rendered or the clock reaches `deadline`
    // milliseconds; returns whether a frame came.
    bool next(const QElapsedTimer &clock, qint64 deadline)
    {
        const int before = m_frames;
        while (m_frames == before && clock.elapsed() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return m_frames != before;
    }

    // Waits until `done()` holds, looking once per rendered frame; returns whether it held.
    template <typename Done>
    bool until(const QElapsedTimer &clock, qint64 deadline, Done done)
    {
        while (!done())
            if (!next(clock, deadline))
                return false;
        return true;
    }

private:
    int m_frames = 0;
    QTimer m_wake;
};

} // namespace benchlib
