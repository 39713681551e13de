#pragma once
// Observable state of the journal: the holders of trips, catches, pending photos and points of
// interest, and the values derived from them. Holders write through DatabaseService first and then
// publish a new list (implicitly shared, never changed in place) with `changed()`.

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "models/catch.h"
#include "models/fishing_trip.h"
#include "models/pending_photo.h"
#include "models/poi.h"
#include "services/weather_service.h"
#include "utils/dates.h"

class DatabaseService;
class SettingsNotifier;

// A day of the journal as the screens show it: the day's trip and its catches (never empty).
struct TripWithCatches {
    FishingTrip trip;
    QList<Catch> catches;
    bool operator==(const TripWithCatches &) const = default;
};

// Historical weather of a day at a position; nothing when there is none.
using WeatherSource = std::function<QCoro::Task<std::optional<WeatherData>>(DateTime, double, double)>;
WeatherSource weatherSourceFor(const WeatherService *service);

// "2024-05-18 00:00:00.000"
QString logDateText(const DateTime &date);

// Base of the three library-wide holders: loads on library change.
class JournalHolder : public QObject {
    Q_OBJECT
public:
    // Follows `settings` (may be null): a change to another set library root starts a load; when
    // the root is set already, the load runs right after the current event-loop step.
    void followSettings(SettingsNotifier *settings);

    // Starts the load without waiting; failures are logged.
    void startLoad();
    virtual QCoro::Task<void> load() = 0;

Q_SIGNALS:
    void changed();

protected:
    explicit JournalHolder(DatabaseService &db, QString tag, QObject *parent);
    DatabaseService &m_db;
    QString m_tag;

private:
    std::optional<QString> m_lastRoot;
};

class FishingTripNotifier : public JournalHolder {
    Q_OBJECT
public:
    inline static const QString kTag = QStringLiteral("TripProvider");
    explicit FishingTripNotifier(DatabaseService &db, WeatherSource weather = {}, QObject *parent = nullptr);

    const QList<FishingTrip> &trips() const { return m_trips; }
    void setWeatherSource(WeatherSource weather) { m_weather = std::move(weather); }

    QCoro::Task<void> load() override { return loadTrips(); }
    QCoro::Task<void> loadTrips();
    QCoro::Task<FishingTrip> ensureTripForDate(DateTime date, double latitude, double longitude);
    std::optional<FishingTrip> getTripByDateFromState(const DateTime &date) const;
    void addTripToState(const FishingTrip &trip);
    QCoro::Task<void> addTrip(FishingTrip trip);
    QCoro::Task<void> updateTrip(FishingTrip trip);
    void updateTripInState(const FishingTrip &trip);
    QCoro::Task<void> removeTrip(QString id);
    // Gives the trip as stored (with the weather when there was some).
    QCoro::Task<FishingTrip> fetchWeatherForTrip(FishingTrip trip);

private:
    void publish(QList<FishingTrip> next);
    QList<FishingTrip> m_trips;
    WeatherSource m_weather;
};

class CatchNotifier : public JournalHolder {
    Q_OBJECT
public:
    inline static const QString kTag = QStringLiteral("CatchProvider");
    explicit CatchNotifier(DatabaseService &db, QObject *parent = nullptr);

    const QList<Catch> &catches() const { return m_catches; }

    QCoro::Task<void> load() override { return loadCatches(); }
    QCoro::Task<void> loadCatches();
    // Gives the catch as stored (with its id), or nothing when it was skipped as a duplicate.
    QCoro::Task<std::optional<Catch>> addCatch(Catch c);
    QCoro::Task<void> updateCatch(Catch c);
    QCoro::Task<void> removeCatch(QString id);

private:
    void publish(QList<Catch> next);
    QList<Catch> m_catches;
};

class PendingPhotoNotifier : public JournalHolder {
    Q_OBJECT
public:
    inline static const QString kTag = QStringLiteral("PendingPhotoProvider");
    explicit PendingPhotoNotifier(DatabaseService &db, QObject *parent = nullptr);

    const QList<PendingPhoto> &photos() const { return m_photos; }

    QCoro::Task<void> load() override { return loadPendingPhotos(); }
    QCoro::Task<void> loadPendingPhotos();
    QCoro::Task<void> addPendingPhoto(PendingPhoto photo);
    QCoro::Task<void> removePendingPhoto(QString id);

private:
    void publish(QList<PendingPhoto> next);
    QList<PendingPhoto> m_photos;
};

// The points of interest of one venue; loads once when made.
class PoiNotifier : public QObject {
    Q_OBJECT
public:
    PoiNotifier(DatabaseService &db, QString venueName, QObject *parent = nullptr);

    const QString &venueName() const { return m_venueName; }
    const QList<Poi> &pois() const { return m_pois; }

    QCoro::Task<void> loadPois();
    QCoro::Task<void> addPoi(Poi poi);
    QCoro::Task<void> removePoi(QString id);

Q_SIGNALS:
    void changed();

private:
    DatabaseService &m_db;
    QString m_venueName;
    QList<Poi> m_pois;
};

