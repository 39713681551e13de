// Venue catalogue figures: the catches of every venue (grid prefilter against the brute-force
// rule, in the same run), viewport queries on a large venue database, and the popular-venue sync.
// Usage: bench_venues [--quick]   (--quick runs the brute force on a tenth of the catches)

#include "../tests/integration/venues/fake_venue_service.h"
#include "domain/spatial.h"
#include "utils/coro.h"
#include "venues/services/venue_storage_service.h"
#include "utils/dates.h"

#include <GeographicLib/Geodesic.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <random>

namespace {

// CPU time of this process in milliseconds: the machine may be shared, so wall time alone misleads.
double cpuMs()
{
    timespec ts{};
    // The process clock adds up the CPU time of all threads, so parallel work can exceed the wall
    // time. Callers use only the difference between two readings.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

GeoPosition offset(double lat, double lng, double azimuth, double km)
{
    GeoPosition p;
    // Solves the direct geodesic problem: from a start point, an azimuth in degrees clockwise from
    // north and a distance in metres, it writes the end point into p.
    GeographicLib::Geodesic::WGS84().Direct(lat, lng, azimuth, km * 1000.0, p.latitude, p.longitude);
    return p;
}

// Makes a venue without an outline; callers add boundary points where they want them. The id comes
// from i, so i must differ within one list.
Venue makeVenue(int i, double lat, double lng)
{
    Venue v;
    v.id = QStringLiteral("venue-%1").arg(i);
    v.name = QStringLiteral("Venue %1").arg(i);
    v.country = "IE";
    v.latitude = lat;
    v.longitude = lng;
    return v;
}

BoundaryPoints outline(std::mt19937_64 &rng, double lat, double lng, int n, double maxKm)
{
    std::uniform_real_distribution<double> uni(0, 1);
    std::vector<double> angles(n);
    for (auto &a : angles)
        a = 360 * uni(rng);
    // Sorted angles make the points go once round the centre; in random order the edges would
    // cross each other. The first point is not repeated at the end.
    std::sort(angles.begin(), angles.end());
    BoundaryPoints points;
    for (double a : angles) {
        // Each point lies between 20% and 100% of maxKm from the centre, which gives an uneven
        // outline that still surrounds a real area.
        const GeoPosition p = offset(lat, lng, a, maxKm * (0.2 + 0.8 * uni(rng)));
        points.append({p.latitude, p.longitude});
    }
    return points;
}

// Runs the prefilter and the brute force on the same generated data, compares their answers and
// prints CPU times.
void benchCatchesOfVenues(bool quick)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> uni(0, 1);
    QList<Venue> venues;
    for (int i = 0; i < 5000; ++i) {
        const double lat = 51.5 + 3.5 * uni(rng), lng = -10.5 + 5 * uni(rng);
        Venue v = makeVenue(i, lat, lng);
        // One draw picks the kind of venue: 25% get a small outline of up to 3.5 km, 5% a large
        // one of 10 to 50 km, and the remaining 70% none. Outlines have 3 to 50 points.
        const double kind = uni(rng);
        if (kind < 0.25)
            v.boundaryPoints = outline(rng, lat, lng, 3 + int(uni(rng) * 48), 0.5 + 3 * uni(rng));
        else if (kind < 0.30)
            v.boundaryPoints = outline(rng, lat, lng, 3 + int(uni(rng) * 48), 10 + 40 * uni(rng));
        venues.append(v);
    }
    QList<GeoPosition> catches;
    for (int i = 0; i < 10000; ++i) {
        // Half the catches are placed within 3 km of a random venue so that there are plenty of
        // matches; the others fall anywhere in the same box.
        const Venue &v = venues[int(uni(rng) * venues.size())];
        if (uni(rng) < 0.5)
            catches.append(offset(v.latitude, v.longitude, 360 * uni(rng), 3 * uni(rng)));
        else
            catches.append({51.5 + 3.5 * uni(rng), -10.5 + 5 * uni(rng)});
    }

    double cpu0 = cpuMs();
    const auto fast = positionIndicesByVenue(venues, catches);
    const double fastMs = cpuMs() - cpu0;

    // The quick run takes the first 1,000 catches. Taking them from the front keeps their indices
    // equal to those in the full list, which the comparison below relies on.
    const QList<GeoPosition> bruteCatches = quick ? catches.mid(0, catches.size() / 10) : catches;
    cpu0 = cpuMs();
    const auto brute = positionIndicesByVenueBruteForce(venues, bruteCatches);
    const double bruteMs = cpuMs() - cpu0;
    // Brute-force time grows with the number of catches, so a quick run is multiplied by 10,000 /
    // 1,000 = 10 before the speed-up is worked out.
    const double scale = double(catches.size()) / bruteCatches.size();

    // Same answer on the part both computed.
    qsizetype matches = 0;
    bool same = true;
    for (int v = 0; v < venues.size(); ++v) {
        QList<int> prefix;
        for (int c : fast[v])
            if (c < bruteCatches.size())
                prefix.append(c);
        // List equality also compares order, so both functions must return the catches of a venue
        // in the same order to count as identical.
        same = same && prefix == brute[v];
        matches += fast[v].size();
    }
    std::printf("catches of every venue: %lld catches x %lld venues, %lld matches\n", qlonglong(catches.size()),
                qlonglong(venues.size()), qlonglong(matches));
    std::printf("  prefilter (grid + exact rule): %10.1f ms CPU\n", fastMs);
    std::printf("  brute force (every pair)     : %10.1f ms CPU%s\n", bruteMs * scale,
                quick ? "  (measured on 1/10 of the catches, scaled)" : "");
    std::printf("  speed-up                     : %10.0fx   results identical: %s\n", bruteMs * scale / fastMs,
                same ? "yes" : "NO");
}

void benchFindInBounds(VenueStorageService &store, const QString &root)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> uni(0, 1);
    QList<Venue> venues;
    venues.reserve(100000);
    for (int i = 0; i < 100000; ++i) {
        Venue v = makeVenue(i, 35 + 35 * uni(rng), -10 + 40 * uni(rng));
        // Every fourth venue gets a small triangle, so 25,000 of the stored venues carry boundary
        // points.
        if (i % 4 == 0)
            v.boundaryPoints = BoundaryPoints{{v.latitude + 0.01, v.longitude}, {v.latitude, v.longitude + 0.02},
                                              {v.latitude - 0.01, v.longitude - 0.01}};
        venues.append(v);
    }
    blockingWait(store.configure(root));
    std::printf("findInBounds on 100,000 venues\n");
    QElapsedTimer t;
    t.start();
    // Stored through a second connection's DAO in one batch.
    {
        // This path must name the database the store opened under root, or the queries below would
        // not see these venues.
        auto db = VenueDatabase::forPath(root + "/Lunkerlog/venue.db");
        VenuesDao(*db).upsertMany(venues);
    }
    std::printf("  storing 100,000 venues in one batch: %.0f ms\n", t.nsecsElapsed() / 1e6);

