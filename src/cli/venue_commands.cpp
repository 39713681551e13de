#include "venue_commands.h"

#include <stdexcept>

#include "app/app_services.h"
#include "utils/coro.h"
#include "utils/log.h"

namespace cli {
namespace {
QString clean(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

void listVenues(AppServices &services, QTextStream &out)
{
    const QList<Venue> &venues = services.venueList().venues();
    // The derived venue values follow the catch holder: the matches are the application's own.
    const VenueDerivedState &derived = services.venueDerived();
    out << "id\tname\ttype\tcountry\tcatches\n";
    for (int i = 0; i < venues.size(); ++i) {
        const Venue &v = venues.at(i);
        out << clean(v.id) << '\t' << clean(v.name) << '\t' << venueTypeName(v.type) << '\t' << clean(v.country)
            << '\t' << derived.venueCatchesAt(i).size() << '\n';
    }
}

void syncPopularVenues(AppServices &services, const QString &countryCode, QTextStream &out)
{
    // The store logs its outcome rather than returning it; the command reads it back.
    LogCapture log;
    blockingWait(services.venueStore().syncPopularVenues(countryCode));
    for (const LogRecord &r : log.records()) {
        if (r.tag != QLatin1String("VenueStorage"))
            continue;
        if (r.level == LogLevel::Info && r.message.startsWith(QLatin1String("Popular sync")))
            out << r.message << '\n';
        if (r.level != LogLevel::Info)
            throw std::runtime_error((r.message + (r.error ? QStringLiteral(": ") + *r.error : QString()))
                                         .toStdString());
    }
}
} // namespace cli
