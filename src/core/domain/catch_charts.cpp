/*
 * Turns catches, their trips and species counts into bar charts whose texts are ready to draw.
 * factsOf first reduces each catch to its local capture time and, when asked, a pointer to the
 * trip of its day. The chart builders lay out their bars, count the facts into them and call
 * finish, which derives the totals and default texts. Texts that differ from those defaults are
 * set after finish, since it overwrites them. computeCatchCharts works the facts out once and
 * shares them between the builders, while the functions that make a single chart from catches
 * build their own.
 */
#include "domain/catch_charts.h"

#include "astro/solunar.h"
#include "astro/sun_moon.h"
#include "utils/units.h"
#include "utils/weather_codes.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

// Calendar fields of a date-time. Read through the C library rather than QDateTime: charts read
// them for every catch, and this is about a hundred times faster.
struct Fields {
    int year = 0;
    // 1 to 12; fieldsOf adds the 1, as the C library counts months from 0.
    int month = 0;
    int day = 0;
    int hour = 0;
};

// The fields in local time (`ownZone` false), or in the value's own zone, local or UTC, as
// normalizeDate reads them (`ownZone` true).
Fields fieldsOf(const DateTime &dt, bool ownZone)
{
    const qint64 us = dt.microsecondsSinceEpoch();
    // Division cuts towards zero, so a time before 1970 with a fraction of a second needs one
    // second less: -1 µs gives 0 - 1 = -1, the second it falls in, while -1000000 µs gives -1 with
    // nothing taken off.
    const std::time_t seconds = std::time_t(us / 1000000 - (us % 1000000 < 0 ? 1 : 0));
    std::tm tm{};
    const bool utc = ownZone && dt.isUtc();
#ifdef _WIN32
    // The Windows functions take the result first and the time second, the reverse of the POSIX
    // ones below.
    utc ? gmtime_s(&tm, &seconds) : localtime_s(&tm, &seconds);
#else
    utc ? gmtime_r(&seconds, &tm) : localtime_r(&seconds, &tm);
#endif
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour};
}

// Packs a date into one int for hashing. The month stays below 16 and the day below 32, so two
// dates cannot share a key: 30 June 2025 gives (2025 * 16 + 6) * 32 + 30 = 1037022. Keys have gaps
// between months, so subtracting them does not give a number of days.
int dayKeyOf(const Fields &f) { return (f.year * 16 + f.month) * 32 + f.day; }

// The key of a date-time's day, equal for two values exactly when their normalizeDate is.
int dayKey(const DateTime &dt) { return dayKeyOf(fieldsOf(dt, true)); }

// What the charts need of one catch, worked out once.
struct CatchFacts {
    Fields local;                      // capture time in local time
    // Points into the trip list handed to factsOf and owns nothing, so that list must outlive the
    // facts. It is also null when the trips were not looked up.
    const FishingTrip *trip = nullptr; // the trip of its day, if any
};

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString countDetail(const QString &label, int count)
{
    return label + QStringLiteral(": ") + catchCountLabel(count);
}

// Fills total, maxCount and every bar's value and detail texts from the counts.
void finish(CatchChart &chart)
{
    // Labels and counts must be complete before this runs. A chart that wants other value or
    // detail texts has to set them afterwards, or they are lost here.
    chart.total = 0;
    chart.maxCount = 0;
    for (ChartBar &bar : chart.bars) {
        chart.total += bar.count;
        chart.maxCount = std::max(chart.maxCount, bar.count);
        bar.valueText = QString::number(bar.count);
        bar.detail = countDetail(bar.label, bar.count);
    }
}

QString basedOn(int counted, qsizetype all)
{
    return counted < all ? QStringLiteral("Based on %1 of %2").arg(counted).arg(catchCountLabel(all)) : QString();
}

// The trip of each day (local midnight); of two trips on one day the later in the list wins.
QHash<int, const FishingTrip *> tripsByDay(const QList<FishingTrip> &trips)
{
    QHash<int, const FishingTrip *> byDay;
    byDay.reserve(trips.size());
    // The loop goes by reference because the address kept must be that of the list's element, not
    // of a copy that ends with the step. insert replaces the value of a key already present, which
    // is what lets the later trip win.
    for (const FishingTrip &trip : trips)
        byDay.insert(dayKey(trip.date), &trip);
    return byDay;
}