    for (const auto &[label, height, width] : {std::tuple{"city view (0.1 x 0.2 deg)", 0.1, 0.2},
                                               std::tuple{"region view (0.5 x 1 deg)", 0.5, 1.0},
                                               std::tuple{"country view (3 x 5 deg)", 3.0, 5.0}}) {
        const int queries = 300;
        qsizetype found = 0;
        const double cpu0 = cpuMs();
        t.restart();
        for (int q = 0; q < queries; ++q) {
            // The corner's range shrinks by the view's size, keeping each view inside the area
            // filled with venues. For the country view, south stays below 67, so north stays below
            // 70.
            const double south = 35 + (35 - height) * uni(rng), west = -10 + (40 - width) * uni(rng);
            found += blockingWait(store.findInBounds(south + height, west + width, south, west)).size();
        }
        // Both times are averages over the 300 queries. As a check on the answers, a city view
        // covers 0.02 of 1,400 square degrees, so about 1.4 of the 100,000 venue positions lie in
        // it.
        const double wall = t.nsecsElapsed() / 1e6 / queries, cpu = (cpuMs() - cpu0) / queries;
        std::printf("  %-28s %8.3f ms per query (CPU %.3f ms), %6.1f venues per answer\n", label, wall, cpu,
                    double(found) / queries);
    }
}

// Builds a JSON array of 50 venues whose ids stay the same from call to call while the version
// changes, so a later answer updates known venues instead of adding new ones.
QByteArray popularAnswer(int version)
{
    QByteArray body = "[";
    for (int i = 0; i < 50; ++i) {
        // The first placeholder becomes a comma for every venue but the first, which keeps the
        // array valid without a trailing comma. Number 2 appears three times and is filled by a
        // single arg call.
        body += QStringLiteral(R"(%1{"id":"pop-%2","name":"Popular %2","type":"lake","region":"Clare",)"
                               R"("countryCode":"IE","latitude":%3,"longitude":-8.5,"fishSpecies":["Pike","Perch"],)"
                               R"("boundaryPoints":[[53.1,-8.6],[53.2,-8.4],[53.0,-8.3]],"version":%4,"ranking":%2})")
                    .arg(i ? "," : "")
                    .arg(i)
                    .arg(52 + i * 0.05)
                    .arg(version)
                    .toUtf8();
    }
    return body + "]";
}

void benchPopularSync(QNetworkAccessManager &network)
{
    FakeVenueService server;
    ServiceClient client(&network, server.baseUrl());
    QTemporaryDir dir;
    VenueStorageService store(client);
    blockingWait(store.configure(dir.path()));
    std::printf("syncPopularVenues of 50 venues (in-process HTTP server)\n");
    const int runs = 20;
    QElapsedTimer t;
    double updatedMs = 0, unchangedMs = 0, firstMs = 0;
    for (int run = 0; run < runs; ++run) {
        // The version rises with each run, from 1 to 20, so the first sync of a run has something
        // to store and the second, with the same answer, does not.
        server.answer("/api/venues/popular", 200, popularAnswer(run + 1));
        t.restart();
        blockingWait(store.syncPopularVenues("IE"));
        (run == 0 ? firstMs : updatedMs) += t.nsecsElapsed() / 1e6;
        t.restart();
        blockingWait(store.syncPopularVenues("IE")); // same versions: nothing to store
        unchangedMs += t.nsecsElapsed() / 1e6;
    }
    std::printf("  first sync (50 new)      : %8.2f ms\n", firstMs);
    // Run 0 went into firstMs, so the updates are averaged over 19 runs, while the unchanged syncs
    // happened in all 20.
    std::printf("  later syncs (50 updated) : %8.2f ms average\n", updatedMs / (runs - 1));
    std::printf("  later syncs (unchanged)  : %8.2f ms average\n", unchangedMs / runs);
}

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    benchCatchesOfVenues(quick);
    // Both benchmarks below hand its address to their clients, so it must outlive them.
    QNetworkAccessManager network;
    {
        QTemporaryDir dir;
        // The store cannot be built without a client, but benchFindInBounds itself only configures
        // the store and queries it.
        ServiceClient client(&network, QStringLiteral("http://127.0.0.1:9"));
        VenueStorageService store(client);
        benchFindInBounds(store, dir.path());
    }
    benchPopularSync(network);
    return 0;
}
