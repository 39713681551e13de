/*
 * Joins the catches, the venues and the map view into what the map screen draws: catch points,
 * venue markers, a legend of types and one open card. Input setters only store and connect until
 * componentComplete; after that each change recomputes the parts that depend on it. Map movements
 * restart a timer whose end hands the visible bounds to the viewport notifier, and that notifier's
 * venuesChanged leads back to new markers. The page selects by index, so the points keep the order
 * of the catch list and the markers that of m_drawn.
 */
#include "map_screen_state.h"

#include "domain/venue_profile.h"

#include <QQuickWindow>

#include "venues/providers/venue_values.h"

// Picks the venues to draw, from the viewport's list or, while that is empty, from the whole list.
// The choice is made before filtering: a viewport with three venues, all of a switched-off type,
// draws nothing and does not fall back. Source order is kept.
QList<Venue> mapVenuesDrawn(const QList<Venue> &viewport, const QList<Venue> &all, const QSet<int> &hiddenTypes)
{
    const QList<Venue> &source = viewport.isEmpty() ? all : viewport;
    QList<Venue> drawn;
    drawn.reserve(source.size());
    for (const Venue &v : source)
        if (!v.hidden && !hiddenTypes.contains(int(v.type)))
            drawn.append(v);
    return drawn;
}

// Counts the whole list for each type, whatever the viewport shows, and leaves out types with no
// venue. Venues marked hidden are counted too, so three venues of a type with one hidden still
// read "(3)". A switched-off type keeps its row and count, with hidden set, so it can be switched
// on again.
QVariantList mapLegendRows(const QList<Venue> &all, const QSet<int> &hiddenTypes)
{
    QVariantList rows;
    for (VenueType type : kAllVenueTypes) {
        int count = 0;
        for (const Venue &v : all)
            count += v.type == type ? 1 : 0;
        if (count == 0)
            continue;
        const QString label = venueTypeLabel(type);
        rows.append(QVariantMap{{QStringLiteral("type"), venueTypeName(type)},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("icon"), venueTypeIcon(type)},
                                {QStringLiteral("color"), venueTypeColorHex(type)},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("text"), QStringLiteral("%1 (%2)").arg(label).arg(count)},
                                {QStringLiteral("hidden"), hiddenTypes.contains(int(type))}});
    }
    return rows;
}

QString mapVenueCardDetail(const Venue &venue, int catchCount)
{
    // Only a count of 1 takes the singular: 0 gives "0 catches", 1 gives "1 catch".
    return QStringLiteral("%1 \u00B7 %2 \u00B7 %3 %4")
        .arg(venueTypeLabel(venue.type), venue.region)
        .arg(catchCount)
        .arg(catchCount == 1 ? QStringLiteral("catch") : QStringLiteral("catches"));
}

MapScreenState::MapScreenState(QObject *parent) : QObject(parent), m_markers(new MapMarkerModel(this))
{
    // Single shot and restarted by every movement, so a run of movements ends in one refresh,
    // kRefreshDelayMs after the last.
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshDelayMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MapScreenState::refreshViewport);
}

MapScreenState::~MapScreenState()
{
    // Both are ended here, while the members still exist; the base class would drop the
    // connections only after they are gone.
    m_refreshTimer.stop();
    QObject::disconnect(m_frameConnection);
}

// ---- Inputs ----------------------------------------------------------------------------------

void MapScreenState::setCatches(CatchNotifier *catches)
{
    if (catches == m_catches)
        return;
    // Cuts every connection from the old notifier to this object, so its later changes no longer
    // recompute anything here. Null is accepted as the new value and counts as no catches.
    if (m_catches)
        m_catches->disconnect(this);
    m_catches = catches;
    if (m_catches)
        connect(m_catches, &CatchNotifier::changed, this, &MapScreenState::updateCatches);
    // Before completion the value is just stored; componentComplete does the first computation
    // once for all inputs.
    if (m_complete)
        updateCatches();
    emit inputsChanged();
}

