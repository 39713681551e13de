/*
 * Reports the elapsed time once: invalidating the timer before logging makes later or unstarted
 * calls return early.
 */
#include "cold_start.h"

#include "utils/log.h"

void ColdStartStopwatch::reachFirstUsefulFrame()
{
    if (!m_timer.isValid())
        return;
    const qint64 elapsed = m_timer.elapsed();
    m_timer.invalidate();
    Log::info(QStringLiteral("ColdStart"),
              QStringLiteral("First useful frame reached in ") + QString::number(elapsed) + QStringLiteral("ms"));
}
