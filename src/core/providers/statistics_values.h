#pragma once
// The angler's records and statistics, derived from the catch holder (and the trips, for the
// weather charts): personal bests by species, whether a catch is a personal best, statistics per
// species, catches by species, and the values of the "Patterns" charts. Each value is recomputed
// when read after its inputs changed, never on every read. `changed()` tells the screens, at most
// once per `notifyInterval`, so a sync that stores a catch every few milliseconds does not make
// them rebuild for each one.
//
// Off the UI thread (setComputeOffThread, as the application runs): once they have values, a
// change is computed on a worker from copies of the lists, and `changed()` is sent when the new
// values are in; a read meanwhile gives the previous values, and only the latest computation
// counts.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include "domain/catch_charts.h"
#include "domain/personal_bests.h"
#include "domain/species_stats.h"
#include "providers/derived_value.h"
#include "utils/dates.h"

class CatchNotifier;
class FishingTripNotifier;

class StatisticsValues : public QObject {
    Q_OBJECT
    // The ids of every heaviest and longest catch (for bindings that mark records).
    Q_PROPERTY(QStringList pbCatchIds READ pbCatchIds NOTIFY changed)
public:
    static constexpr int kDefaultNotifyIntervalMs = 100;
    StatisticsValues(CatchNotifier &catches, FishingTripNotifier &trips, QObject *parent = nullptr,
                     int notifyIntervalMs = kDefaultNotifyIntervalMs);

    DerivedValue<PersonalBestMap> *pbBySpeciesProvider() { return &m_pbBySpecies; }
    // One value per catch id, made on first use.
    DerivedValue<bool> *isCatchPbProvider(const QString &id);
    DerivedValue<QList<SpeciesStats>> *speciesStatsProvider() { return &m_speciesStats; }
    DerivedValue<SpeciesCatchGroups> *catchesBySpecies() { return &m_bySpecies; }
    // The charts; the month chart ends with the month of `clock()` (recomputed when that month
    // is another than at the last computation).
    const CatchCharts &charts();

    Q_INVOKABLE bool isCatchPb(const QString &id) { return isCatchPbProvider(id)->value(); }
    QStringList pbCatchIds() const;

    // The current time of the month chart (tests set a fixed one).
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }
    void setComputeOffThread(bool offThread);

Q_SIGNALS:
    void changed();
    // The month of the clock is another than at the last chart computation.
    void monthTurned();

private:
    void notify();
    CatchNotifier &m_catches;
    FishingTripNotifier &m_trips;
    QTimer *m_notify;
    std::function<DateTime()> m_clock = &DateTime::now;
    DerivedValue<PersonalBestMap> m_pbBySpecies;
    DerivedValue<QList<SpeciesStats>> m_speciesStats;
    DerivedValue<SpeciesCatchGroups> m_bySpecies;
    DerivedValue<CatchCharts> m_charts;
    std::pair<int, int> m_chartsMonth{0, 0};
    std::map<QString, std::unique_ptr<DerivedValue<bool>>> m_isPb;
    bool m_offThread = false;
    quint64 m_generation = 0;
};
