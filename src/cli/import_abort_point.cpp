/*
 * Turns an environment variable into a countdown over log lines and ends the process when it
 * reaches zero. The constructor registers the object as a log sink only when the whole value is
 * usable, write() counts the matching lines, and the destructor unregisters it.
 */
#include "import_abort_point.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace cli {

ImportAbortPoint::ImportAbortPoint()
{
    // An unset variable splits into one empty part, so the size test returns.
    const QStringList parts = qEnvironmentVariable(kVariable).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return;
    bool ok = false;
    const int n = parts[1].toInt(&ok);
    if (!ok || n < 1)
        return;
    const QString point = parts[0];
    if (point == QLatin1String("copy")) {
        m_tag = QStringLiteral("PhotoLibrary");
        m_prefixes = {QStringLiteral("Imported photo: "), QStringLiteral("Imported pending photo: ")};
    } else if (point == QLatin1String("catch")) {
        m_tag = QStringLiteral("CatchProvider");
        m_prefixes = {QStringLiteral("Added catch: ")};
    } else if (point == QLatin1String("trip")) {
        m_tag = QStringLiteral("TripProvider");
        m_prefixes = {QStringLiteral("Created trip for ")};
    } else if (point == QLatin1String("weather")) {
        m_tag = QStringLiteral("TripProvider");
        m_prefixes = {QStringLiteral("Weather fetched for trip ")};
    } else {
        return;
    }
    m_remaining = n;
    m_installed = true;
    Log::addSink(this);
}

ImportAbortPoint::~ImportAbortPoint()
{
    if (m_installed)
        Log::removeSink(this);
}

void ImportAbortPoint::write(const LogRecord &record)
{
    if (m_remaining <= 0 || record.tag != m_tag)
        return;
    for (const QString &prefix : std::as_const(m_prefixes)) {
        // Only a matching line counts down: catch:3 goes to 2, 1, then 0 on the third.
        if (record.message.startsWith(prefix) && --m_remaining == 0) {
            // _Exit need not write out stdio buffers, so stdout is flushed first.
            std::fflush(stdout);
            std::_Exit(kExitStatus);
        }
    }
}

} // namespace cli
