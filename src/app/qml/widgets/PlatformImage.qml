import QtQuick
import Lunkerlog

// A journal photo. `path` is library-relative (resolved through the photo library) or absolute.
// With a finite `imageWidth` (and `imageHeight`) the photo is decoded just large enough to cover
// that box on this screen (device pixels); without them at its own size. While it loads the box
// shows a neutral fill; when it cannot be read the `failure` component (a broken-image placeholder
// by default) stands in its place.
Item {
    id: root
    property string path: ""
    property int fillMode: Image.PreserveAspectCrop
    property real imageWidth: NaN
    property real imageHeight: NaN
    property Component failure: defaultFailure
    property real radius: 0
    readonly property int status: path === "" ? Image.Error : image.status
    // A finite size that is not known yet (a delegate before its first layout) requests nothing:
    // asking now would decode the whole photo for a request dropped a moment later.
    readonly property bool _waitingForSize: (isFinite(imageWidth) && imageWidth <= 0)
                                             || (isFinite(imageHeight) && imageHeight <= 0)
    readonly property alias image: image
    // While the photo is decoded, the preview its camera embedded in it (when there is one) stands
    // in, enlarged; the photo fades in over it.
    property bool progressive: false
    // The photo, or its stand-in, is on screen.
    readonly property bool showing: image.status === Image.Ready || preview.visible
    property bool _previewAsked: false

    implicitWidth: isFinite(imageWidth) ? imageWidth : image.implicitWidth
    implicitHeight: isFinite(imageHeight) ? imageHeight : image.implicitHeight
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        visible: image.status !== Image.Ready
        color: Theme.colors.surfaceContainerHighest
    }

    Image {
        id: preview
        objectName: "platform_image_preview"
        anchors.fill: parent
        // Asked for only when the photo has to be loaded (not when it comes from memory), kept
        // until the photo has faded in over it; a photo that fails needs no stand-in.
        source: root.progressive && root._previewAsked && image.status !== Image.Error && image.opacity < 1
                ? image.source + "?preview" : ""
        sourceSize: image.sourceSize
        fillMode: root.fillMode
        asynchronous: true
        cache: false
        smooth: true
        visible: status === Image.Ready && implicitWidth > 1 // 1 x 1: the photo has no preview
    }

    Image {
        id: image
        objectName: "platform_image"
        anchors.fill: parent
        source: root.path !== "" && !root._waitingForSize ? "image://photo/" + encodeURIComponent(root.path) : ""
        sourceSize.width: isFinite(root.imageWidth) && root.imageWidth > 0 ? Math.ceil(root.imageWidth) : 0
        sourceSize.height: isFinite(root.imageHeight) && root.imageHeight > 0 ? Math.ceil(root.imageHeight) : 0
        fillMode: root.fillMode
        asynchronous: true
        smooth: true
        mipmap: true
        visible: status === Image.Ready
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        onStatusChanged: if (status === Image.Loading) root._previewAsked = true
        onOpacityChanged: if (opacity >= 1) root._previewAsked = false
    }

    Loader {
        objectName: "platform_image_failure"
        anchors.fill: parent
        active: root.status === Image.Error
        sourceComponent: root.failure
    }

    Component {
        id: defaultFailure
        Rectangle {
            objectName: "platform_image_placeholder"
            radius: root.radius
            color: Theme.colors.surfaceContainerHighest
            Icon {
                anchors.centerIn: parent
                name: "broken_image"
                size: Math.max(16, Math.min(48, Math.min(parent.width, parent.height) / 3))
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