// The family of PoiNotifiers: the same holder for the same venue name, plus the one tag filter
// of the whole application.
class PoiRegistry : public QObject {
    Q_OBJECT
public:
    explicit PoiRegistry(DatabaseService &db, QObject *parent = nullptr);

    PoiNotifier *venuePoiProvider(const QString &venueName);

    const QSet<QString> &poiTagFilter() const { return m_tagFilter; }
    void setPoiTagFilter(QSet<QString> tags);

Q_SIGNALS:
    void poiTagFilterChanged();

private:
    DatabaseService &m_db;
    std::map<QString, QPointer<PoiNotifier>> m_holders;
    QSet<QString> m_tagFilter;
};

// A plain observable integer: the selected main screen of the shell.
class NavigationIndex : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
public:
    using QObject::QObject;
    int index() const { return m_index; }
    void setIndex(int index)
    {
        if (index == m_index)
            return;
        m_index = index;
        Q_EMIT indexChanged();
    }
Q_SIGNALS:
    void indexChanged();

private:
    int m_index = 0;
};

// Derived values: pure functions of the holders' lists.
QList<TripWithCatches> tripListProvider(const QList<FishingTrip> &trips, const QList<Catch> &catches);
// Keyed by local midnight of each trip day in that month.
std::map<DateTime, TripWithCatches> calendarTripsProvider(const QList<TripWithCatches> &tripList, int year,
                                                          int month);
// Species in the order first met, each group newest first.
QList<QPair<QString, QList<Catch>>> catchesBySpeciesProvider(const QList<Catch> &catches);
inline int pendingPhotoCountProvider(const QList<PendingPhoto> &photos) { return int(photos.size()); }
QStringList venuePoiTagsProvider(const QList<Poi> &pois);
QList<Poi> filteredVenuePoiProvider(const QList<Poi> &pois, const QSet<QString> &tagFilter);

// Caches tripListProvider. The value is recomputed when read after the trips or the catches
// changed; `changed()` is sent at most once per `notifyInterval`, so a sync that stores a catch
// every few milliseconds does not make the views rebuild the list for each one.
class TripList : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultNotifyIntervalMs = 100;
    TripList(FishingTripNotifier &trips, CatchNotifier &catches, QObject *parent = nullptr,
             int notifyIntervalMs = kDefaultNotifyIntervalMs);
    const QList<TripWithCatches> &value() const;

Q_SIGNALS:
    void changed();

private:
    void inputChanged();
    FishingTripNotifier &m_trips;
    CatchNotifier &m_catches;
    QTimer *m_notify;
    mutable QList<TripWithCatches> m_value;
    mutable bool m_dirty = true;
};

// A derived value kept until one of the objects it watches changes: it is recomputed when read
// after a change, and `changed()` tells its watchers at once.
class DerivedValueBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    template <typename Sender, typename Signal>
    void watch(const Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &DerivedValueBase::invalidate);
    }

Q_SIGNALS:
    void changed();

protected:
    void invalidate()
    {
        m_dirty = true;
        Q_EMIT changed();
    }
    mutable bool m_dirty = true;
};

template <typename T>
class DerivedValue : public DerivedValueBase {
public:
    DerivedValue(std::function<T()> compute, QObject *parent = nullptr)
        : DerivedValueBase(parent), m_compute(std::move(compute))
    {
    }
    const T &value() const
    {
        if (m_dirty) {
            m_value = m_compute();
            m_dirty = false;
        }
        return m_value;
    }

private:
    std::function<T()> m_compute;
    mutable T m_value{};
};

// The derived values of the journal that are kept per key (a month, a venue) or watched by
// several screens, made on first use and kept for the life of this object.
class JournalValues : public QObject {
    Q_OBJECT
public:
    using CalendarMonth = std::map<DateTime, TripWithCatches>;
    using SpeciesGroups = QList<QPair<QString, QList<Catch>>>;

    JournalValues(TripList &tripList, CatchNotifier &catches, PendingPhotoNotifier &pending, PoiRegistry &pois,
                  QObject *parent = nullptr);

    DerivedValue<CalendarMonth> *calendarTrips(int year, int month);
    DerivedValue<SpeciesGroups> *catchesBySpecies() { return &m_bySpecies; }
    DerivedValue<int> *pendingPhotoCount() { return &m_pendingCount; }
    DerivedValue<QStringList> *venuePoiTags(const QString &venueName);
    DerivedValue<QList<Poi>> *filteredVenuePois(const QString &venueName);

private:
    TripList &m_tripList;
    PoiRegistry &m_pois;
    DerivedValue<SpeciesGroups> m_bySpecies;
    DerivedValue<int> m_pendingCount;
    std::map<std::pair<int, int>, std::unique_ptr<DerivedValue<CalendarMonth>>> m_months;
    std::map<QString, std::unique_ptr<DerivedValue<QStringList>>> m_tags;
    std::map<QString, std::unique_ptr<DerivedValue<QList<Poi>>>> m_filtered;
};
