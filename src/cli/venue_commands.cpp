#include "venue_commands.h"

#include <QFileInfo>
#include <QNetworkAccessManager>

#include <stdexcept>

#include "data/catches_dao.h"
#include "data/journal_database.h"
#include "domain/spatial.h"
#include "services/database_service.h"
#include "services/service_client.h"
#include "utils/coro.h"
#include "utils/log.h"
#include "venues/providers/venue_values.h"
#include "venues/services/venue_storage_service.h"

namespace cli {
namespace {
QList<Catch> journalCatches(const QString &root)
{
    const QString path = DatabaseService::libraryPathFor(root) + QStringLiteral("/journal.db");
    if (!QFileInfo(path).isFile())
        return {};
    auto db = JournalDatabase::forPath(path);
    return db->catchesDao().getAll();
}

QString clean(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

void listVenues(const QString &root, QTextStream &out)
{
    QNetworkAccessManager network;
    const ServiceClient client(&network, defaultServiceBaseUrl());
    VenueStorageService store(client);
    blockingWait(store.configure(root));
    const QList<Venue> venues = blockingWait(store.loadAll());
    const QList<Catch> catches = journalCatches(root);
    const QList<QList<int>> matched = venueCatchIndices(venues, catches);

    out << "id\tname\ttype\tcountry\tcatches\n";
    for (int i = 0; i < venues.size(); ++i) {
        const Venue &v = venues.at(i);
        out << clean(v.id) << '\t' << clean(v.name) << '\t' << venueTypeName(v.type) << '\t' << clean(v.country)
            << '\t' << matched.at(i).size() << '\n';
    }
}

void syncPopularVenues(const QString &root, const QString &countryCode, const QString &serviceUrl,
                       QTextStream &out)
{
    QNetworkAccessManager network;
    const ServiceClient client(&network, serviceUrl);
    VenueStorageService store(client);
    blockingWait(store.configure(root));

    // The store logs its failures rather than raising them; the command reads them back.
    LogCapture log;
    blockingWait(store.syncPopularVenues(countryCode));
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