// `withTrips` false: the trips are not looked up (charts that do not need them).
QList<CatchFacts> factsOf(const QList<Catch> &catches, const QList<FishingTrip> &trips, bool withTrips)
{
    const QHash<int, const FishingTrip *> byDay = withTrips ? tripsByDay(trips) : QHash<int, const FishingTrip *>();
    QList<CatchFacts> facts;
    facts.reserve(catches.size());
    for (const Catch &c : catches) {
        CatchFacts f;
        // Charts group by local time, but the trip below is matched by the day in the date's own
        // zone. For a UTC date the two can differ: 23:30 UTC on 30 June is 1 July at UTC+2, yet it
        // takes the trip of 30 June.
        f.local = fieldsOf(c.date, false);
        if (withTrips)
            f.trip = byDay.value(c.date.isUtc() ? dayKey(c.date) : dayKeyOf(f.local), nullptr);
        facts.append(f);
    }
    return facts;
}

// Bars for texts counted in order of first occurrence, most frequent first, the rest after
// `maxBars` - 1 bars joined as "Other".
QList<ChartBar> rankedBars(const QList<QPair<QString, int>> &counts, int maxBars)
{
    QList<QPair<QString, int>> ranked = counts;
    // The sort must be stable: equal counts then keep the order they came in, so ties are settled
    // by first occurrence.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<ChartBar> bars;
    // "Other" takes one of the `maxBars` places. With a limit of 6, 8 texts give 5 bars and an
    // "Other" of the last 3, while exactly 6 texts give 6 bars and no "Other".
    const qsizetype shown = ranked.size() > maxBars ? maxBars - 1 : ranked.size();
    for (qsizetype i = 0; i < shown; ++i)
        bars.append({ranked.at(i).first, ranked.at(i).first, {}, ranked.at(i).second, {}, {}});
    if (shown < ranked.size()) {
        int rest = 0;
        for (qsizetype i = shown; i < ranked.size(); ++i)
            rest += ranked.at(i).second;
        // Stays last even when its sum is larger than the bars before it.
        bars.append({QStringLiteral("Other"), QStringLiteral("Other"), {}, rest, {}, {}});
    }
    return bars;
}

const QString kNoCatches = QStringLiteral("No catches recorded yet");
const QString kNoWeather = QStringLiteral("No weather recorded yet");

bool hasWeather(const FishingTrip &t)
{
    return t.temperatureHighCelsius || t.temperatureLowCelsius || t.weatherCode || t.conditions || t.windSpeedKmh
        || t.windDirectionDegrees || t.pressureHpa || t.humidityPercent || t.precipitationMm;
}

// Numbers the months without gaps across years, so windows and spans are plain subtraction:
// December 2025 is 24311 and January 2026 is 24312. monthChart turns an index back into year and
// month.
constexpr int monthIndex(int year, int month) { return year * 12 + month - 1; }

MonthCounts monthCountsOfFacts(const QList<CatchFacts> &catches)
{
    MonthCounts counts;
    for (const CatchFacts &c : catches)
        ++counts[monthIndex(c.local.year, c.local.month)];
    return counts;
}

CatchChart monthChart(const MonthCounts &counts, int end, int months)
{
    CatchChart chart;
    // `end` is part of the window: 24302 (March 2025) with 24 months starts at 24279, which is
    // April 2023.
    const int first = end - months + 1;
    for (int i = 0; i < months; ++i) {
        const int index = first + i;
        // Rounds down for negative indexes too, which keeps the month within 1 to 12: index -1
        // gives year -((1 + 11) / 12) = -1 and month -1 + 12 + 1 = 12.
        const int year = index >= 0 ? index / 12 : -((-index + 11) / 12);
        const int month = index - year * 12 + 1;
        const QString name = usEnglish().monthName(month, QLocale::ShortFormat);
        const QString yearText = QString::number(year);
        const auto it = counts.find(index);
        // The year is noted under the first bar and each January, enough to date the bars between
        // them. A month missing from the map becomes a bar of 0.
        chart.bars.append({name + QLatin1Char(' ') + yearText, name, (i == 0 || month == 1) ? yearText : QString(),
                           it == counts.end() ? 0 : it->second, {}, {}});
    }
    finish(chart);
    // An empty window does not mean an empty journal, so the text depends on whether any month has
    // counts.
    if (chart.isEmpty())
        chart.emptyText = counts.empty() ? kNoCatches : QStringLiteral("No catches in these months");
    return chart;
}