void MapScreenState::setVenues(VenueListNotifier *venues)
{
    if (venues == m_venues)
        return;
    if (m_venues)
        m_venues->disconnect(this);
    m_venues = venues;
    if (m_venues) {
        // The whole list feeds both the legend counts and the fallback for an empty viewport, so
        // both are redone.
        connect(m_venues, &VenueListNotifier::venuesChanged, this, [this] {
            updateVenuesDrawn();
            updateLegend();
        });
    }
    if (m_complete) {
        updateVenuesDrawn();
        updateLegend();
    }
    emit inputsChanged();
}

void MapScreenState::setViewport(ViewportVenuesNotifier *viewport)
{
    if (viewport == m_viewport)
        return;
    if (m_viewport)
        m_viewport->disconnect(this);
    m_viewport = viewport;
    // The legend does not depend on the viewport, so only the markers follow it.
    if (m_viewport)
        connect(m_viewport, &ViewportVenuesNotifier::venuesChanged, this, &MapScreenState::updateVenuesDrawn);
    if (m_complete)
        updateVenuesDrawn();
    emit inputsChanged();
}

void MapScreenState::setSettings(SettingsNotifier *settings)
{
    if (settings == m_settings)
        return;
    // Not connected to: the settings are read once, in startPosition.
    m_settings = settings;
    emit inputsChanged();
}

void MapScreenState::setPlatform(PlatformAccess *platform)
{
    if (platform == m_platform)
        return;
    m_platform = platform;
    emit inputsChanged();
}

void MapScreenState::setMap(MapView *map)
{
    if (map == m_map)
        return;
    // The frame connection comes from the window, not the map, so it is held apart and needs its
    // own disconnect below.
    for (const QMetaObject::Connection &c : std::as_const(m_mapConnections))
        QObject::disconnect(c);
    m_mapConnections.clear();
    QObject::disconnect(m_frameConnection);
    m_map = map;
    if (m_complete)
        connectMap();
    emit inputsChanged();
}

void MapScreenState::componentComplete()
{
    // Runs once the declared properties are set, so connectMap finds the settings and platform
    // that startPosition reads.
    m_complete = true;
    updateCatches();
    updateVenuesDrawn();
    updateLegend();
    connectMap();
}

// ---- Map, start position and viewport refresh ------------------------------------------------

void MapScreenState::connectMap()
{
    if (!m_map)
        return;
    // Placed before the connections, so signals the map sends while being positioned do not
    // schedule a refresh. The first refresh comes from watchFirstFrame instead.
    startPosition();
    // The movements that end: a drag or programmatic move, a fling, a double-tap zoom, a rotation.
    // A wheel zoom is not among them.
    m_mapConnections << connect(m_map, &MapView::moveEnded, this, &MapScreenState::scheduleRefresh)
                     << connect(m_map, &MapView::flingEnded, this, &MapScreenState::scheduleRefresh)
                     << connect(m_map, &MapView::doubleTapZoomEnded, this, &MapScreenState::scheduleRefresh)
                     << connect(m_map, &MapView::rotationEnded, this, &MapScreenState::scheduleRefresh)
                     << connect(m_map, &QQuickItem::windowChanged, this, &MapScreenState::watchFirstFrame);
    // The map may already be in a window, in which case windowChanged would not report it.
    watchFirstFrame();
}

void MapScreenState::startPosition()
{
    // Taken once, when the map is made: a later change of the home country does not move it.
    if (m_started || !m_map)
        return;
    // Set only when a map is there, so a call without one does not use up the single start.
    m_started = true;
    const QString code = m_settings ? m_settings->homeCountry() : QString();
    const CountryConfig config = m_platform ? m_platform->countries().configForCountry(code)
                                            : CountryConfigRegistry().configForCountry(code);
    m_map->setMapRotation(0);
    m_map->setZoom(config.zoom);
    m_map->setLatitude(config.lat);
    m_map->setLongitude(config.lng);
}

void MapScreenState::watchFirstFrame()
{
    // A connection that is still live also stops here, so repeated window changes do not stack up
    // several waits.
    if (m_firstRefreshDone || !m_map || !m_map->window() || m_frameConnection)
        return;
    QQuickWindow *window = m_map->window();
    // The frame may be swapped on the render thread: the connection is queued to this object.
    m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this, [this] {
        // The first frame in which the map has a size (a hidden destination may have none yet).
        if (m_firstRefreshDone || !m_map || m_map->width() <= 0 || m_map->height() <= 0)
            return;
        // Set before the refresh, because a queued call from a further frame may already be on its
        // way after the disconnect; it then returns at the check above.
        m_firstRefreshDone = true;
        QObject::disconnect(m_frameConnection);
        m_frameConnection = {};
        refreshViewport();
    }, Qt::QueuedConnection);
    // Asks for a frame, since an idle window might not swap one and the wait would not end.
    window->update();
}

