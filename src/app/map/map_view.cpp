/*
 * Holds the map camera (centre in zoom-0 world pixels, zoom, rotation) and changes it from
 * properties, animations and gestures. Those paths end in setCamera(), which normalises the
 * values, repositions the markers and then emits cameraChanged. A single animation runs from 0 to
 * 1, and m_animationKind decides what that progress means, so starting a move or a gesture first
 * stops the running one and reports its end. Pan and pinch may overlap; m_panning and m_pinching
 * make the pair report one start and one end.
 */
#include "map/map_view.h"

#include "map/map_marker.h"

#include <QSGSimpleRectNode>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kWorld = MapProjection::kTileSize;

// Brings x into one turn of the world and holds y between its top and bottom edges. fmod keeps the
// sign, so in a 256-pixel world x = -10 first stays -10 and then becomes 246.
QPointF wrapWorld(QPointF world)
{
    double x = std::fmod(world.x(), kWorld);
    if (x < 0)
        x += kWorld;
    return {x, std::clamp(world.y(), 0.0, kWorld)};
}

// Screen-pixel offset -> world-pixel offset for a rotation and scale.
QPointF screenDeltaToWorld(QPointF delta, double rotationDegrees, double scale)
{
    // Undoes the camera rotation, then the scale. With the map turned 90 degrees at zoom 1 (scale
    // 2), a screen offset of (10, 0) becomes (0, -5) in the world: north now points right.
    const double r = rotationDegrees * M_PI / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {(delta.x() * c + delta.y() * s) / scale, (-delta.x() * s + delta.y() * c) / scale};
}
} // namespace

MapView::MapView(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setClip(true);
    m_clock.start();
    // The animated value is plain progress from 0 to 1, already shaped by the easing curve; the
    // m_from and m_to fields hold the real end points.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double p = value.toDouble();
        switch (m_animationKind) {
        case Animation::Move: {
            const double z = m_fromZoom + (m_toZoom - m_fromZoom) * p;
            // m_toWorld may lie outside the world when the route crosses the antimeridian;
            // setCamera() wraps each step.
            setCamera(m_fromWorld + (m_toWorld - m_fromWorld) * p, z, m_rotation);
            break;
        }
        case Animation::DoubleTap:
            setCameraKeepingPoint(m_focusScreen, m_focusWorld, m_fromZoom + (m_toZoom - m_fromZoom) * p,
                                  m_rotation);
            break;
        case Animation::Fling: {
            // With OutQuad easing, progress starts at a rate of 2 / duration, so the factor of
            // half the duration makes the map leave at exactly the release velocity. At 1000
            // pixels per second and 0.6 s it travels 300 pixels. The position is computed from the
            // start point, so rounding does not add up.
            const QPointF travelled = m_flingVelocity * (m_flingSeconds / 2.0) * p;
            setCamera(m_fromWorld - screenDeltaToWorld(travelled, m_rotation, std::exp2(m_zoom)), m_zoom,
                      m_rotation);
            break;
        }
        case Animation::None:
            break;
        }
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        const Animation kind = m_animationKind;
        // Reset before the end signal goes out, so that a handler may start a new move without its
        // kind being overwritten or the finished run being reported again.
        m_animationKind = Animation::None;
        finishAnimation(kind);
    });
}

MapView *MapView::enclosing(const QQuickItem *item)
{
    // The search starts at the parent, so a MapView passed in does not find itself, and the
    // nearest one wins when views are nested.
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (auto *view = qobject_cast<MapView *>(p))
            return view;
    }
    return nullptr;
}

MapView::~MapView()
{
    // m_markers holds plain pointers and a marker may outlive the view, so the registered ones are
    // told to let go while the view still exists.
    for (MapMarker *marker : std::as_const(m_markers))
        marker->detachFromMap(this);
}

double MapView::latitude() const { return center().latitude; }
double MapView::longitude() const { return center().longitude; }

MapProjection MapView::projection() const
{
    return MapProjection(center(), m_zoom, m_rotation, size());
}

double MapView::clampZoom(double zoom) const
{
    // A NaN or infinite request keeps the current zoom. If the limits are crossed, the lower one
    // wins, which also keeps the bounds valid for std::clamp.
    if (!std::isfinite(zoom))
        return m_zoom;
    return std::clamp(zoom, m_minZoom, std::max(m_minZoom, m_maxZoom));
}

