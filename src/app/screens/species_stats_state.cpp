/*
 * Gathers the statistics and the unit system into the values the species screen binds to. Both
 * setters reconnect to their new source and call refresh(), which also runs on each change of
 * either source and on a new year choice. refresh() rebuilds the cards, totals and charts together
 * and emits statsChanged last, so bindings see one consistent set. Opening a card looks up its
 * gallery start and passes it on by signal.
 */
#include "species_stats_state.h"

#include "utils/units.h"

#include <algorithm>

QVariantMap chartToVariant(const CatchChart &chart, const QString &key, const QString &title,
                           const QString &subtitle, bool horizontal)
{
    QVariantList bars;
    for (const ChartBar &bar : chart.bars) {
        // The fraction is the bar's share of the highest count: 3 of 12 gives 0.25. A chart
        // without catches has a maxCount of 0, and the check avoids dividing by it.
        bars.append(QVariantMap{{"label", bar.label},
                                {"axisLabel", bar.axisLabel},
                                {"axisNote", bar.axisNote},
                                {"count", bar.count},
                                {"valueText", bar.valueText},
                                {"detail", bar.detail},
                                {"fraction", chart.maxCount > 0 ? double(bar.count) / chart.maxCount : 0.0}});
    }
    return {{"key", key},
            {"title", title},
            {"subtitle", subtitle},
            {"horizontal", horizontal},
            {"bars", bars},
            {"total", chart.total},
            {"maxCount", chart.maxCount},
            {"note", chart.note},
            // The line under the chart while no bar is picked.
            {"summary", chart.note.isEmpty() ? catchCountLabel(chart.total) : chart.note},
            {"emptyText", chart.emptyText}};
}

SpeciesStatsState::SpeciesStatsState(QObject *parent) : QObject(parent), m_cards(this) {}

void SpeciesStatsState::setStatistics(StatisticsValues *statistics)
{
    if (m_statistics == statistics)
        return;
    // The old source must be cut off first, or its changes would go on triggering refresh().
    disconnect(m_statisticsConnection);
    m_statistics = statistics;
    if (statistics)
        m_statisticsConnection = connect(statistics, &StatisticsValues::changed, this, &SpeciesStatsState::refresh);
    Q_EMIT inputsChanged();
    refresh();
}

void SpeciesStatsState::setSettings(SettingsNotifier *settings)
{
    if (m_settings == settings)
        return;
    disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection = connect(settings, &SettingsNotifier::stateChanged, this, &SpeciesStatsState::refresh);
    Q_EMIT inputsChanged();
    refresh();
}

void SpeciesStatsState::refresh()
{
    // Without statistics, also after the object was destroyed and the QPointer turned null,
    // everything shown is cleared. The chosen year is kept.
    if (!m_statistics) {
        m_cards.setCards({});
        m_speciesCount = m_catchCount = 0;
        m_hasCatches = false;
        if (!m_monthYears.isEmpty()) {
            m_monthYears.clear();
            Q_EMIT monthYearsChanged();
        }
        m_topSpecies.clear();
        m_charts.clear();
        Q_EMIT statsChanged();
        return;
    }
    // Metric units stand in until settings are given.
    const UnitSystem units = m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
    const QList<SpeciesStats> &stats = m_statistics->speciesStatsProvider()->value();
    m_cards.setCards(speciesCardRows(stats, units));
    m_speciesCount = int(stats.size());
    // This sum covers only catches counted under a species, so it can be 0 while m_hasCatches,
    // taken from the hour chart, is true.
    m_catchCount = 0;
    for (const SpeciesStats &s : stats)
        m_catchCount += s.count;
    m_topSpecies = stats.isEmpty() ? QString() : stats.first().species;

    const CatchCharts &charts = m_statistics->charts();
    m_hasCatches = charts.byHour.total > 0;
    QVariantList years;
    for (int year : charts.monthYears)
        years.append(year);
    // Compared by content, so a refresh with the same years sends no signal.
    if (years != m_monthYears) {
        m_monthYears = years;
        Q_EMIT monthYearsChanged();
    }
    // A chosen year that is no longer on offer falls back to 0, the span up to the newest catch.
    // This must come before the month chart is picked below.
    if (!charts.monthYears.contains(m_monthYear))
        m_monthYear = 0;
    // Year 0 uses the chart already made by the statistics; another year has its chart worked out
    // here from the month counts.
    const CatchChart perMonth =
        m_monthYear == 0 ? charts.perMonth
                         : monthChartOf(charts.monthCounts, monthChartEnd(charts.monthCounts, DateTime::now(), m_monthYear));
    m_charts = {
        chartToVariant(perMonth, QStringLiteral("months"), QStringLiteral("Catches per month"),
                       monthChartSpanText(perMonth), false),
        chartToVariant(charts.byHour, QStringLiteral("hours"), QStringLiteral("Time of day"),
                       QStringLiteral("Catches by hour of capture"), false),
        chartToVariant(charts.byPressure, QStringLiteral("pressure"), QStringLiteral("Air pressure"),
                       QStringLiteral("Catches by the day's pressure, in hPa"), false),
        chartToVariant(charts.byCondition, QStringLiteral("weather"), QStringLiteral("Weather"),
                       QStringLiteral("Catches by the day's conditions"), true),
        chartToVariant(charts.speciesShare, QStringLiteral("species"), QStringLiteral("Species share"),
                       QStringLiteral("Share of the catches with a species"), true),
        chartToVariant(charts.byMoonPhase, QStringLiteral("moon"), QStringLiteral("Moon phase"),
                       QStringLiteral("Catches by moon phase"), true),
        chartToVariant(charts.bySolunarPeriod, QStringLiteral("solunar"), QStringLiteral("Solunar periods"),
                       QStringLiteral("Catches inside vs outside solunar periods (about 6 of 24 hours)"), true),
    };
    Q_EMIT statsChanged();
}

void SpeciesStatsState::selectMonthYear(int year)
{
    if (year == m_monthYear)
        return;
    // The year is not checked here: refresh() resets it to 0 if it is not among the choices, or
    // keeps it for later when there are no statistics.
    m_monthYear = year;
    refresh();
}

QVariantMap SpeciesStatsState::galleryStart(const QString &species) const
{
    if (!m_statistics)
        return {};
    const QList<SpeciesStats> &stats = m_statistics->speciesStatsProvider()->value();
    const auto it = std::find_if(stats.cbegin(), stats.cend(),
                                 [&species](const SpeciesStats &s) { return s.species == species; });
    if (it == stats.cend())
        return {};
    // No start comes back for a species whose card does not react, and the empty map tells
    // openSpecies() so.
    const std::optional<GalleryStart> start = galleryStartForSpecies(*it, m_statistics->catchesBySpecies()->value());
    if (!start)
        return {};
    return {{"catchIds", QVariant(start->catchIds)}, {"initialIndex", start->initialIndex}};
}

bool SpeciesStatsState::openSpecies(const QString &species)
{
    QVariantMap start = galleryStart(species);
    if (start.isEmpty())
        return false;
    // Stored before the signal, which is also the notifier of lastGalleryStart, so handlers and
    // bindings read the new value. The local map is moved only after this copy.
    m_lastGalleryStart = start;
    Q_EMIT galleryRequested(std::move(start));
    return true;
}
