/*
 * Wires four cached values to the catch and trip signals and decides when and where they are
 * recomputed. An input change raises the generation and starts a single-shot timer. On its timeout
 * notify() either sends changed() at once, leaving the work to the next read, or computes all four
 * on a worker and installs them together. The charts also depend on the clock, so a read in a new
 * month is treated like an input change.
 */
#include "providers/statistics_values.h"

#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/journal_derivations.h"

#include <QtConcurrent/QtConcurrentRun>

StatisticsValues::StatisticsValues(CatchNotifier &catches, FishingTripNotifier &trips, QObject *parent,
                                   int notifyIntervalMs)
    : QObject(parent), m_catches(catches), m_trips(trips), m_notify(new QTimer(this)),
      m_pbBySpecies([&catches] { return computePersonalBests(catches.catches()); }),
      m_speciesStats([this] { return computeSpeciesStats(m_catches.catches(), m_pbBySpecies.value()); }),
      m_bySpecies([&catches] { return catchesBySpeciesProvider(catches.catches()); }),
      m_charts([this] {
          return computeCatchCharts(m_catches.catches(), m_trips.trips(), m_speciesStats.value(), m_clock());
      })
{
    m_notify->setSingleShot(true);
    m_notify->setInterval(notifyIntervalMs);
    connect(m_notify, &QTimer::timeout, this, &StatisticsValues::notify);

    m_pbBySpecies.watch(&catches, &CatchNotifier::changed);
    m_speciesStats.watch(&catches, &CatchNotifier::changed);
    m_bySpecies.watch(&catches, &CatchNotifier::changed);
    m_charts.watch(&catches, &CatchNotifier::changed);
    m_charts.watch(&trips, &FishingTripNotifier::changed);
    m_charts.watch(this, &StatisticsValues::monthTurned);
    const auto inputChanged = [this] {
        ++m_generation;
        // A running timer is not restarted. With changes every 10 ms and an interval of 100 ms,
        // about ten share one notification; restarting would put it off for as long as changes
        // kept coming.
        if (!m_notify->isActive())
            m_notify->start();
    };
    connect(&catches, &CatchNotifier::changed, this, inputChanged);
    connect(&trips, &FishingTripNotifier::changed, this, inputChanged);
    connect(this, &StatisticsValues::monthTurned, this, inputChanged);
}

void StatisticsValues::setComputeOffThread(bool offThread)
{
    m_offThread = offThread;
    for (DerivedValueBase *value : std::initializer_list<DerivedValueBase *>{&m_pbBySpecies, &m_speciesStats, &m_bySpecies, &m_charts})
        value->setStaleWhileDirty(offThread);
}

namespace {

struct StatisticsBundle {
    PersonalBestMap bests;
    QList<SpeciesStats> species;
    SpeciesCatchGroups bySpecies;
    CatchCharts charts;
};

} // namespace

void StatisticsValues::notify()
{
    const bool dirty = m_pbBySpecies.isDirty() || m_speciesStats.isDirty() || m_bySpecies.isDirty() || m_charts.isDirty();
    if (!m_offThread || !dirty) {
        Q_EMIT changed();
        return;
    }
    const quint64 generation = m_generation;
    // One reading of the clock serves both the charts and m_chartsMonth below, so they cannot
    // disagree around midnight at a month's end.
    const DateTime now = m_clock();
    QFuture<StatisticsBundle> computing =
        QtConcurrent::run([catches = m_catches.catches(), trips = m_trips.trips(), now] {
            StatisticsBundle b;
            b.bests = computePersonalBests(catches);
            // Needs the bests from the line before, as the charts need the species statistics.
            b.species = computeSpeciesStats(catches, b.bests);
            b.bySpecies = catchesBySpeciesProvider(catches);
            b.charts = computeCatchCharts(catches, trips, b.species, now);
            return b;
        });
    // Passing this as context runs the continuation in this object's thread, where the values may
    // be replaced.
    computing.then(this, [this, generation, now](StatisticsBundle b) {
        // A later change started a computation of its own (its timer is running).
        if (generation != m_generation)
            return;
        // Recorded so that the next charts() does not take these fresh charts for last month's and
        // announce a new month.
        m_chartsMonth = {now.toLocal().year(), now.toLocal().month()};
        m_pbBySpecies.set(std::move(b.bests));
        m_speciesStats.set(std::move(b.species));
        m_bySpecies.set(std::move(b.bySpecies));
        m_charts.set(std::move(b.charts));
        Q_EMIT changed();
    });
}

// The map owns the value and entries are not removed, so the returned pointer stays valid as long
// as this object does. It follows the personal bests instead of the catches, since its answer is
// derived from them.
DerivedValue<bool> *StatisticsValues::isCatchPbProvider(const QString &id)
{
    auto &slot = m_isPb[id];
    if (!slot) {
        DerivedValue<PersonalBestMap> *bests = &m_pbBySpecies;
        slot = std::make_unique<DerivedValue<bool>>([bests, id] { return ::isCatchPb(id, bests->value()); });
        slot->watch(bests, &DerivedValueBase::changed);
    }
    return slot.get();
}

const CatchCharts &StatisticsValues::charts()
{
    const DateTime now = m_clock().toLocal();
    const std::pair<int, int> month{now.year(), now.month()};
    if (month != m_chartsMonth) {
        // Updated before the signal, so a slot that calls charts() again does not send it twice.
        // The initial {0, 0} matches no real month, so a first read without a recorded month sends
        // it too.
        m_chartsMonth = month;
        // Another month: the month chart's window has moved.
        Q_EMIT monthTurned();
    }
    return m_charts.value();
}

QStringList StatisticsValues::pbCatchIds() const
{
    QStringList ids;
    for (const auto &[species, best] : m_pbBySpecies.value().entries()) {
        if (best.heaviest)
            ids.append(best.heaviest->id);
        // One fish can be both the heaviest and the longest; its id is listed once.
        if (best.longest && !ids.contains(best.longest->id))
            ids.append(best.longest->id);
    }
    return ids;
}