// Wraps the centre, limits the zoom and brings the rotation into one turn, so -90 is stored as
// 270. An unchanged camera returns early, without a signal.
void MapView::setCamera(QPointF centerWorld, double zoom, double rotation)
{
    const QPointF world = wrapWorld(centerWorld);
    zoom = clampZoom(zoom);
    if (std::isfinite(rotation)) {
        rotation = std::fmod(rotation, 360.0);
        if (rotation < 0)
            rotation += 360.0;
    } else {
        rotation = m_rotation;
    }
    if (world == m_centerWorld && zoom == m_zoom && rotation == m_rotation)
        return;
    m_centerWorld = world;
    m_zoom = zoom;
    m_rotation = rotation;
    // Markers move before the signal, so handlers of cameraChanged find them at their new places.
    positionMarkers();
    emit cameraChanged();
}

// Chooses the centre so that worldPoint appears at screenPoint. For a point 200 pixels right of
// the middle at zoom 3 without rotation, the centre lies 200 / 8 = 25 world pixels to its left.
// Near the top or bottom edge of the world setCamera() may limit the centre, and the point then
// shifts.
void MapView::setCameraKeepingPoint(QPointF screenPoint, QPointF worldPoint, double zoom, double rotation)
{
    // Limited before the offset is worked out; with the unlimited zoom the offset would use the
    // wrong scale and the point would drift once a limit is reached.
    zoom = clampZoom(zoom);
    const QPointF fromCenter = screenPoint - QPointF(width() / 2.0, height() / 2.0);
    setCamera(worldPoint - screenDeltaToWorld(fromCenter, rotation, std::exp2(zoom)), zoom, rotation);
}

void MapView::setLatitude(double latitude)
{
    if (!std::isfinite(latitude))
        return;
    GeoPoint c = center();
    c.latitude = latitude;
    setCamera(MapProjection::geoToWorld(c), m_zoom, m_rotation);
}

void MapView::setLongitude(double longitude)
{
    if (!std::isfinite(longitude))
        return;
    GeoPoint c = center();
    c.longitude = MapProjection::wrapLongitude(longitude);
    setCamera(MapProjection::geoToWorld(c), m_zoom, m_rotation);
}

// Like the other property setters, this leaves a running animation alone, so the next step of an
// animated move sets its own zoom again.
void MapView::setZoom(double zoom) { setCamera(m_centerWorld, zoom, m_rotation); }
void MapView::setMapRotation(double degrees) { setCamera(m_centerWorld, m_zoom, degrees); }

void MapView::setMinZoom(double zoom)
{
    if (zoom == m_minZoom)
        return;
    m_minZoom = zoom;
    emit zoomLimitsChanged();
    // Applies the new limit to the current camera: at zoom 3, a new minimum of 5 moves the map to
    // 5.
    setZoom(m_zoom);
}

void MapView::setMaxZoom(double zoom)
{
    if (zoom == m_maxZoom)
        return;
    m_maxZoom = zoom;
    emit zoomLimitsChanged();
    setZoom(m_zoom);
}

void MapView::setBackgroundColor(const QColor &color)
{
    if (color == m_background)
        return;
    m_background = color;
    update();
    emit backgroundColorChanged();
}

void MapView::setMoving(bool moving)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    emit movingChanged();
}

// ---- Camera controller -------------------------------------------------------------------------

void MapView::stopAnimation()
{
    // Reports the end itself, because stop() does not emit finished() for a run cut short.
    // Clearing the kind first keeps a finished() from stop() at the very end of a run from
    // reporting twice. The camera stays where the animation had brought it.
    if (m_animationKind == Animation::None)
        return;
    const Animation kind = m_animationKind;
    m_animationKind = Animation::None;
    m_animation.stop();
    finishAnimation(kind);
}

void MapView::finishAnimation(Animation kind)
{
    // Updated before the end signal, so handlers read the final state; a gesture still in progress
    // keeps the map moving.
    setMoving(m_panning || m_pinching);
    switch (kind) {
    case Animation::Move:
        emit moveEnded();
        break;
    case Animation::Fling:
        emit flingEnded();
        break;
    case Animation::DoubleTap:
        emit doubleTapZoomEnded();
        break;
    case Animation::None:
        break;
    }
}

// The caller must have filled the m_from, m_to, focus or fling fields beforehand, since the
// animation's value handler reads them from the first step on.
void MapView::startAnimation(Animation kind, int durationMs, QEasingCurve easing)
{
    m_animationKind = kind;
    setMoving(true);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(easing);
    m_animation.start();
}