int chartEnd(const MonthCounts &counts, const DateTime &now, std::optional<int> year)
{
    const QDate today = now.toLocal().date();
    const int limit = monthIndex(today.year(), today.month());
    // The newest month with catches up to the month of now; that month itself when there is none.
    const auto after = counts.upper_bound(limit);
    // upper_bound gives the first month after `limit`, so the entry before it is the newest that
    // is not in the future. begin() means there is no such entry, because the map is empty or
    // holds later months only, and std::prev would then step outside the map.
    const int newest = after == counts.begin() ? limit : std::prev(after)->first;
    // With a newest month of March 2025, year 2023 ends at December 2023, but year 2025 ends at
    // March 2025 rather than running on into months after the newest catch.
    return year ? std::min(newest, monthIndex(*year, 12)) : newest;
}

CatchChart byHourOf(const QList<CatchFacts> &catches)
{
    CatchChart chart;
    // Bars are appended in hour order because the counting loop uses the hour as the bar's index.
    for (int hour = 0; hour < 24; ++hour) {
        const QString from = QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        chart.bars.append({from, QString::number(hour), {}, 0, {}, {}});
    }
    for (const CatchFacts &c : catches)
        ++chart.bars[c.local.hour].count;
    finish(chart);
    for (int hour = 0; hour < 24; ++hour) {
        ChartBar &bar = chart.bars[hour];
        // Replaces the detail from finish with one that names the whole hour, such as
        // "06:00–06:59: 12 catches".
        bar.detail = countDetail(bar.label + QStringLiteral("–%1:59").arg(hour, 2, 10, QLatin1Char('0')), bar.count);
    }
    if (chart.isEmpty())
        chart.emptyText = kNoCatches;
    return chart;
}

CatchChart byPressureOf(const QList<CatchFacts> &catches)
{
    struct Band {
        const char *label;
        const char *axis;
    };
    static constexpr Band bands[] = {{"Below 1000 hPa", "<1000"},      {"1000–1009 hPa", "1000–09"},
                                     {"1010–1019 hPa", "1010–19"},     {"1020–1029 hPa", "1020–29"},
                                     {"1030 hPa and above", "≥1030"}};
    CatchChart chart;
    for (const Band &band : bands)
        chart.bars.append({QString::fromUtf8(band.label), QString::fromUtf8(band.axis), {}, 0, {}, {}});

    // Separates the two reasons for an empty chart: weather without a pressure, or no weather at
    // all. Only trips matched to a catch are considered.
    bool anyWeather = false;
    for (const CatchFacts &c : catches) {
        const FishingTrip *trip = c.trip;
        if (!trip)
            continue;
        anyWeather = anyWeather || tripHasWeather(*trip);
        if (!trip->pressureHpa)
            continue;
        // Banded as shown (whole hPa), so 999.6 hPa, shown as 1000 hPa, counts as 1000–1009.
        const double hpa = std::round(*trip->pressureHpa);
        // The outer bands are picked first, so the division sees 1000 to 1029 only and gives 1 to
        // 3: 1013.2 rounds to 1013 and lands in 1 + int(1.3) = 2, while 1029.5 rounds to 1030 and
        // lands in 4. The results must match the order of `bands`.
        const int band = hpa < 1000 ? 0 : hpa >= 1030 ? 4 : 1 + int((hpa - 1000) / 10);
        ++chart.bars[band].count;
    }
    finish(chart);
    if (chart.isEmpty())
        chart.emptyText = anyWeather ? QStringLiteral("No air pressure recorded yet") : kNoWeather;
    else
        chart.note = basedOn(chart.total, catches.size());
    return chart;
}

