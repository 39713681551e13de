#include "domain/catch_charts.h"

#include "utils/units.h"
#include "utils/weather_codes.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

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
QHash<qint64, const FishingTrip *> tripsByDay(const QList<FishingTrip> &trips)
{
    QHash<qint64, const FishingTrip *> byDay;
    byDay.reserve(trips.size());
    for (const FishingTrip &trip : trips)
        byDay.insert(normalizeDate(trip.date).microsecondsSinceEpoch(), &trip);
    return byDay;
}

const FishingTrip *tripOf(const Catch &c, const QHash<qint64, const FishingTrip *> &byDay)
{
    return byDay.value(normalizeDate(c.date).microsecondsSinceEpoch(), nullptr);
}

// Bars for texts counted in order of first occurrence, most frequent first, the rest after
// `maxBars` - 1 bars joined as "Other".
QList<ChartBar> rankedBars(const QList<QPair<QString, int>> &counts, int maxBars)
{
    QList<QPair<QString, int>> ranked = counts;
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<ChartBar> bars;
    const qsizetype shown = ranked.size() > maxBars ? maxBars - 1 : ranked.size();
    for (qsizetype i = 0; i < shown; ++i)
        bars.append({ranked.at(i).first, ranked.at(i).first, {}, ranked.at(i).second, {}, {}});
    if (shown < ranked.size()) {
        int rest = 0;
        for (qsizetype i = shown; i < ranked.size(); ++i)
            rest += ranked.at(i).second;
        bars.append({QStringLiteral("Other"), QStringLiteral("Other"), {}, rest, {}, {}});
    }
    return bars;
}

const QString kNoCatches = QStringLiteral("No catches recorded yet");
const QString kNoWeather = QStringLiteral("No weather recorded yet");

} // namespace

bool tripHasWeather(const FishingTrip &t)
{
    return t.temperatureHighCelsius || t.temperatureLowCelsius || t.weatherCode || t.conditions || t.windSpeedKmh
        || t.windDirectionDegrees || t.pressureHpa || t.humidityPercent || t.precipitationMm;
}

CatchChart catchesPerMonth(const QList<Catch> &catches, const DateTime &now, int months)
{
    CatchChart chart;
    const QDate current = now.toLocal().date();
    const QDate first = QDate(current.year(), current.month(), 1).addMonths(1 - months);
    for (int i = 0; i < months; ++i) {
        const QDate month = first.addMonths(i);
        const QString name = usEnglish().monthName(month.month(), QLocale::ShortFormat);
        const QString year = QString::number(month.year());
        chart.bars.append({name + QLatin1Char(' ') + year, name,
                           (i == 0 || month.month() == 1) ? year : QString(), 0, {}, {}});
    }
    for (const Catch &c : catches) {
        const QDate day = c.date.toLocal().date();
        const int index = (day.year() - first.year()) * 12 + (day.month() - first.month());
        if (index >= 0 && index < months)
            ++chart.bars[index].count;
    }
    finish(chart);
    if (chart.isEmpty())
        chart.emptyText = catches.isEmpty() ? kNoCatches : QStringLiteral("No catches in the last %1 months").arg(months);
    return chart;
}

CatchChart catchesByHour(const QList<Catch> &catches)
{
    CatchChart chart;
    for (int hour = 0; hour < 24; ++hour) {
        const QString from = QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        chart.bars.append({from, QString::number(hour), {}, 0, {}, {}});
    }
    for (const Catch &c : catches)
        ++chart.bars[c.date.toLocal().hour()].count;
    finish(chart);
    for (int hour = 0; hour < 24; ++hour) {
        ChartBar &bar = chart.bars[hour];
        bar.detail = countDetail(bar.label + QStringLiteral("–%1:59").arg(hour, 2, 10, QLatin1Char('0')), bar.count);
    }
    if (chart.isEmpty())
        chart.emptyText = kNoCatches;
    return chart;
}

CatchChart catchesByPressure(const QList<Catch> &catches, const QList<FishingTrip> &trips)
{
    struct Band {
        const char *label;
        const char *axis;
    };
    static constexpr Band bands[] = {{"Below 1000 hPa", "<1000"},      {"1000–1009 hPa", "1000–1009"},
                                     {"1010–1019 hPa", "1010–1019"},   {"1020–1029 hPa", "1020–1029"},
                                     {"1030 hPa and above", "≥1030"}};
    CatchChart chart;
    for (const Band &band : bands)
        chart.bars.append({QString::fromUtf8(band.label), QString::fromUtf8(band.axis), {}, 0, {}, {}});

    const auto byDay = tripsByDay(trips);
    bool anyWeather = false;
    for (const Catch &c : catches) {
        const FishingTrip *trip = tripOf(c, byDay);
        if (!trip)
            continue;
        anyWeather = anyWeather || tripHasWeather(*trip);
        if (!trip->pressureHpa)
            continue;
        // Banded as shown (whole hPa), so 999.6 hPa, shown as 1000 hPa, counts as 1000–1009.
        const double hpa = std::round(*trip->pressureHpa);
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

CatchChart catchesByCondition(const QList<Catch> &catches, const QList<FishingTrip> &trips)
{
    const auto byDay = tripsByDay(trips);
    QList<QPair<QString, int>> counts;
    QHash<QString, qsizetype> index;
    bool anyWeather = false;
    for (const Catch &c : catches) {
        const FishingTrip *trip = tripOf(c, byDay);
        if (!trip)
            continue;
        anyWeather = anyWeather || tripHasWeather(*trip);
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

CatchChart speciesShare(const QList<SpeciesStats> &speciesStats)
{
    QList<QPair<QString, int>> counts;
    counts.reserve(speciesStats.size());
    for (const SpeciesStats &stats : speciesStats)
        counts.append({stats.species, stats.count});
    CatchChart chart;
    chart.bars = rankedBars(counts, catch_charts::kMaxShareBars);
    finish(chart);
    for (ChartBar &bar : chart.bars) {
        // An empty species text is a species of its own; it is named so the bar has a label.
        if (bar.label.isEmpty())
            bar.label = bar.axisLabel = QStringLiteral("(no name)");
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
    return {catchesPerMonth(catches, now), catchesByHour(catches), catchesByPressure(catches, trips),
            catchesByCondition(catches, trips), speciesShare(speciesStats)};
}
