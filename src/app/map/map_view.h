#pragma once
// MapView: the camera of a slippy map (centre, fractional zoom, rotation), its background, its
// camera controller operations and its map events. Layers (tiles, markers, clusters, shapes) are
// child items that read the camera from their nearest MapView ancestor.
//
// QML sees this class as MapViewBase; qml/map/MapView.qml adds the gesture handlers, which
// call the gesture operations below (beginPan/updatePan/endPan, pinch, doubleTapZoom, wheelZoom).
//
// Map events: moveStarted/moveEnded bracket every drag, pinch and programmatic move();
// flingEnded, doubleTapZoomEnded and rotationEnded end their animations or gestures. A
// scroll-wheel zoom emits only wheelZoomed: it is not a movement that ends.

#include "map/geo_types.h"
#include "map/map_projection.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QVariantAnimation>

class MapMarker;

class MapView : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MapViewBase)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY cameraChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY cameraChanged)
    Q_PROPERTY(double rotation READ mapRotation WRITE setMapRotation NOTIFY cameraChanged)
    Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(bool interactive MEMBER m_interactive NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool panEnabled MEMBER m_panEnabled NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool flingEnabled MEMBER m_flingEnabled NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool pinchZoomEnabled MEMBER m_pinchZoomEnabled NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool rotationEnabled MEMBER m_rotationEnabled NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool doubleTapZoomEnabled MEMBER m_doubleTapZoomEnabled NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool wheelZoomEnabled MEMBER m_wheelZoomEnabled NOTIFY gestureFlagsChanged)
    Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged)

public:
    explicit MapView(QQuickItem *parent = nullptr);
    ~MapView() override;

    // The map `item` is drawn on: its nearest MapView ancestor, or null.
    static MapView *enclosing(const QQuickItem *item);

    double latitude() const;
    double longitude() const;
    double zoom() const { return m_zoom; }
    double mapRotation() const { return m_rotation; }
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    QColor backgroundColor() const { return m_background; }
    bool isMoving() const { return m_moving; }
    bool isInteractive() const { return m_interactive; }

    void setLatitude(double latitude);
    void setLongitude(double longitude);
    void setZoom(double zoom);
    void setMapRotation(double degrees);
    void setMinZoom(double zoom);
    void setMaxZoom(double zoom);
    void setBackgroundColor(const QColor &color);

    MapProjection projection() const;
    GeoPoint center() const { return MapProjection::worldToGeo(m_centerWorld); }

    // Camera controller.
    Q_INVOKABLE void move(double latitude, double longitude, double zoom, bool animated = false);
    Q_INVOKABLE void fitBounds(double north, double south, double east, double west, double padding = 0,
                               bool animated = false);
    // Fits the box of a list of points: {latitude, longitude} objects or [latitude, longitude] pairs.
    Q_INVOKABLE void fitPoints(const QVariantList &points, double padding = 0, bool animated = false);
    Q_INVOKABLE MapBounds visibleBounds() const;
    Q_INVOKABLE QPointF toScreen(double latitude, double longitude) const;
    Q_INVOKABLE MapCoordinate toCoordinate(QPointF screenPoint) const;
    // Zoom by `delta` levels keeping the centre, animated (the zoom buttons).
    Q_INVOKABLE void zoomBy(double delta);
    void fitGeoBounds(const MapBounds &bounds, double padding, bool animated = false);

    // Gesture operations, called by the pointer handlers of MapView.qml (points in item pixels).
    Q_INVOKABLE void beginPan(QPointF position);
    Q_INVOKABLE void updatePan(QPointF position);
    Q_INVOKABLE void endPan();
    Q_INVOKABLE void beginPinch(QPointF centroid);
    // `scaleFactor` and `rotationDelta` (degrees) are relative to the previous update.
    Q_INVOKABLE void updatePinch(QPointF centroid, double scaleFactor, double rotationDelta);
    Q_INVOKABLE void endPinch();
    Q_INVOKABLE void doubleTapZoom(QPointF position);
    Q_INVOKABLE void wheelZoom(QPointF position, double angleDeltaY);
    Q_INVOKABLE void tap(QPointF position);

    // Markers position themselves through the map in one pass per camera change.
    void registerMarker(MapMarker *marker);
    void unregisterMarker(MapMarker *marker);

    // Tunables of the gestures.
    static constexpr double kFlingMinSpeed = 400.0;   // pixels per second
    static constexpr int kAnimationMs = 250;
    static constexpr double kWheelZoomPerNotch = 0.5;

signals:
    void cameraChanged();
    void zoomLimitsChanged();
    void backgroundColorChanged();
    void gestureFlagsChanged();
    void movingChanged();
    void moveStarted();
    void moveEnded();
    void flingEnded();
    void doubleTapZoomEnded();
    void rotationEnded();
    void wheelZoomed();
    // A tap on the map itself (not on a marker that handles taps).
    void tapped(double latitude, double longitude);

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    enum class Animation { None, Move, Fling, DoubleTap };

    void setCamera(QPointF centerWorld, double zoom, double rotation);
    void setCameraKeepingPoint(QPointF screenPoint, QPointF worldPoint, double zoom, double rotation);
    void stopAnimation();
    void finishAnimation(Animation kind);
    void startAnimation(Animation kind, int durationMs, QEasingCurve easing);
    void setMoving(bool moving);
    void positionMarkers();
    double clampZoom(double zoom) const;

    QPointF m_centerWorld{128, 128};
    double m_zoom = 0;
    double m_rotation = 0;
    double m_minZoom = 0;
    double m_maxZoom = 20;
    QColor m_background{0xE0, 0xE0, 0xE0};
    bool m_interactive = true;
    bool m_panEnabled = true;
    bool m_flingEnabled = true;
    bool m_pinchZoomEnabled = true;
    bool m_rotationEnabled = true;
    bool m_doubleTapZoomEnabled = true;
    bool m_wheelZoomEnabled = true;
    bool m_moving = false;

    // Pan tracking: last position and recent samples for the fling velocity.
    bool m_panning = false;
    QPointF m_panLast;
    struct Sample { qint64 ms; QPointF pos; };
    QList<Sample> m_samples;
    QElapsedTimer m_clock;

    bool m_pinching = false;
    QPointF m_pinchLast;
    bool m_pinchRotated = false;

    QVariantAnimation m_animation;
    Animation m_animationKind = Animation::None;
    QPointF m_fromWorld, m_toWorld;
    double m_fromZoom = 0, m_toZoom = 0;
    QPointF m_focusScreen, m_focusWorld;   // double-tap: point kept under the finger
    QPointF m_flingVelocity;               // pixels per second
    double m_flingSeconds = 0;

    QList<MapMarker *> m_markers;
};
