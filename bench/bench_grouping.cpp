// Groups 100,000 timed photos (and a share without a time or position) and prints how long the
// grouping takes. Photos come in bursts at a few spots, in shuffled order, as a large folder would.

#include "domain/photo_grouping.h"
#include "utils/dates.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

int main()
{
    pinLocalTimeZone();
    constexpr int kCount = 100000;
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> jitter(-0.002, 0.002);
    std::uniform_int_distribution<int> gap(5, 40);

    QList<PhotoImportEntry> entries;
    entries.reserve(kCount);
    DateTime time = DateTime::local(2024, 5, 18, 6, 0, 0);
    double lat = 53.35, lon = -6.26;
    for (int i = 0; i < kCount; ++i) {
        if (i % 50 == 0) { // move to another spot
            lat += jitter(random) * 50;
            lon += jitter(random) * 50;
        }
        time = time.addSeconds(i % 8 == 0 ? 1800 : gap(random)); // a burst of about eight photos per fish
        PhotoImportEntry entry;
        entry.path = QStringLiteral("/photos/IMG_%1.JPG").arg(i);
        if (i % 20 == 0)
            entry.dateTime = time; // no position: a group of its own
        else
            entry.exif = ExifData{{lat + jitter(random), lon + jitter(random)}, time};
        entries.append(entry);
    }
    std::shuffle(entries.begin(), entries.end(), random);

    constexpr int kRuns = 5;
    qint64 best = std::numeric_limits<qint64>::max();
    qsizetype groupCount = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<PhotoGroup> groups = groupPhotosByProximity(entries);
        best = std::min(best, timer.nsecsElapsed());
        groupCount = groups.size();
    }
    std::printf("groupPhotosByProximity: %d entries -> %lld groups, best of %d runs: %.1f ms (%.2f us/entry)\n",
                kCount, static_cast<long long>(groupCount), kRuns, double(best) / 1e6, double(best) / 1e3 / kCount);
    return 0;
}
