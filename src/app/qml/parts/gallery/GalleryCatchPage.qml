import QtQuick
import Lunkerlog

// One catch of the gallery: its only photo, or a vertical pager over its photos. The pager of the
// current catch follows and reports the controller's photo index; a catch that becomes current
// again starts at its first photo.
Item {
    id: root
    property var photos: []
    property bool isCurrent: false
    property int photoIndex: 0          // the controller's index while current
    property var pixelSizeOf: null
    readonly property int photoCount: photos ? photos.length : 0
    readonly property Item currentPhoto: photoCount > 1 ? pager.currentItem : single.item

    signal photoMoved(int index)

    // The photo shown with that index, animated or at once.
    function showPhoto(index, animated) {
        if (photoCount < 2 || index === pager.currentIndex)
            return
        pager.highlightMoveDuration = animated ? 300 : 0
        pager.currentIndex = index
    }

    onIsCurrentChanged: {
        if (photoCount > 1) {
            showPhoto(0, false)
            pager.positionViewAtBeginning()
        }
        if (currentPhoto && !isCurrent)
            currentPhoto.fitted()
    }
    onPhotoIndexChanged: if (isCurrent) showPhoto(photoIndex, true)

    Loader {
        id: single
        anchors.fill: parent
        active: root.photoCount <= 1
        sourceComponent: GalleryPhoto {
            path: root.photoCount === 1 ? root.photos[0] : ""
            pixelSizeOf: root.pixelSizeOf
        }
    }

    ListView {
        id: pager
        objectName: "gallery_photo_pager"
        anchors.fill: parent
        visible: root.photoCount > 1
        model: root.photoCount > 1 ? root.photos : []
        orientation: ListView.Vertical
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: height
        highlightMoveDuration: 300
        boundsBehavior: Flickable.StopAtBounds
        // The photos above and below are built and decoded ahead.
        cacheBuffer: Math.max(0, height)
        interactive: !(currentItem && currentItem.zoomed)
        clip: true
        delegate: GalleryPhoto {
            required property string modelData
            width: pager.width
            height: pager.height
            path: modelData
            pixelSizeOf: root.pixelSizeOf
            // A photo paged away from is fitted again.
            ListView.onIsCurrentItemChanged: if (!ListView.isCurrentItem) fitted()
        }
        onCurrentIndexChanged: {
            if (root.isCurrent && currentIndex >= 0)
                root.photoMoved(currentIndex)
        }
    }
}
