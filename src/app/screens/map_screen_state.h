#pragma once
// MapScreenState: the rules of the "Map" destination (MapScreen.qml declares one). It starts the
// map on the home country, refreshes the viewport venues 250 ms after a movement of the map ends
// (and once after the first frame), chooses the venues drawn (the viewport's, or the whole list
// when the viewport holds none; hidden venues and hidden types left out), counts the legend, and
// keeps the selection of one catch or one venue with the texts of its preview card.
//
// The catch dots are drawn by a CatchDotsLayer from `catchPoints` (catch-list order); the venue
// markers by a MapClusterLayer from the model `venueMarkers` (marker i is venue i of the venues
// drawn).

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "app/platform_access.h"
#include "map/catch_dots_layer.h"
#include "map/map_marker_model.h"
#include "map/map_view.h"
#include "models/catch.h"
#include "providers/catch_notifier.h"
#include "providers/settings_notifier.h"
#include "venues/models/venue.h"
#include "venues/providers/venue_list_notifier.h"
#include "venues/providers/viewport_venues_notifier.h"

// The venues drawn on the map: `viewport` when it is not empty, else `all`; without hidden
// venues and venues of a hidden type (`hiddenTypes` holds VenueType values as int); in source order.
QList<Venue> mapVenuesDrawn(const QList<Venue> &viewport, const QList<Venue> &all, const QSet<int> &hiddenTypes);
// One legend row per type that has a venue in `all` (hidden venues counted), in type order:
// {type, label, icon, color, count, text ("Lake (3)"), hidden}.
QVariantList mapLegendRows(const QList<Venue> &all, const QSet<int> &hiddenTypes);
// Second line of the venue card: "River · Galway · 3 catches" ("1 catch" for one).
QString mapVenueCardDetail(const Venue &venue, int catchCount);

class MapScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Inputs: the holders (`Catches`, `Venues`, `ViewportVenues`, `Settings`, `Platform` for the
    // country registry) and the screen's map.
    Q_PROPERTY(CatchNotifier *catches READ catches WRITE setCatches NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(VenueListNotifier *venues READ venues WRITE setVenues NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(ViewportVenuesNotifier *viewport READ viewport WRITE setViewport NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(SettingsNotifier *settings READ settings WRITE setSettings NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(PlatformAccess *platform READ platform WRITE setPlatform NOTIFY inputsChanged REQUIRED)
    Q_PROPERTY(MapView *map READ map WRITE setMap NOTIFY inputsChanged REQUIRED)

    // Catch dots.
    Q_PROPERTY(MapPointList catchPoints READ catchPoints NOTIFY catchesChanged)
    Q_PROPERTY(int catchCount READ catchCount NOTIFY catchesChanged)
    Q_PROPERTY(QString catchChipText READ catchChipText NOTIFY catchesChanged)
    Q_PROPERTY(bool catchesShown READ catchesShown WRITE setCatchesShown NOTIFY catchesShownChanged)

    // Venue markers and legend.
    Q_PROPERTY(MapMarkerModel *venueMarkers READ venueMarkers CONSTANT)
    Q_PROPERTY(int venuesDrawnCount READ venuesDrawnCount NOTIFY venuesDrawnChanged)
    Q_PROPERTY(QVariantList legendRows READ legendRows NOTIFY legendChanged)

    // Selection and the preview cards (at most one is open).
    Q_PROPERTY(bool catchSelected READ catchSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedCatchId READ selectedCatchId NOTIFY selectionChanged)
    Q_PROPERTY(QString catchCardTitle READ catchCardTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString catchCardSubtitle READ catchCardSubtitle NOTIFY selectionChanged)
    Q_PROPERTY(QString catchCardPhoto READ catchCardPhoto NOTIFY selectionChanged)
    Q_PROPERTY(int catchCardPhotoCount READ catchCardPhotoCount NOTIFY selectionChanged)
    Q_PROPERTY(bool venueSelected READ venueSelected NOTIFY selectionChanged)
    Q_PROPERTY(QString venueCardName READ venueCardName NOTIFY selectionChanged)
    Q_PROPERTY(QString venueCardIcon READ venueCardIcon NOTIFY selectionChanged)
    Q_PROPERTY(QString venueCardColor READ venueCardColor NOTIFY selectionChanged)
    Q_PROPERTY(QString venueCardDetail READ venueCardDetail NOTIFY selectionChanged)
    Q_PROPERTY(QString venueCardSpecies READ venueCardSpecies NOTIFY selectionChanged)

public:
    static constexpr int kRefreshDelayMs = 250;

    explicit MapScreenState(QObject *parent = nullptr);
    ~MapScreenState() override;

    CatchNotifier *catches() const { return m_catches; }
    void setCatches(CatchNotifier *catches);
    VenueListNotifier *venues() const { return m_venues; }
    void setVenues(VenueListNotifier *venues);
    ViewportVenuesNotifier *viewport() const { return m_viewport; }
    void setViewport(ViewportVenuesNotifier *viewport);
    SettingsNotifier *settings() const { return m_settings; }
    void setSettings(SettingsNotifier *settings);
    PlatformAccess *platform() const { return m_platform; }
    void setPlatform(PlatformAccess *platform);
    MapView *map() const { return m_map; }
    void setMap(MapView *map);

    MapPointList catchPoints() const { return m_catchPoints; }
    int catchCount() const { return m_catchPoints.count(); }
    QString catchChipText() const;
    bool catchesShown() const { return m_catchesShown; }
    void setCatchesShown(bool shown);

    MapMarkerModel *venueMarkers() const { return m_markers; }
    int venuesDrawnCount() const { return int(m_drawn.size()); }
    const QList<Venue> &venuesDrawn() const { return m_drawn; }
    QVariantList legendRows() const { return m_legend; }
    bool isTypeHidden(VenueType type) const { return m_hiddenTypes.contains(int(type)); }

    bool catchSelected() const { return selectedCatch() != nullptr; }
    QString selectedCatchId() const { return m_selectedCatchId; }
    QString catchCardTitle() const;
    QString catchCardSubtitle() const;
    QString catchCardPhoto() const;
    int catchCardPhotoCount() const;
    bool venueSelected() const { return m_selectedVenue.has_value(); }
    QString venueCardName() const;
    QString venueCardIcon() const;
    QString venueCardColor() const;
    QString venueCardDetail() const;
    QString venueCardSpecies() const;

    Q_INVOKABLE void toggleCatchesShown() { setCatchesShown(!m_catchesShown); }
    // Legend row tapped: shows a hidden type, hides a shown one (closing the card of a venue of it).
    Q_INVOKABLE void toggleType(const QString &typeName);
    // Catch `index` of the catch list (a dot) / venue `index` of the venues drawn (a marker).
    Q_INVOKABLE void selectCatch(int index);
    Q_INVOKABLE void selectVenue(int index);
    // Closes any card (close icons, a tap on the map, Escape).
    Q_INVOKABLE void clearSelection();
    // The catch card was tapped: closes it and gives the gallery's parameters
    // {catchIds: every catch in catch-list order, initialIndex: the catch's position}, or an
    // empty map when no catch is selected.
    Q_INVOKABLE QVariantMap openSelectedCatch();
    // The venue card was tapped: closes it and gives the venue for its profile page (an invalid
    // value when no venue is selected).
    Q_INVOKABLE QVariant openSelectedVenue();
    // Hands the map's visible bounds to the viewport venues (the debounced refresh lands here).
    Q_INVOKABLE void refreshViewport();
    bool refreshPending() const { return m_refreshTimer.isActive(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void catchesChanged();
    void catchesShownChanged();
    void venuesDrawnChanged();
    void legendChanged();
    void selectionChanged();

private:
    void connectMap();
    void watchFirstFrame();
    void scheduleRefresh();
    void startPosition();
    void updateCatches();
    void updateVenuesDrawn();
    void updateLegend();
    const Catch *selectedCatch() const;

    QPointer<CatchNotifier> m_catches;
    QPointer<VenueListNotifier> m_venues;
    QPointer<ViewportVenuesNotifier> m_viewport;
    QPointer<SettingsNotifier> m_settings;
    QPointer<PlatformAccess> m_platform;
    QPointer<MapView> m_map;
    QList<QMetaObject::Connection> m_inputConnections;
    QList<QMetaObject::Connection> m_mapConnections;
    QMetaObject::Connection m_frameConnection;
    bool m_complete = false;
    bool m_started = false;
    bool m_firstRefreshDone = false;
    QTimer m_refreshTimer;

    MapPointList m_catchPoints;
    bool m_catchesShown = true;
    QSet<int> m_hiddenTypes;
    QList<Venue> m_drawn;
    MapMarkerModel *m_markers;
    QVariantList m_legend;

    QString m_selectedCatchId;
    std::optional<Venue> m_selectedVenue;
    int m_selectedVenueCatches = 0;
};