void MapScreenState::scheduleRefresh()
{
    m_refreshTimer.start(); // restarts a pending one
}

void MapScreenState::refreshViewport()
{
    // A refresh made directly, as on the first frame, makes a pending one needless, as the bounds
    // are read now.
    m_refreshTimer.stop();
    if (!m_map || !m_viewport)
        return;
    const MapBounds b = m_map->visibleBounds();
    // The order is north, south, east, west. New venues arrive later through venuesChanged, not as
    // a result of this call.
    m_viewport->setBounds(b.north, b.south, b.east, b.west);
}

// ---- Catches ---------------------------------------------------------------------------------

void MapScreenState::updateCatches()
{
    MapPointList points;
    if (m_catches) {
        const QList<Catch> &list = m_catches->catches();
        // One point per catch with none skipped, so a point's index is also the catch's index,
        // which selectCatch relies on.
        points.points.reserve(list.size());
        for (const Catch &c : list)
            points.points.append({c.latitude, c.longitude});
    }
    m_catchPoints = points;
    emit catchesChanged();

    // The cards follow the new list: a removed catch closes its card; a venue's count is redone.
    if (!m_selectedCatchId.isEmpty() && !selectedCatch())
        m_selectedCatchId.clear();
    // The selected venue is a stored copy and stays open; only its cached count is redone, and it
    // is 0 without a notifier.
    if (m_selectedVenue)
        m_selectedVenueCatches = m_catches ? int(venueCatches(*m_selectedVenue, m_catches->catches()).size()) : 0;
    // Sent even when the selection stays, because the catch card reads its texts from the list and
    // they may have changed.
    emit selectionChanged();
}

QString MapScreenState::catchChipText() const
{
    return QStringLiteral("Catches (%1)").arg(catchCount());
}

void MapScreenState::setCatchesShown(bool shown)
{
    if (shown == m_catchesShown)
        return;
    m_catchesShown = shown; // an open catch card stays open
    emit catchesShownChanged();
}

// ---- Venues ----------------------------------------------------------------------------------

void MapScreenState::updateVenuesDrawn()
{
    static const QList<Venue> none;
    // Kept as a member because selectVenue looks up a marker's index in it. A missing notifier
    // counts as an empty list.
    m_drawn = mapVenuesDrawn(m_viewport ? m_viewport->venues() : none, m_venues ? m_venues->venues() : none,
                             m_hiddenTypes);
    QList<MapMarkerRow> rows;
    rows.reserve(m_drawn.size());
    for (const Venue &v : std::as_const(m_drawn))
        rows.append({v.latitude, v.longitude, v.name, venueTypeIcon(v.type), venueTypeColorHex(v.type)});
    // Rows must stay in the order of m_drawn, or a tapped marker would open another venue's card.
    m_markers->setRows(std::move(rows));
    emit venuesDrawnChanged();
}

void MapScreenState::updateLegend()
{
    static const QList<Venue> none;
    m_legend = mapLegendRows(m_venues ? m_venues->venues() : none, m_hiddenTypes);
    emit legendChanged();
}

void MapScreenState::toggleType(const QString &typeName)
{
    VenueType type;
    // An unknown type name throws here and is ignored, leaving filter and card as they were.
    try {
        type = venueTypeFromName(typeName);
    } catch (const std::invalid_argument &) {
        return;
    }
    if (m_hiddenTypes.contains(int(type))) {
        m_hiddenTypes.remove(int(type));
    } else {
        m_hiddenTypes.insert(int(type));
        // Hiding a type closes the card of a venue of that type, whose marker is about to go. An
        // open catch card is not touched.
        if (m_selectedVenue && m_selectedVenue->type == type) {
            m_selectedVenue.reset();
            emit selectionChanged();
        }
    }
    // Markers and legend both read m_hiddenTypes, so both are redone after either change.
    updateVenuesDrawn();
    updateLegend();
}

// ---- Selection -------------------------------------------------------------------------------

