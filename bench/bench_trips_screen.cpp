// The trips screen's state on a generated journal of 10,000 catches over ~1,400 days: one search
// keystroke, one filter change and one calendar month change, each the whole update of the
// screen's models (filtered list, search, cards, month map and list).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

#include "fishing_trips_state.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/trip_filter_state.h"
#include "services/database_service.h"
#include "utils/coro.h"
#include "utils/dates.h"

namespace {
// Fills a temporary database with generated trips and catches, loads them through two notifiers,
// and times changes made to the filters and the screen state built on them. Each timed change goes
// through measure, which returns one duration per run, and figures turns those into text. The
// order matters: the journal is committed before it is loaded, and the state gets its filters
// before any search or month change.
QString figures(QList<qint64> runs)
{
    // The list is a by-value copy, so sorting leaves the caller's alone. It must not be empty,
    // since the median and the last element are read without a check; 90 runs give index 45 as the
    // median.
    std::sort(runs.begin(), runs.end());
    return QStringLiteral("median %1 ms, worst %2 ms over %3 runs")
        .arg(runs[runs.size() / 2] / 1e6, 0, 'f', 3)
        .arg(runs.last() / 1e6, 0, 'f', 3)
        .arg(runs.size());
}

// The step receives its run number so that it can cycle through inputs instead of repeating one
// change. Only the step is inside the timed span, and only what it finishes before returning is
// counted.
QList<qint64> measure(int runs, const std::function<void(int)> &step)
{
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        times.append(timer.nsecsElapsed());
    }
    return times;
}
} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // Declared before the database so that it is destroyed after it, and the folder is still there
    // while db exists.
    QTemporaryDir dir;
    DatabaseService db;
    blockingWait(db.configure(dir.path()));

    const QStringList venues{"Lough Ree", "Lough Derg", "River Shannon", "Lough Corrib", "Lough Mask", "Grand Canal",
                             "River Suck", "Lough Sheelin", "Lough Ennell", "Inniscarra"};
    const QStringList species{"Pike", "Perch", "Bream", "Roach", "Tench", "Rudd", "Trout", "Salmon", "Carp", "Hybrid"};
    QRandomGenerator random(11);
    const DateTime start = DateTime::local(2021, 1, 1);
    QList<int> days;
    // Repeated days are drawn again, so the 1,400 trips fall on distinct days out of 1,825. The
    // days stay in random order.
    while (days.size() < 1400) {
        const int d = random.bounded(5 * 365);
        if (!days.contains(d))
            days.append(d);
    }
    {
        DatabaseService::WriteBatch batch(db);
        for (int i = 0; i < int(days.size()); ++i) {
            FishingTrip t;
            t.date = start.addDays(days[i]);
            t.latitude = 53;
            t.longitude = -8;
            // About one trip in eight keeps no venue name, so the venue filter also meets days
            // without one.
            if (random.bounded(8) != 0)
                t.venueName = venues[random.bounded(int(venues.size()))];
            t.weatherCode = 2;
            t.conditions = QStringLiteral("Partly cloudy");
            t.temperatureLowCelsius = 8;
            t.temperatureHighCelsius = 17;
            blockingWait(db.saveTrip(t));
        }
        for (int i = 0; i < 10000; ++i) {
            Catch c;
            c.title = QStringLiteral("Catch");
            // Catches go round the days in turn: 10,000 over 1,400 gives the first 200 days eight
            // each and the others seven. The largest offset, 9,999 seconds after 06:00, is still
            // the same morning.
            c.date = start.addDays(days[i % days.size()]).addSeconds(6 * 3600 + i);
            c.latitude = 53;
            c.longitude = -8;
            c.species = species[random.bounded(int(species.size()))];
            c.imagePaths = {QStringLiteral("photos/2024/06/%1.jpg").arg(i)};
            blockingWait(db.saveCatch(c));
        }
        batch.commit();
    }

    FishingTripNotifier trips(db);
    CatchNotifier catches(db);
    blockingWait(trips.loadTrips());
    blockingWait(catches.loadCatches());
    TripFilterState filters(trips, catches, nullptr, 0);
    // Starts before the day list is first requested, so the figure covers that list as well as
    // attaching the state.
    QElapsedTimer first;
    first.start();
    const qsizetype dayCount = filters.tripList().size();
    FishingTripsState state;
    state.setFilters(&filters);
    out << "journal: " << catches.catches().size() << " catches, " << dayCount << " days; first grid of cards "
        << QString::number(first.nsecsElapsed() / 1e6, 'f', 2) << " ms (list of days, cards, search texts)\n";

    // Run 89, the last of 90, picks index 89 % 9 = 8, the full text, so the card count printed
    // next belongs to "lough ree". Keep the number of runs a multiple of the list's length.
    const QStringList typed{"l", "lo", "lou", "loug", "lough", "lough ", "lough r", "lough re", "lough ree"};
    out << "search keystroke: "
        << figures(measure(90, [&](int i) { state.setSearchText(typed[i % typed.size()]); })) << " ("
        << state.gridModel()->rowCount() << " cards for \"lough ree\")\n";
    // Clears the search so that the filter and calendar figures are not taken on a narrowed list.
    state.setSearchText(QString());

    out << "filter change (venue set / cleared, grid and month updated): "
        << figures(measure(40, [&](int i) {
               // Even runs set a venue and odd runs clear it, so each run is a real change. Run 39
               // clears it, leaving no venue filter for the calendar part.
               if (i % 2 == 0)
                   filters.setVenueFilter(venues[i % venues.size()]);
               else
                   filters.setVenueFilter(std::nullopt);
           }))
        << "\n";

    out << "calendar month change (month map, neighbours, list cards): "
        << figures(measure(60, [&](int i) {
               // Sixty runs walk every month once: run 0 is January 2021, run 13 February 2022 and
               // run 59 December 2025, the span the days were drawn from.
               state.calendarYearChanged(2021 + (i / 12) % 5);
               state.calendarMonthChanged(1 + i % 12);
           }))
        << "\n";
    // Set outside the measured steps, so the figure holds the month changes alone and can be
    // compared with the one above.
    filters.setSpeciesFilter(QStringLiteral("Pike"));
    out << "calendar month change with a species filter set: "
        << figures(measure(60, [&](int i) {
               state.calendarYearChanged(2021 + (i / 12) % 5);
               state.calendarMonthChanged(1 + i % 12);
           }))
        << "\n";
    return 0;
}