// Ignores a position that is not finite, but a zoom that is not finite just keeps the present one.
// An interrupted animation reports its end before moveStarted is emitted. Without animation or a
// window the camera jumps, still with both moveStarted and moveEnded.
void MapView::move(double latitude, double longitude, double zoom, bool animated)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return;
    stopAnimation();
    const QPointF target = MapProjection::geoToWorld({latitude, MapProjection::wrapLongitude(longitude)});
    const double targetZoom = clampZoom(zoom);
    emit moveStarted();
    if (!animated || !window()) {
        setCamera(target, targetZoom, m_rotation);
        emit moveEnded();
        return;
    }
    m_fromWorld = m_centerWorld;
    m_toWorld = target;
    // Travel the short way round the antimeridian.
    const double dx = m_toWorld.x() - m_fromWorld.x();
    // In a 256-pixel world, going from x = 250 to x = 10 gives dx = -240, so the target becomes
    // 266 and the map travels 16 pixels right instead of 240 left.
    if (dx > kWorld / 2)
        m_toWorld.rx() -= kWorld;
    else if (dx < -kWorld / 2)
        m_toWorld.rx() += kWorld;
    m_fromZoom = m_zoom;
    m_toZoom = targetZoom;
    startAnimation(Animation::Move, kAnimationMs, QEasingCurve::InOutCubic);
}

void MapView::zoomBy(double delta)
{
    const GeoPoint c = center();
    // The step is added to the zoom at the moment of the call, which is an intermediate value
    // while an animation runs.
    move(c.latitude, c.longitude, m_zoom + delta, true);
}

void MapView::fitGeoBounds(const MapBounds &bounds, double padding, bool animated)
{
    const QPointF nw = MapProjection::geoToWorld({bounds.north, bounds.west});
    const QPointF se = MapProjection::geoToWorld({bounds.south, bounds.east});
    const QRectF rect = QRectF(nw, se).normalized();
    // The middle is taken in world pixels rather than degrees, because Mercator stretches towards
    // the poles and the average latitude would sit off centre on screen.
    const QPointF middle = rect.center();
    const GeoPoint target = MapProjection::worldToGeo(middle);
    // A single point has no extent to fit, so the map centres on it at the present zoom.
    if (rect.width() <= 0 && rect.height() <= 0) {
        move(target.latitude, target.longitude, m_zoom, animated);
        return;
    }
    // Extent of the box once turned by the camera rotation.
    const double r = m_rotation * M_PI / 180.0;
    const double c = std::abs(std::cos(r)), s = std::abs(std::sin(r));
    const double boxW = rect.width() * c + rect.height() * s;
    const double boxH = rect.width() * s + rect.height() * c;
    // At least one pixel remains when the padding exceeds the view, which keeps the logarithm
    // finite.
    const double availW = std::max(1.0, width() - 2 * padding);
    const double availH = std::max(1.0, height() - 2 * padding);
    double zoom = std::numeric_limits<double>::infinity();
    // A box 2 world pixels wide in 512 available pixels gives log2(256) = 8. The smaller result of
    // the two axes wins, so the box fits both ways; move() then applies the zoom limits.
    if (boxW > 0)
        zoom = std::min(zoom, std::log2(availW / boxW));
    if (boxH > 0)
        zoom = std::min(zoom, std::log2(availH / boxH));
    move(target.latitude, target.longitude, zoom, animated);
}

void MapView::fitBounds(double north, double south, double east, double west, double padding, bool animated)
{
    fitGeoBounds(MapBounds{north, south, east, west}, padding, animated);
}

void MapView::fitPoints(const QVariantList &points, double padding, bool animated)
{
    bool any = false;
    MapBounds box;
    for (const QVariant &p : points) {
        double lat = 0, lon = 0;
        if (p.canConvert<QVariantList>() && p.toList().size() >= 2) {
            const QVariantList pair = p.toList();
            lat = pair[0].toDouble();
            lon = pair[1].toDouble();
        } else if (p.canConvert<QVariantMap>()) {
            const QVariantMap map = p.toMap();
            lat = map.value(QStringLiteral("latitude")).toDouble();
            lon = map.value(QStringLiteral("longitude")).toDouble();
        } else if (auto *object = p.value<QObject *>()) {
            lat = object->property("latitude").toDouble();
            lon = object->property("longitude").toDouble();
        } else {
            continue;
        }
        if (!any) {
            // The first point seeds the box; growing it from zeros would pull latitude 0,
            // longitude 0 into the fit. Entries of unknown form are skipped, and with no usable
            // point the camera stays put.
            box = {lat, lat, lon, lon};
            any = true;
        } else {
            box.north = std::max(box.north, lat);
            box.south = std::min(box.south, lat);
            box.east = std::max(box.east, lon);
            box.west = std::min(box.west, lon);
        }
    }
    if (any)
        fitGeoBounds(box, padding, animated);
}