const Catch *MapScreenState::selectedCatch() const
{
    // Looks the catch up by its id on every call, so the selection survives a reordered list. The
    // pointer refers into the notifier's list: use it at once and do not keep it across a change
    // of that list.
    if (m_selectedCatchId.isEmpty() || !m_catches)
        return nullptr;
    for (const Catch &c : m_catches->catches())
        if (c.id == m_selectedCatchId)
            return &c;
    return nullptr;
}

void MapScreenState::selectCatch(int index)
{
    if (!m_catches || index < 0 || index >= m_catches->catches().size())
        return;
    // Only the id is stored. Clearing the venue keeps at most one card open.
    m_selectedCatchId = m_catches->catches().at(index).id;
    m_selectedVenue.reset();
    emit selectionChanged();
}

void MapScreenState::selectVenue(int index)
{
    // The index counts drawn markers, not the whole venue list; one out of range is ignored.
    if (index < 0 || index >= m_drawn.size())
        return;
    m_selectedVenue = m_drawn.at(index);
    // Counted once here and cached for the card; updateCatches renews it when the catches change.
    m_selectedVenueCatches = m_catches ? int(venueCatches(*m_selectedVenue, m_catches->catches()).size()) : 0;
    m_selectedCatchId.clear();
    emit selectionChanged();
}

void MapScreenState::clearSelection()
{
    // With nothing selected no signal is sent.
    if (m_selectedCatchId.isEmpty() && !m_selectedVenue)
        return;
    m_selectedCatchId.clear();
    m_selectedVenue.reset();
    emit selectionChanged();
}

QVariantMap MapScreenState::openSelectedCatch()
{
    const Catch *selected = selectedCatch();
    if (!selected || !m_catches)
        return {};
    QStringList ids;
    int position = 0;
    const QList<Catch> &list = m_catches->catches();
    ids.reserve(list.size());
    for (const Catch &c : list) {
        // Compares addresses, so both loops must walk the same list object. The position is the
        // number of ids gathered before this one: for the third catch two are in, giving index 2.
        if (&c == selected)
            position = int(ids.size());
        ids.append(c.id);
    }
    // Closes the card only after the ids and position are gathered, since clearing makes
    // selectedCatch return null.
    clearSelection();
    return {{QStringLiteral("catchIds"), ids}, {QStringLiteral("initialIndex"), position}};
}

QVariant MapScreenState::openSelectedVenue()
{
    if (!m_selectedVenue)
        return {};
    // Copied first, because clearSelection empties the optional it comes from.
    const Venue venue = *m_selectedVenue;
    clearSelection();
    return QVariant::fromValue(venue);
}

QString MapScreenState::catchCardTitle() const
{
    const Catch *c = selectedCatch();
    if (!c)
        return {};
    // A missing or empty species falls back to the title, and the card then shows the title as its
    // subtitle too.
    return c->species && !c->species->isEmpty() ? *c->species : c->title;
}

QString MapScreenState::catchCardSubtitle() const
{
    const Catch *c = selectedCatch();
    return c ? c->title : QString();
}

QString MapScreenState::catchCardPhoto() const
{
    const Catch *c = selectedCatch();
    return c ? c->imagePath() : QString();
}

int MapScreenState::catchCardPhotoCount() const
{
    const Catch *c = selectedCatch();
    return c ? c->photoCount() : 0;
}

QString MapScreenState::venueCardName() const
{
    return m_selectedVenue ? m_selectedVenue->name : QString();
}

QString MapScreenState::venueCardIcon() const
{
    return m_selectedVenue ? venueTypeIcon(m_selectedVenue->type) : QString();
}

QString MapScreenState::venueCardColor() const
{
    return m_selectedVenue ? venueTypeColorHex(m_selectedVenue->type) : QString();
}

QString MapScreenState::venueCardDetail() const
{
    // Uses the cached count, so reading the text does not search the catches again.
    return m_selectedVenue ? mapVenueCardDetail(*m_selectedVenue, m_selectedVenueCatches) : QString();
}

QString MapScreenState::venueCardSpecies() const
{
    // Two species give "a, b"; with none the text is empty.
    return m_selectedVenue ? m_selectedVenue->fishSpecies.join(QStringLiteral(", ")) : QString();
}
