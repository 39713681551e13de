#pragma once
// The cold-start stopwatch: started first thing at entry, stopped (once per process) when the root
// gate first shows a screen with content, which writes the one "ColdStart" log line.

#include <QElapsedTimer>

class ColdStartStopwatch {
public:
    void start() { m_timer.start(); }
    bool isRunning() const { return m_timer.isValid(); }
    // Logs "First useful frame reached in Nms" the first time; later calls do nothing.
    void reachFirstUsefulFrame();

private:
    QElapsedTimer m_timer;
};