MapBounds MapView::visibleBounds() const
{
    const MapProjection proj = projection();
    const QRectF world = proj.visibleWorldRect();
    const GeoPoint topLeft = MapProjection::worldToGeoUnwrapped(world.topLeft());
    const GeoPoint bottomRight = MapProjection::worldToGeoUnwrapped(world.bottomRight());
    // Edges past the antimeridian are cut at +-180 so that the box stays a plain west < east box.
    return MapBounds{topLeft.latitude, bottomRight.latitude, std::min(180.0, bottomRight.longitude),
                     std::max(-180.0, topLeft.longitude)};
}

QPointF MapView::toScreen(double latitude, double longitude) const
{
    return projection().geoToScreen({latitude, longitude});
}

MapCoordinate MapView::toCoordinate(QPointF screenPoint) const
{
    const GeoPoint geo = projection().screenToGeo(screenPoint);
    return MapCoordinate{geo.latitude, geo.longitude};
}

// ---- Gestures ----------------------------------------------------------------------------------

void MapView::beginPan(QPointF position)
{
    if (!m_interactive || !m_panEnabled || m_panning)
        return;
    // Must come before the start signal, so that the end of a fling caught by the finger is
    // reported ahead of the new gesture.
    stopAnimation();
    m_panning = true;
    m_panLast = position;
    m_samples.clear();
    m_samples.append({m_clock.elapsed(), position});
    setMoving(true);
    // A pinch already in progress has announced the movement, so the pan joins it silently.
    if (!m_pinching)
        emit moveStarted();
}

void MapView::updatePan(QPointF position)
{
    if (!m_panning || m_pinching)
        return;
    const QPointF delta = position - m_panLast;
    m_panLast = position;
    const qint64 now = m_clock.elapsed();
    m_samples.append({now, position});
    // Keeps roughly the last 100 ms, but at least two samples, for the release speed. With samples
    // at 0, 40, 90 and 150 ms, those at 0 and 40 are dropped.
    while (m_samples.size() > 2 && now - m_samples.first().ms > 100)
        m_samples.removeFirst();
    // The centre moves against the finger, which makes the ground follow it.
    setCamera(m_centerWorld - screenDeltaToWorld(delta, m_rotation, std::exp2(m_zoom)), m_zoom, m_rotation);
}

void MapView::endPan()
{
    if (!m_panning)
        return;
    m_panning = false;
    QPointF velocity;
    const qint64 now = m_clock.elapsed();
    // A finger that rested for 60 ms or more before lifting leaves the velocity at zero, so no
    // fling follows.
    if (m_samples.size() >= 2 && now - m_samples.last().ms < 60) {
        const Sample &first = m_samples.first();
        const Sample &last = m_samples.last();
        const double seconds = double(last.ms - first.ms) / 1000.0;
        // Avoids dividing by a tiny time span. Otherwise 120 pixels in 0.08 s give 1500 pixels per
        // second.
        if (seconds > 0.005)
            velocity = (last.pos - first.pos) / seconds;
    }
    m_samples.clear();
    // The pinch goes on, so endPinch() will report the end of the movement.
    if (m_pinching)
        return;
    setMoving(false);
    emit moveEnded();
    const double speed = std::hypot(velocity.x(), velocity.y());
    if (m_interactive && m_flingEnabled && speed >= kFlingMinSpeed && window()) {
        // Scales both components alike, which caps the speed at 5000 pixels per second and keeps
        // the direction. The fling then covers at most 1500 pixels.
        m_flingVelocity = speed > 5000 ? velocity * (5000 / speed) : velocity;
        m_flingSeconds = 0.6;
        m_fromWorld = m_centerWorld;
        startAnimation(Animation::Fling, int(m_flingSeconds * 1000), QEasingCurve::OutQuad);
    }
}

