import QtQuick
import QtQuick.Controls
import Lunkerlog

// The catch gallery, full screen over the application:
//   Pages.open("screens/CatchGalleryScreen.qml", { catchIds: [ids in order], initialIndex: n })
// Sideways moves between catches, up and down between the photos of one catch: by swiping, with
// the arrow keys, the mouse wheel or the photo buttons. Escape closes the expanded map first, then
// the gallery; a double click toggles fit / 100 %; F11 toggles full screen.
FocusScope {
    id: screen
    objectName: "catch_gallery_screen"

    property var catchIds: []
    property int initialIndex: 0
    readonly property alias controller: st

    CatchGalleryState {
        id: st
        catches: Catches
        settings: Settings
        statistics: Statistics
        catchIds: screen.catchIds
        initialIndex: screen.initialIndex
        // The keys stay with the gallery whatever was clicked in the map.
        onMapExpandedChanged: screen.forceActiveFocus()
    }

    readonly property Item currentPage: catchPager.currentItem
    readonly property Item currentPhoto: currentPage ? currentPage.currentPhoto : null
    property real wheelRest: 0

    function goBack() {
        const view = StackView.view
        if (view && view.popPage)
            view.popPage(screen)
        else
            Pages.back()
    }

    function toggleFullScreen() {
        const shown = screen.Window.window
        if (!shown)
            return
        if (shown.visibility === Window.FullScreen)
            shown.showNormal()
        else
            shown.showFullScreen()
    }

    // One page per notch (120) of the wheel; vertical moves photos when there are several, else
    // catches; sideways moves catches.
    function wheel(dx, dy) {
        const vertical = Math.abs(dy) >= Math.abs(dx)
        wheelRest += vertical ? dy : dx
        if (Math.abs(wheelRest) < 120)
            return
        const forward = wheelRest < 0
        wheelRest = 0
        if (vertical && st.photoCount > 1)
            forward ? st.showNextPhoto() : st.showPreviousPhoto()
        else
            forward ? st.showNextCatch() : st.showPreviousCatch()
    }

    focus: true

    Keys.onShortcutOverride: (event) => {
        // The page stack's Escape closes the gallery; while the map is open, Escape is ours.
        if (event.key === Qt.Key_Escape && st.mapExpanded)
            event.accepted = true
    }
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Left: st.showPreviousCatch(); break
        case Qt.Key_Right: st.showNextCatch(); break
        case Qt.Key_Up: st.showPreviousPhoto(); break
        case Qt.Key_Down: st.showNextPhoto(); break
        case Qt.Key_Escape: if (!st.closeOverlay()) screen.goBack(); break
        case Qt.Key_F11: screen.toggleFullScreen(); break
        default: return
        }
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    ListView {
        id: catchPager
        objectName: "gallery_catch_pager"
        anchors.fill: parent
        model: st.pages
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: 0
        preferredHighlightEnd: width
        highlightMoveDuration: 300
        boundsBehavior: Flickable.StopAtBounds
        // The catches on either side are built and decoded ahead, so paging never shows an empty frame.
        cacheBuffer: Math.max(0, width)
        interactive: !(screen.currentPhoto && screen.currentPhoto.zoomed)
        currentIndex: st.currentIndex
        keyNavigationEnabled: false
        delegate: GalleryCatchPage {
            required property var modelData
            required property int index
            objectName: "gallery_catch_page_" + index
            width: catchPager.width
            height: catchPager.height
            photos: modelData.photos
            isCurrent: ListView.isCurrentItem
            photoIndex: isCurrent ? st.photoIndex : 0
            pixelSizeOf: (path) => st.photoPixelSize(path)
            onPhotoMoved: (photo) => st.photoIndex = photo
        }
        onCurrentIndexChanged: if (currentIndex >= 0) st.currentIndex = currentIndex
        Component.onCompleted: positionViewAtIndex(st.currentIndex, ListView.Beginning)
    }

    // The mouse wheel pages like the swipes (Ctrl + wheel is left to the photo's zoom).
    Item {
        anchors.fill: parent
        WheelHandler {
            target: null
            acceptedModifiers: Qt.NoModifier
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => screen.wheel(event.angleDelta.x, event.angleDelta.y)
        }
    }

    // Title bar: back and "n / N", over the photos.
    Rectangle {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.45) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0) }
        }
        IconButton {
            objectName: "page_back"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: "white"
            toolTip: "Back"
            focusPolicy: Qt.NoFocus
            onClicked: screen.goBack()
        }
        Text {
            objectName: "gallery_title"
            anchors.left: parent.left
            anchors.leftMargin: 56
            anchors.verticalCenter: parent.verticalCenter
            visible: st.title !== ""
            text: st.title
            font: Typography.titleLarge
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        IconButton {
            objectName: "gallery_save_without_location"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: st.photoCount > 0
            enabled: !st.savingCopy
            iconName: "location_off"
            iconColor: "white"
            toolTip: "Save a copy without location"
            focusPolicy: Qt.NoFocus
            onClicked: st.saveCopyWithoutLocation()
        }
    }

    // Photo counter, just below the title bar at the right.
    Rectangle {
        objectName: "gallery_photo_counter"
        visible: st.photoCount > 1
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.top: titleBar.bottom
        width: counterText.implicitWidth + 20
        height: counterText.implicitHeight + 8
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.54)
        Text {
            id: counterText
            objectName: "gallery_photo_counter_text"
            anchors.centerIn: parent
            text: st.photoCounterText
            font: Typography.labelLarge
            color: "white"
        }
    }

    Loader {
        anchors.fill: parent
        active: st.swipeHintShown && st.photoCount > 1
        sourceComponent: GallerySwipeHint {
            onFinished: st.swipeHintFinished()
        }
    }

    GalleryPhotoNavigation {
        visible: st.photoCount > 1
        anchors.right: parent.right
        anchors.rightMargin: 12
        // Centred in what the expanded map leaves free.
        y: ((st.mapExpanded ? screen.height / 2 : screen.height) - height) / 2
        canGoUp: st.canShowPreviousPhoto
        canGoDown: st.canShowNextPhoto
        onUp: st.showPreviousPhoto()
        onDown: st.showNextPhoto()
    }

    GalleryMiniMap {
        visible: st.count > 0
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 200
        z: 1
        latitude: st.latitude
        longitude: st.longitude
        tilesEnabled: st.mapTilesEnabled
        onTapped: st.mapExpanded = !st.mapExpanded
    }

    GalleryMetadata {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: st.count > 0
        species: st.species
        personalBest: st.personalBest
        dateText: st.dateText
        items: st.metadataItems
        description: st.description
    }

    GalleryPosition {
        visible: st.count >= 2
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 130
        count: st.count
        currentIndex: st.currentIndex
        showDots: st.showDots
        text: st.positionText
    }

    Loader {
        objectName: "gallery_expanded_map"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        z: 2
        active: st.mapExpanded
        sourceComponent: GalleryExpandedMap {
            latitude: st.latitude
            longitude: st.longitude
            coordinateText: st.coordinateText
            tilesEnabled: st.mapTilesEnabled
            onCloseRequested: st.mapExpanded = false
        }
    }

    Text {
        objectName: "gallery_empty"
        anchors.centerIn: parent
        visible: st.count === 0
        text: "No catches to show"
        font: Typography.bodyLarge
        color: Qt.rgba(1, 1, 1, 0.7)
    }

    // The swipe hint check runs once, after the first frame is on screen.
    Component.onCompleted: {
        forceActiveFocus()
        st.checkAfterFirstFrame(screen)
    }
}
