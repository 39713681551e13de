// Personal bests, species statistics and the pattern charts over 10,000 generated catches of 40
// species on ~1,500 days, with weather on most trips. Target: all together within 10 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextStream>

#include "domain/catch_charts.h"
#include "domain/personal_bests.h"
#include "domain/species_stats.h"
#include "utils/dates.h"

#include <algorithm>
#include <functional>

namespace {
const QStringList kMethods{"Spinning", "Fly", "Float", "Ledger", "Trolling", "Lure"};
const QStringList kBaits{"Worm", "Maggot", "Spoon", "Spinner", "Boilie", "Deadbait", "Sweetcorn"};

// Median, best and worst of 20 runs of `run`, in milliseconds.
QString measure(const std::function<void()> &run)
{
    // Twenty runs are sorted in ascending order, so index 10 is the upper of the two middle
    // values, the first entry is the best and the last the worst.
    QList<qint64> runs;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        runs.append(timer.nsecsElapsed());
    }
    std::sort(runs.begin(), runs.end());
    const auto ms = [](qint64 ns) { return QString::number(ns / 1e6, 'f', 2); };
    // The call with three strings fills %1 to %3 in one step, and the run count then takes the
    // remaining %4.
    return QStringLiteral("median %1 ms, best %2 ms, worst %3 ms over %4 runs")
        .arg(ms(runs[runs.size() / 2]), ms(runs.first()), ms(runs.last()))
        .arg(runs.size());
}
} // namespace

int main(int argc, char *argv[])
{
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The fixed seed makes the same catches and trips on every run, so timings can be compared.
    // The order of the draws is part of the data: one draw added or removed in the loops below
    // changes everything generated after it.
    QRandomGenerator random(11);
    const DateTime now = DateTime::local(2025, 6, 15, 12);
    const DateTime start = now.addDays(-1500);
    QList<Catch> catches;
    for (int i = 0; i < 10000; ++i) {
        Catch c;
        c.id = QString::number(i);
        c.title = QStringLiteral("Catch %1").arg(i);
        // One catch in twenty, about 500, stays without a species. The draws below leave out
        // weight, length, method and bait in the same way, so the statistics also meet unset
        // fields.
        if (random.bounded(20) != 0)
            c.species = QStringLiteral("Species %1").arg(random.bounded(40));
        if (random.bounded(3) != 0)
            c.weightGrams = 100 + random.bounded(9000);
        if (random.bounded(2) != 0)
            c.lengthMm = 100 + random.bounded(1000);
        if (random.bounded(4) != 0)
            c.method = kMethods.at(random.bounded(int(kMethods.size())));
        if (random.bounded(4) != 0)
            c.bait = kBaits.at(random.bounded(int(kBaits.size())));
        // The start is at noon, so adding up to 16 hours gives times from 12:00 to just before
        // 04:00 the next day. The latest possible catch is early on day 1500, still before `now`
        // at noon of that day.
        c.date = start.addDays(random.bounded(1500)).addSeconds(random.bounded(16 * 3600));
        c.imagePaths = {QStringLiteral("photos/x/%1.jpg").arg(i)};
        catches.append(c);
    }
    QList<FishingTrip> trips;
    // The bound is inclusive, giving 1,501 trips: a catch drawn for day 1499 can fall after
    // midnight, on day 1500.
    for (int d = 0; d <= 1500; ++d) {
        FishingTrip t;
        t.id = QString::number(d);
        t.date = normalizeDate(start.addDays(d));
        // Four trips in five get a pressure from 980 to 1039 hPa and a weather code; the others
        // keep both unset.
        if (random.bounded(5) != 0) {
            t.pressureHpa = 980 + random.bounded(60);
            t.weatherCode = QList<int>{0, 1, 2, 3, 45, 61, 63, 80, 95}.at(random.bounded(9));
        }
        trips.append(t);
    }

    // These are kept outside the timed lambdas because each stage reads the one before it: the
    // statistics take the bests, and the charts take the statistics. The three calls must stay in
    // this order.
    PersonalBestMap bests;
    QList<SpeciesStats> stats;
    CatchCharts charts;
    out << "computePersonalBests: " << measure([&] { bests = computePersonalBests(catches); }) << "\n";
    out << "computeSpeciesStats: " << measure([&] { stats = computeSpeciesStats(catches, bests); }) << "\n";
    out << "computeCatchCharts: " << measure([&] { charts = computeCatchCharts(catches, trips, stats, now); })
        << "\n";
    // Each chart alone, to see where the time goes.
    const QList<QPair<const char *, std::function<void()>>> parts = {
        {"per month", [&] { catchesPerMonth(catches, now, catch_charts::kMonths); }},
        {"by hour", [&] { catchesByHour(catches); }},
        {"by pressure", [&] { catchesByPressure(catches, trips); }},
        {"by condition", [&] { catchesByCondition(catches, trips); }},
        {"by moon phase", [&] { catchesByMoonPhase(catches); }},
        {"by solunar period", [&] { catchesBySolunarPeriod(catches); }},
    };
    for (const auto &[name, run] : parts)
        out << "  chart " << name << ": " << measure(run) << "\n";
    out << "all three (10,000 catches, " << trips.size() << " trips, " << stats.size() << " species; target 10 ms): "
        << measure([&] {
               bests = computePersonalBests(catches);
               stats = computeSpeciesStats(catches, bests);
               charts = computeCatchCharts(catches, trips, stats, now);
           })
        << "\n";
    out << "charts: " << charts.perMonth.total << " catches in the last 24 months, " << charts.byPressure.total
        << " with pressure, " << charts.byCondition.total << " with conditions\n";
    return 0;
}
