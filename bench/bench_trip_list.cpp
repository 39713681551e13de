// tripListProvider over 10,000 catches spread over ~1,500 days with a trip for most days.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include "providers/journal_derivations.h"
#include "utils/dates.h"

#include <algorithm>

// Times tripListProvider on a journal built once in memory, so that no file or database access
// enters the figures. The same trips and catches go into each of the 20 runs, whose times are
// sorted for median, best and worst. A last single measurement then feeds a fresh list into the
// calendar month and groups the same catches by species.
int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The fixed seed repeats the same journal on each start. An added or moved draw changes all
    // the data after it.
    QRandomGenerator random(7);
    QList<Catch> catches;
    QList<FishingTrip> trips;
    const DateTime start = DateTime::local(2020, 1, 1, 6);
    for (int i = 0; i < 10000; ++i) {
        Catch c;
        c.id = QString::number(i);
        c.title = QStringLiteral("Catch %1").arg(i);
        // Days start at 06:00 and the added time stays below 14 hours, so a catch never spills
        // into the next day.
        c.date = start.addDays(random.bounded(1500)).addSeconds(random.bounded(14 * 3600));
        c.latitude = 53 + random.bounded(100) * 0.01;
        c.longitude = -6 - random.bounded(100) * 0.01;
        c.imagePaths = {QStringLiteral("photos/x/%1.jpg").arg(i)};
        catches.append(c);
    }
    for (int d = 0; d < 1500; ++d) {
        // About one day in ten gets no trip, so some catches fall on days without one.
        if (random.bounded(10) == 0)
            continue;
        FishingTrip t;
        t.id = QString::number(d);
        t.date = normalizeDate(start.addDays(d));
        trips.append(t);
    }

    QList<qint64> runs;
    qsizetype entries = 0;
    for (int run = 0; run < 20; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QList<TripWithCatches> list = tripListProvider(trips, catches);
        runs.append(timer.nsecsElapsed());
        entries = list.size();
    }
    // Sorting makes the middle element the median; with 20 runs, index 10 is the upper of the two
    // middle values.
    std::sort(runs.begin(), runs.end());
    out << "tripListProvider: 10000 catches, " << trips.size() << " trips -> " << entries << " days; median "
        << QString::number(runs[runs.size() / 2] / 1e6, 'f', 2) << " ms, best " << QString::number(runs.first() / 1e6, 'f', 2)
        << " ms, worst " << QString::number(runs.last() / 1e6, 'f', 2) << " ms over " << runs.size() << " runs\n";

    QElapsedTimer timer;
    timer.start();
    const auto list = tripListProvider(trips, catches);
    const auto month = calendarTripsProvider(list, 2021, 6);
    const auto species = catchesBySpeciesProvider(catches);
    out << "calendar month + species grouping after it: " << QString::number(timer.nsecsElapsed() / 1e6, 'f', 2)
        << " ms (" << month.size() << " days in June 2021)\n";
    return 0;
}