CatchChart byConditionOf(const QList<CatchFacts> &catches)
{
    QList<QPair<QString, int>> counts;
    // Maps a condition text to its place in `counts`. The list itself keeps the order of first
    // occurrence, which rankedBars needs for ties and a hash would lose.
    QHash<QString, qsizetype> index;
    bool anyWeather = false;
    for (const CatchFacts &c : catches) {
        const FishingTrip *trip = c.trip;
        if (!trip)
            continue;
        anyWeather = anyWeather || tripHasWeather(*trip);
        // The weather code is read only when the trip has no condition text of its own.
        std::optional<QString> condition = trip->conditions ? trip->conditions : wmoCodeToCondition(trip->weatherCode);
        if (!condition || condition->isEmpty())
            continue;
        auto it = index.find(*condition);
        if (it == index.end()) {
            it = index.insert(*condition, counts.size());
            counts.append({*condition, 0});
        }
        ++counts[*it].second;
    }
    CatchChart chart;
    chart.bars = rankedBars(counts, catch_charts::kMaxConditionBars);
    finish(chart);
    if (chart.isEmpty())
        chart.emptyText = anyWeather ? QStringLiteral("No weather conditions recorded yet") : kNoWeather;
    else
        chart.note = basedOn(chart.total, catches.size());
    return chart;
}

// Shows each bar's share of the chart's catches as its value, its count and share in its detail.
void showShares(CatchChart &chart)
{
    // Needs the total from finish, and replaces the value and detail texts that finish wrote.
    for (ChartBar &bar : chart.bars) {
        // The lower bound of 1 avoids dividing zero by zero when nothing was counted.
        const QString percent = whole(100.0 * bar.count / std::max(1, chart.total)) + QLatin1Char('%');
        bar.valueText = percent;
        bar.detail = countDetail(bar.label, bar.count) + QStringLiteral(" (") + percent + QLatin1Char(')');
    }
}

CatchChart byMoonPhaseOf(const QList<Catch> &catches, const QList<CatchFacts> &facts)
{
    CatchChart chart;
    for (int i = 0; i < 8; ++i) {
        // Bar i stands for the phase with value i, so the loop below can use the phase as an
        // index.
        const QString name = astro::moonPhaseName(astro::MoonPhase(i));
        chart.bars.append({name, name, {}, 0, {}, {}});
    }
    QHash<int, int> phaseOfDay; // local day key → phase; the phase is the same all over the world
    for (qsizetype i = 0; i < catches.size(); ++i) {
        const Fields &day = facts.at(i).local;
        const int key = dayKeyOf(day);
        // Catches of the same day share one entry, so the phase is computed once per day rather
        // than once per catch.
        auto it = phaseOfDay.find(key);
        if (it == phaseOfDay.end())
            it = phaseOfDay.insert(key, int(astro::moonPhaseOn(QDate(day.year, day.month, day.day))));
        ++chart.bars[*it].count;
    }
    finish(chart);
    if (chart.isEmpty())
        chart.emptyText = kNoCatches;
    return chart;
}

CatchChart bySolunarPeriodOf(const QList<Catch> &catches, const QList<CatchFacts> &facts)
{
    CatchChart chart;
    chart.bars = {{QStringLiteral("Major period"), QStringLiteral("Major"), {}, 0, {}, {}},
                  {QStringLiteral("Minor period"), QStringLiteral("Minor"), {}, 0, {}, {}},
                  {QStringLiteral("Outside the periods"), QStringLiteral("Outside"), {}, 0, {}, {}}};
    astro::SolunarLookup lookup;
    for (qsizetype i = 0; i < catches.size(); ++i) {
        const Catch &c = catches.at(i);
        const Fields &local = facts.at(i).local;
        // `facts` must come from the same catches in the same order, as both lists are read at
        // index i. The local date picks the day and the capture time is what gets placed within
        // it.
        const std::optional<astro::SolunarKind> kind =
            lookup.kindAt(QDate(local.year, local.month, local.day), {c.latitude, c.longitude}, c.date);
        // Having no period is a bar of its own, so each catch is counted and the chart needs no
        // "Based on" note.
        ++chart.bars[!kind ? 2 : *kind == astro::SolunarKind::major ? 0 : 1].count;
    }
    finish(chart);
    showShares(chart);
    if (chart.isEmpty())
        chart.emptyText = kNoCatches;
    return chart;
}

} // namespace

bool tripHasWeather(const FishingTrip &t) { return hasWeather(t); }

CatchChart catchesPerMonth(const QList<Catch> &catches, const DateTime &now, int months)
{
    const MonthCounts counts = monthCountsOf(catches);
    return monthChart(counts, chartEnd(counts, now, std::nullopt), months);
}

