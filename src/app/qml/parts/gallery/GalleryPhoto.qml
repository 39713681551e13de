import QtQuick
import Lunkerlog

// One photo of the gallery, fitted inside its page. Pinch, Ctrl + wheel and double click zoom it
// (a double click toggles between fitted and 100 %), and a zoomed photo pans by dragging. The photo
// is decoded at the screen's pixel width; while it is zoomed in, a full-size decode is laid over it
// once ready. A photo that cannot be loaded shows a broken-image icon.
Item {
    id: root
    property string path: ""
    // Gives the photo's own size in pixels (the controller's photoPixelSize); for the 100 % zoom.
    property var pixelSizeOf: null
    readonly property real zoom: flick.contentWidth / Math.max(1, width)
    readonly property bool zoomed: zoom > 1.01
    readonly property int status: path === "" ? Image.Error : photo.status
    readonly property bool ready: status === Image.Ready

    // Decoded width: the larger of the screen and the page, so a photo is sharp full screen and is
    // not decoded again on every window resize (Qt Quick turns it into device pixels).
    readonly property real decodeWidth: Math.max(Screen.width, width)

    clip: true

    function fitted() {
        flick.resizeContent(width, height, Qt.point(0, 0))
        flick.contentX = 0
        flick.contentY = 0
    }

    // Zooms to `factor` × fitted, keeping `point` (in this item) where it is.
    function zoomTo(factor, point) {
        const z = Math.max(1, Math.min(8, factor))
        if (z <= 1.001) {
            fitted()
            return
        }
        // The centre of resizeContent is in content coordinates.
        flick.resizeContent(width * z, height * z, Qt.point(point.x + flick.contentX, point.y + flick.contentY))
        flick.returnToBounds()
    }

    // 100 %: one photo pixel per device pixel (at least 2 × fitted for photos smaller than the page).
    function fullSizeZoom() {
        const size = pixelSizeOf ? pixelSizeOf(path) : undefined
        if (!size || size.width <= 0 || size.height <= 0 || width <= 0 || height <= 0)
            return 2
        const fit = Math.min(width / size.width, height / size.height)
        const z = 1 / (fit * Screen.devicePixelRatio)
        return z > 1.01 ? z : 2
    }

    function toggleZoom(point) {
        if (zoomed)
            fitted()
        else
            zoomTo(fullSizeZoom(), point)
    }

    onWidthChanged: fitted()
    onHeightChanged: fitted()

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: root.width
        contentHeight: root.height
        // Fitted photos leave the swipes to the pagers around them.
        interactive: root.zoomed
        boundsBehavior: Flickable.StopAtBounds
        pixelAligned: true

        Item {
            width: flick.contentWidth
            height: flick.contentHeight
            // Black until the photo is decoded: paging shows no grey frame.
            opacity: root.status === Image.Loading ? 0 : 1

            // Inside the content, so a zoomed (interactive) Flickable still lets double clicks through.
            TapHandler {
                onDoubleTapped: (eventPoint) => root.toggleZoom(parent.mapToItem(root, eventPoint.position))
            }

            PlatformImage {
                id: photo
                objectName: "gallery_photo"
                anchors.fill: parent
                path: root.path
                fillMode: Image.PreserveAspectFit
                imageWidth: Math.ceil(root.decodeWidth)
                failure: Item {
                    Icon {
                        objectName: "gallery_broken_image"
                        anchors.centerIn: parent
                        name: "broken_image"
                        size: 64
                        color: Qt.rgba(1, 1, 1, 0.54)
                    }
                }
            }

            Loader {
                objectName: "gallery_photo_full"
                anchors.fill: parent
                active: root.zoomed && root.ready
                sourceComponent: PlatformImage {
                    path: root.path
                    fillMode: Image.PreserveAspectFit
                    opacity: status === Image.Ready ? 1 : 0
                    failure: Item {}
                }
            }
        }
    }

    PinchHandler {
        target: null
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = root.zoom
        onActiveScaleChanged: if (active) root.zoomTo(startZoom * activeScale, centroid.position)
    }

    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => root.zoomTo(root.zoom * Math.pow(1.0015, event.angleDelta.y), Qt.point(event.x, event.y))
    }
}
