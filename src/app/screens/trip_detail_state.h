#pragma once
// TripDetailState: the C++ side of the trip page (TripDetailPage.qml declares one). Given a day, and
// optionally the list of days to step through, it reads the day's trip and catches from the
// journal's list of days on every change, so edits, deletions and fetched weather show at once. It
// formats the title, the weather summary and chips, the map's points and first view and the venue
// section, and runs the page's actions: deleting the trip or a catch (with Undo), fetching and
// editing the weather, setting the venue.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/platform_access.h"
#include "app/prompts.h"
#include "providers/catch_notifier.h"
#include "providers/fishing_trip_notifier.h"
#include "providers/settings_notifier.h"
#include "providers/trip_filter_state.h"
#include "providers/trip_with_catches.h"
#include "venues/models/venue.h"
#include "venues/providers/venue_list_notifier.h"

class TripDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs: the holders (`TripFilters`, `Trips`, `Catches`, `Venues`, `Settings`, `Prompts`), the
    // day shown first and the days to step through (empty: no stepping).
    Q_PROPERTY(TripFilterState *tripFilters READ tripFilters WRITE setTripFilters NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(FishingTripNotifier *trips READ trips WRITE setTrips NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(VenueListNotifier *venues READ venues WRITE setVenues NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(Prompts *prompts READ prompts WRITE setPrompts NOTIFY inputsChanged REQUIRED)
    // The platform (`Platform`), for "Detect Venue" (optional).
    Q_PROPERTY(PlatformAccess *platform READ platform WRITE setPlatform NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime day READ day WRITE setDay NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList days READ days WRITE setDays NOTIFY inputsChanged)

    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(bool hasList READ hasList NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed) // "2 / 5"
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed) // "May 18, 2024"
    Q_PROPERTY(QString venueName READ venueName NOTIFY changed)
    Q_PROPERTY(bool hasWeather READ hasWeather NOTIFY changed)
    Q_PROPERTY(QString weatherSummary READ weatherSummary NOTIFY changed)
    Q_PROPERTY(QVariantList weatherChips READ weatherChips NOTIFY changed) // [{icon, text}]
    Q_PROPERTY(QString catchCountText READ catchCountText NOTIFY changed)
    Q_PROPERTY(QStringList catchIds READ catchIds NOTIFY changed)
    Q_PROPERTY(bool mapTilesEnabled READ mapTilesEnabled NOTIFY changed)

    // The map: catch positions [{latitude, longitude}], the venue outline when drawn (same form),
    // whether it is an area, its colour, and the first view {latitude, longitude, zoom, fit}.
    Q_PROPERTY(QVariantList catchPoints READ catchPoints NOTIFY changed)
    Q_PROPERTY(QVariantList boundary READ boundary NOTIFY changed)
    Q_PROPERTY(bool boundaryIsArea READ boundaryIsArea NOTIFY changed)
    Q_PROPERTY(QString boundaryColor READ boundaryColor NOTIFY changed)
    Q_PROPERTY(QVariantMap mapView READ mapView NOTIFY changed)

    // The venue section: the matched library venue, or the unmatched box.
    Q_PROPERTY(bool venueMatched READ venueMatched NOTIFY changed)
    Q_PROPERTY(QString venueId READ venueId NOTIFY changed)
    Q_PROPERTY(QString venueTypeLabel READ venueTypeLabelText NOTIFY changed)
    Q_PROPERTY(QString venueTypeIcon READ venueTypeIconName NOTIFY changed)
    Q_PROPERTY(QString venueBoxTitle READ venueBoxTitle NOTIFY changed)    // name or "No venue set"
    Q_PROPERTY(bool venueNotInLibrary READ venueNotInLibrary NOTIFY changed)
    // "Matched from 3 catches" while the venue is the one the journal found; "" otherwise.
    Q_PROPERTY(QString venueMatchedFromText READ venueMatchedFromText NOTIFY changed)
    // Why the journal found no venue for a trip without one ("2 venues nearby", "no venue within
    // 10 km"); "" for a trip with a venue or one the user left without.
    Q_PROPERTY(QString venueReasonText READ venueReasonText NOTIFY changed)
    Q_PROPERTY(QStringList libraryVenueNames READ libraryVenueNames NOTIFY changed) // sorted
    Q_PROPERTY(QString suggestedVenueName READ suggestedVenueName NOTIFY changed)   // nearest, or ""
    // The day shown (local midnight) and its catches as [{title, date}], for the Sun & Moon card.
    Q_PROPERTY(QDateTime shownDay READ currentDay NOTIFY changed)
    Q_PROPERTY(QVariantList catchTimes READ catchTimes NOTIFY changed)
    Q_PROPERTY(double latitude READ latitude NOTIFY changed)
    Q_PROPERTY(double longitude READ longitude NOTIFY changed)

public:
    inline static const QString kTag = QStringLiteral("TripDetailPage");

    explicit TripDetailState(QObject *parent = nullptr);

    TripFilterState *tripFilters() const { return m_tripFilters; }
    void setTripFilters(TripFilterState *value);
    FishingTripNotifier *trips() const { return m_trips; }
    void setTrips(FishingTripNotifier *value);
    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *value);
    VenueListNotifier *venues() const { return m_venues; }
    void setVenues(VenueListNotifier *value);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *value);
    Prompts *prompts() const { return m_prompts; }
    void setPrompts(Prompts *value);
    PlatformAccess *platform() const { return m_platform; }
    void setPlatform(PlatformAccess *value);
    QDateTime day() const { return m_day; }
    void setDay(const QDateTime &value);
    QVariantList days() const;
    void setDays(const QVariantList &value);

    int index() const { return m_index; }
    bool hasList() const { return !m_days.isEmpty(); }
    QString positionText() const;
    bool canGoPrevious() const { return hasList() && m_index > 0; }
    bool canGoNext() const { return hasList() && m_index < m_days.size() - 1; }
    bool found() const { return m_entry.has_value(); }
    QString title() const;
    QString venueName() const;
    bool hasWeather() const;
    QString weatherSummary() const;
    QVariantList weatherChips() const;
    QString catchCountText() const;
    QStringList catchIds() const;
    QVariantList catchTimes() const;
    bool mapTilesEnabled() const;
    QVariantList catchPoints() const;
    QVariantList boundary() const;
    bool boundaryIsArea() const;
    QString boundaryColor() const;
    QVariantMap mapView() const;
    bool venueMatched() const { return m_venue.has_value(); }
    QString venueId() const { return m_venue ? m_venue->id : QString(); }
    QString venueTypeLabelText() const;
    QString venueTypeIconName() const;
    QString venueBoxTitle() const;
    bool venueNotInLibrary() const;
    QString venueMatchedFromText() const;
    QString venueReasonText() const;
    QStringList libraryVenueNames() const;
    QString suggestedVenueName() const;
    double latitude() const { return m_entry ? m_entry->trip.latitude : 0; }
    double longitude() const { return m_entry ? m_entry->trip.longitude : 0; }

    // The day shown now (local midnight); invalid before the inputs are complete.
    QDateTime currentDay() const;
    const std::optional<TripWithCatches> &entry() const { return m_entry; }

    // The matched library venue, for its profile page (an invalid value when none matched).
    Q_INVOKABLE QVariant matchedVenue() const;
    Q_INVOKABLE void goPrevious();
    Q_INVOKABLE void goNext();
    // Asks, then deletes the day's catches and its stored trip; emits closeRequested and offers Undo.
    Q_INVOKABLE void deleteTrip();
    // Asks, then deletes one catch, with Undo.
    Q_INVOKABLE void deleteCatch(const QString &catchId);
    Q_INVOKABLE void fetchWeather();
    // The weather edit form for the current trip: {code (int or null), windDirection (int or
    // null), high, low, windSpeed, pressure, humidity, precipitation (texts)}, the unit texts, the
    // code choices [{code, text}] and compass choices [{degrees, text}].
    Q_INVOKABLE QVariantMap weatherForm() const;
    // Saves a form given back by the sheet (same keys as weatherForm()).
    Q_INVOKABLE void saveWeather(const QVariantMap &form);
    // The venue picker's answer: a name, "" for no venue.
    Q_INVOKABLE void setVenueName(const QString &name);
    // The library's venue names that contain `filter` (lower case); all for an empty one.
    Q_INVOKABLE QStringList filterVenueNames(const QString &filter) const;
    // Opens the portal's new-venue address at the trip's position.
    Q_INVOKABLE void detectVenue();

    // The coroutines behind the actions, for tests and scripts.
    QCoro::Task<void> deleteTripNow(); // without asking
    QCoro::Task<void> fetchWeatherNow();
    QCoro::Task<void> saveWeatherNow(QVariantMap form);
    QCoro::Task<void> setVenueNameNow(QString name);

Q_SIGNALS:
    void inputsChanged();
    void changed();
    // The page has nothing left to show (its trip was deleted): close it.
    void closeRequested();

private:
    void refresh();
    UnitSystem units() const;

    QPointer<TripFilterState> m_tripFilters;
    QPointer<FishingTripNotifier> m_trips;
    QPointer<CatchNotifier> m_catches;
    QPointer<VenueListNotifier> m_venues;
    QPointer<SettingsNotifier> m_settings;
    QPointer<Prompts> m_prompts;
    QPointer<PlatformAccess> m_platform;
    QDateTime m_day;
    QList<QDateTime> m_days;
    int m_index = 0;
    std::optional<TripWithCatches> m_entry;
    std::optional<Venue> m_venue;
};
