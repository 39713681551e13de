import QtQuick
import Lunkerlog

// A slippy map: the camera and events of MapViewBase plus its gestures. One finger or the mouse
// pans (with fling), two fingers pinch-zoom and rotate, a double tap zooms in, the wheel zooms
// around the cursor. `interactive: false` or the per-gesture flags switch them off.
MapViewBase {
    id: map

    DragHandler {
        id: panHandler
        target: null
        enabled: map.interactive && map.panEnabled
        minimumPointCount: 1
        maximumPointCount: 1
        onActiveChanged: active ? map.beginPan(centroid.position) : map.endPan()
        onCentroidChanged: if (active) map.updatePan(centroid.position)
    }

    PinchHandler {
        id: pinchHandler
        target: null
        enabled: map.interactive && (map.pinchZoomEnabled || map.rotationEnabled)
        property real lastScale: 1
        property real lastRotation: 0

        function step() {
            if (!active)
                return
            const factor = lastScale > 0 ? activeScale / lastScale : 1
            const turn = rotation - lastRotation
            lastScale = activeScale
            lastRotation = rotation
            map.updatePinch(centroid.position, factor, turn)
        }
        onActiveChanged: {
            if (active) {
                lastScale = activeScale
                lastRotation = rotation
                map.beginPinch(centroid.position)
            } else {
                map.endPinch()
            }
        }
        onActiveScaleChanged: step()
        onRotationChanged: step()
        onCentroidChanged: step()
    }

    TapHandler {
        id: tapHandler
        onTapped: (eventPoint) => { if (tapCount === 1) map.tap(eventPoint.position) }
        onDoubleTapped: (eventPoint) => map.doubleTapZoom(eventPoint.position)
    }

    WheelHandler {
        id: wheelHandler
        target: null
        enabled: map.interactive && map.wheelZoomEnabled
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => map.wheelZoom(Qt.point(event.x, event.y), event.angleDelta.y)
    }
}
