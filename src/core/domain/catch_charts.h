#pragma once
// The "Patterns" charts of the statistics screen: when and in what conditions the catches were
// made. Each chart is a list of bars with their texts, all computed here; the screen only draws.

#include <QList>
#include <QString>

#include <map>
#include <optional>

#include "domain/species_stats.h"
#include "models/catch.h"
#include "models/fishing_trip.h"
#include "utils/dates.h"

struct ChartBar {
    QString label;     // full name of the bucket: "Mar 2025", "06:00", "1010–1019 hPa", "Pike"
    QString axisLabel; // short text under (or beside) the bar: "Mar", "6", "1010–19", "Pike"
    QString axisNote;  // a second line under some axis labels (the year under January), or ""
    int count = 0;
    QString valueText; // shown on the bar: "12" or "45%"
    QString detail;    // shown on hover or tap: "Mar 2025: 12 catches"

    bool operator==(const ChartBar &) const = default;
};

struct CatchChart {
    QList<ChartBar> bars;
    int total = 0;    // catches counted in the bars
    int maxCount = 0; // the tallest bar
    // Set when some catches could not be placed (no weather on their trip, ...): "Based on 12 of
    // 40 catches"; "" otherwise.
    QString note;
    // Set when there is nothing to draw: what is missing ("No weather recorded yet").
    QString emptyText;

    bool isEmpty() const { return total == 0; }
    bool operator==(const CatchChart &) const = default;
};

// Catches per calendar month in local time, by month index (year * 12 + month - 1).
using MonthCounts = std::map<int, int>;

struct CatchCharts {
    CatchChart perMonth; // the months ending with the newest catch's (monthChartEnd)
    CatchChart byHour;
    CatchChart byPressure;
    CatchChart byCondition;
    CatchChart speciesShare;
    CatchChart byMoonPhase;
    CatchChart bySolunarPeriod;
    MonthCounts monthCounts;  // what other windows of the month chart are drawn from
    QList<int> monthYears;    // the month chart's year choices (monthChartYears)

    bool operator==(const CatchCharts &) const = default;
};

namespace catch_charts {
inline constexpr int kMonths = 24;
inline constexpr int kMaxShareBars = 6;     // the rest are one "Other" bar
inline constexpr int kMaxConditionBars = 6; // the same for weather conditions
} // namespace catch_charts

// Catches per calendar month (local time) over the `months` months ending with the month of the
// newest catch (never after the month of `now`), oldest first, so a journal whose catches are
// older than the last `months` months still shows them; months without catches are bars of 0.
// Catches outside are left out.
CatchChart catchesPerMonth(const QList<Catch> &catches, const DateTime &now, int months = catch_charts::kMonths);

MonthCounts monthCountsOf(const QList<Catch> &catches);
// The month index the month chart ends with: the newest catch's month, never after `now`'s (the
// month of `now` without catches). With `year`: December of `year`, or that month when earlier.
int monthChartEnd(const MonthCounts &counts, const DateTime &now, std::optional<int> year = std::nullopt);
// The month chart of `months` months ending with the month index `end`.
CatchChart monthChartOf(const MonthCounts &counts, int end, int months = catch_charts::kMonths);
// The year selector of the month chart: none while every catch fits in one chart of `months`
// months; otherwise every year from the newest catch's down to the oldest's.
QList<int> monthChartYears(const MonthCounts &counts, int months = catch_charts::kMonths);
// "Mar 2023 – Feb 2025": the months a month chart covers ("" without bars).
QString monthChartSpanText(const CatchChart &chart);
// Catches by hour of day of their capture time, read in local time: 24 bars, 0 to 23.
CatchChart catchesByHour(const QList<Catch> &catches);
// Catches by the air pressure of their trip (the trip of the catch's day; the later trip of a
// day wins), in bands of 10 hPa from below 1000 to 1030 and above. Catches whose trip has no
// pressure are left out.
CatchChart catchesByPressure(const QList<Catch> &catches, const QList<FishingTrip> &trips);
// Catches by the weather condition of their trip (its condition text, or the text of its weather
// code), most frequent first, ties in order of first catch; beyond kMaxConditionBars the rest
// are one "Other" bar. Catches whose trip has no condition are left out.
CatchChart catchesByCondition(const QList<Catch> &catches, const QList<FishingTrip> &trips);
// Each species' share of the catches that have a species, in the order of `speciesStats`
// (most catches first); beyond kMaxShareBars the rest are one "Other" bar.
CatchChart speciesShare(const QList<SpeciesStats> &speciesStats);

// Catches by the moon phase of their local day (astro::moonPhaseOn): eight bars, New Moon to
// Waning Crescent.
CatchChart catchesByMoonPhase(const QList<Catch> &catches);
// Catches inside a major solunar period, inside a minor one (and no major one), and outside the
// periods, from the capture time and the Sun and Moon of the catch's local day at its position.
CatchChart catchesBySolunarPeriod(const QList<Catch> &catches);

CatchCharts computeCatchCharts(const QList<Catch> &catches, const QList<FishingTrip> &trips,
                               const QList<SpeciesStats> &speciesStats, const DateTime &now);

// Whether a trip holds any of the nine weather values.
bool tripHasWeather(const FishingTrip &trip);