void MapView::beginPinch(QPointF centroid)
{
    if (!m_interactive || (!m_pinchZoomEnabled && !m_rotationEnabled) || m_pinching)
        return;
    stopAnimation();
    m_pinching = true;
    m_pinchLast = centroid;
    m_pinchRotated = false;
    setMoving(true);
    if (!m_panning)
        emit moveStarted();
}

// scaleFactor and rotationDelta are steps since the previous update, as they are added to the
// current camera: a factor of 2 raises the zoom by one level. Moving the centroid alone still
// drags the map.
void MapView::updatePinch(QPointF centroid, double scaleFactor, double rotationDelta)
{
    if (!m_pinching)
        return;
    const MapProjection proj = projection();
    // The point under the previous centroid follows the fingers.
    const QPointF anchorWorld = proj.screenToWorld(m_pinchLast);
    m_pinchLast = centroid;
    double zoom = m_zoom;
    if (m_pinchZoomEnabled && scaleFactor > 0 && std::isfinite(scaleFactor))
        zoom += std::log2(scaleFactor);
    double rotation = m_rotation;
    if (m_rotationEnabled && rotationDelta != 0 && std::isfinite(rotationDelta)) {
        rotation += rotationDelta;
        m_pinchRotated = true;
    }
    setCameraKeepingPoint(centroid, anchorWorld, zoom, rotation);
}

void MapView::endPinch()
{
    if (!m_pinching)
        return;
    m_pinching = false;
    setMoving(m_panning);
    // If the pan is still held, endPan() reports the end of the movement, and rotationEnded is not
    // emitted here.
    if (m_panning)
        return;
    emit moveEnded();
    if (m_pinchRotated)
        emit rotationEnded();
}

void MapView::doubleTapZoom(QPointF position)
{
    if (!m_interactive || !m_doubleTapZoomEnabled)
        return;
    stopAnimation();
    m_focusScreen = position;
    m_focusWorld = projection().screenToWorld(position);
    m_fromZoom = m_zoom;
    // Aims at a whole level: 4.3 goes to 5 and 4.6 goes to 6.
    m_toZoom = clampZoom(std::round(m_zoom) + 1);
    if (!window()) {
        setCameraKeepingPoint(m_focusScreen, m_focusWorld, m_toZoom, m_rotation);
        emit doubleTapZoomEnded();
        return;
    }
    startAnimation(Animation::DoubleTap, kAnimationMs, QEasingCurve::OutCubic);
}

void MapView::wheelZoom(QPointF position, double angleDeltaY)
{
    if (!m_interactive || !m_wheelZoomEnabled || angleDeltaY == 0 || !std::isfinite(angleDeltaY))
        return;
    // A wheel step during an animated move takes over from it; the interrupted animation still
    // reports its end.
    stopAnimation();
    const QPointF world = projection().screenToWorld(position);
    // Qt reports 120 per notch of a common wheel, so a finer device sending 30 zooms by a quarter
    // of a notch. The signal below follows even if a zoom limit left the camera unchanged.
    setCameraKeepingPoint(position, world, m_zoom + angleDeltaY / 120.0 * kWheelZoomPerNotch, m_rotation);
    emit wheelZoomed();
}

void MapView::tap(QPointF position)
{
    const MapCoordinate c = toCoordinate(position);
    emit tapped(c.latitude, c.longitude);
}

// ---- Markers and drawing -----------------------------------------------------------------------

void MapView::registerMarker(MapMarker *marker)
{
    // Registering twice keeps one entry, yet still places the marker for the current camera.
    if (!m_markers.contains(marker))
        m_markers.append(marker);
    marker->updatePosition(projection());
}

void MapView::unregisterMarker(MapMarker *marker)
{
    m_markers.removeOne(marker);
}

void MapView::positionMarkers()
{
    if (m_markers.isEmpty())
        return;
    const MapProjection proj = projection();
    for (MapMarker *marker : std::as_const(m_markers))
        marker->updatePosition(proj);
}

void MapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The projection depends on the view's size, so a resize shifts things on screen although the
    // centre stays the same; cameraChanged therefore goes out without setCamera(). Moving the item
    // alone changes nothing here.
    if (newGeometry.size() != oldGeometry.size()) {
        positionMarkers();
        update();
        emit cameraChanged();
    }
}

QSGNode *MapView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGSimpleRectNode *>(oldNode);
    if (!node)
        node = new QSGSimpleRectNode;
    node->setRect(boundingRect());
    node->setColor(m_background);
    return node;
}
