#pragma once
// The shared venue catalogue: seeded from resources/devservice/venues.json into SQLite on first
// start, searched page by page, searched by distance, listed by popularity per country, fetched
// one by one and compared by version.

#include "http_support.h"

class QHttpServerRequest;

namespace devservice {

class VenuesApi {
public:
    explicit VenuesApi(ServiceContext &context);

    Reply search(const QHttpServerRequest &request);
    Reply nearby(const QHttpServerRequest &request);
    Reply popular(const QHttpServerRequest &request);
    Reply venue(const QString &id);
    Reply checkUpdates(const QHttpServerRequest &request);

    // Loads the seed catalogue (a JSON array of venue package objects) when the table is empty;
    // gives the number of venues stored.
    int seedIfEmpty(const QByteArray &seedJson);

private:
    ServiceContext &m_ctx;
};

} // namespace devservice