MonthCounts monthCountsOf(const QList<Catch> &catches) { return monthCountsOfFacts(factsOf(catches, {}, false)); }

int monthChartEnd(const MonthCounts &counts, const DateTime &now, std::optional<int> year)
{
    return chartEnd(counts, now, year);
}

CatchChart monthChartOf(const MonthCounts &counts, int end, int months) { return monthChart(counts, end, months); }

QList<int> monthChartYears(const MonthCounts &counts, int months)
{
    QList<int> years;
    // The empty check has to come first, since rbegin() of an empty map must not be read. April
    // 2023 to March 2025 is 24302 - 24279 + 1 = 24 months and gives no years; one month more gives
    // 2025, 2024 and 2023, including any year between without catches.
    if (counts.empty() || counts.rbegin()->first - counts.begin()->first + 1 <= months)
        return years;
    for (int year = counts.rbegin()->first / 12; year >= counts.begin()->first / 12; --year)
        years.append(year);
    return years;
}

QString monthChartSpanText(const CatchChart &chart)
{
    if (chart.bars.isEmpty())
        return {};
    return chart.bars.first().label + QStringLiteral(" \u2013 ") + chart.bars.last().label;
}

CatchChart catchesByHour(const QList<Catch> &catches) { return byHourOf(factsOf(catches, {}, false)); }

CatchChart catchesByPressure(const QList<Catch> &catches, const QList<FishingTrip> &trips)
{
    return byPressureOf(factsOf(catches, trips, true));
}

CatchChart catchesByCondition(const QList<Catch> &catches, const QList<FishingTrip> &trips)
{
    return byConditionOf(factsOf(catches, trips, true));
}

CatchChart catchesByMoonPhase(const QList<Catch> &catches) { return byMoonPhaseOf(catches, factsOf(catches, {}, false)); }

CatchChart catchesBySolunarPeriod(const QList<Catch> &catches)
{
    return bySolunarPeriodOf(catches, factsOf(catches, {}, false));
}

CatchChart speciesShare(const QList<SpeciesStats> &speciesStats)
{
    QList<QPair<QString, int>> counts;
    counts.reserve(speciesStats.size());
    for (const SpeciesStats &stats : speciesStats)
        counts.append({stats.species, stats.count});
    CatchChart chart;
    // Input already sorted by count keeps its order, because the ranking is stable.
    chart.bars = rankedBars(counts, catch_charts::kMaxShareBars);
    finish(chart);
    for (ChartBar &bar : chart.bars) {
        // An empty species text is a species of its own; it is named so the bar has a label.
        if (bar.label.isEmpty())
            bar.label = bar.axisLabel = QStringLiteral("(no name)");
        // The detail is built again here because finish wrote it before an empty label got its
        // name.
        const QString percent = whole(100.0 * bar.count / std::max(1, chart.total)) + QLatin1Char('%');
        bar.valueText = percent;
        bar.detail = countDetail(bar.label, bar.count) + QStringLiteral(" (") + percent + QLatin1Char(')');
    }
    if (chart.isEmpty())
        chart.emptyText = QStringLiteral("No species recorded yet");
    return chart;
}

CatchCharts computeCatchCharts(const QList<Catch> &catches, const QList<FishingTrip> &trips,
                               const QList<SpeciesStats> &speciesStats, const DateTime &now)
{
    // The facts point into `trips`, which stays alive for the whole call; nothing returned keeps
    // those pointers.
    const QList<CatchFacts> facts = factsOf(catches, trips, true);
    MonthCounts months = monthCountsOfFacts(facts);
    CatchChart perMonth = monthChart(months, chartEnd(months, now, std::nullopt), catch_charts::kMonths);
    QList<int> years = monthChartYears(months, catch_charts::kMonths);
    // The values are matched to the members of CatchCharts by position, and the charts share one
    // type, so a wrong order would still compile. `months` is moved only after the chart and the
    // years have been made from it.
    return {std::move(perMonth),
            byHourOf(facts),
            byPressureOf(facts),
            byConditionOf(facts),
            speciesShare(speciesStats),
            byMoonPhaseOf(catches, facts),
            bySolunarPeriodOf(catches, facts),
            std::move(months),
            std::move(years)};
}
