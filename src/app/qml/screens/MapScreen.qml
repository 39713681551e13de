import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The "Map" destination: the journal's catches as dots and the library's venues as clustered type
// icons on one map, a legend that hides venue types, a chip that hides the dots, zoom buttons, and
// a preview card for the tapped catch or venue. The rules live in MapScreenState. The shell keeps
// this screen alive, so the camera, the legend, the chip and an open card survive switching
// destinations.
// Keys: arrows pan, + and - zoom, Escape closes a preview card.
AppPage {
    id: screen
    objectName: "mapScreen"
    title: "Map"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    contentSpacing: 0
    maxContentWidth: 100000
    focus: true

    readonly property alias mapState: st
    readonly property alias map: map
    // Arrow keys move the map by this many pixels.
    readonly property real keyPanStep: 120

    MapScreenState {
        id: st
        catches: Catches
        venues: Venues
        viewport: ViewportVenues
        settings: Settings
        platform: Platform
        map: map
    }

    function panBy(dx, dy) {
        const c = map.toCoordinate(Qt.point(map.width / 2 + dx, map.height / 2 + dy))
        map.move(c.latitude, c.longitude, map.zoom, true)
    }
    function openCatch() {
        const args = st.openSelectedCatch()
        if (args.catchIds !== undefined)
            Pages.open("screens/CatchGalleryScreen.qml", args)
    }

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Left: screen.panBy(-screen.keyPanStep, 0); break
        case Qt.Key_Right: screen.panBy(screen.keyPanStep, 0); break
        case Qt.Key_Up: screen.panBy(0, -screen.keyPanStep); break
        case Qt.Key_Down: screen.panBy(0, screen.keyPanStep); break
        case Qt.Key_Plus:
        case Qt.Key_Equal: map.zoomBy(1); break
        case Qt.Key_Minus:
        case Qt.Key_Underscore: map.zoomBy(-1); break
        case Qt.Key_Escape:
            if (!st.catchSelected && !st.venueSelected) {
                event.accepted = false
                return
            }
            st.clearSelection()
            break
        default:
            event.accepted = false
            return
        }
        event.accepted = true
    }
    // Keys reach the map whenever its destination is shown.
    onVisibleChanged: if (visible) forceActiveFocus()
    Component.onCompleted: if (visible) forceActiveFocus()

    Item {
        objectName: "map_area"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true

        MapView {
            id: map
            objectName: "map_view"
            anchors.fill: parent
            backgroundColor: "#E0E0E0"
            onTapped: (latitude, longitude) => {
                screen.forceActiveFocus()
                const dot = dots.dotAt(map.toScreen(latitude, longitude))
                if (dot >= 0)
                    st.selectCatch(dot)
                else
                    st.clearSelection()
            }
            onMoveStarted: screen.forceActiveFocus()

            Loader {
                objectName: "map_tile_loader"
                anchors.fill: parent
                sourceComponent: MapConfig.tileLayerOrNull(Settings.mapTilesEnabled)
            }
            CatchDotsLayer {
                id: dots
                objectName: "map_catch_dots"
                anchors.fill: parent
                visible: st.catchesShown
                points: st.catchPoints
            }
            MapClusterLayer {
                objectName: "map_venue_markers"
                anchors.fill: parent
                radius: 60
                model: st.venueMarkers
                delegate: VenueMarker {
                    onSelected: (index) => st.selectVenue(index)
                }
                clusterDelegate: MapClusterBubble {}
            }
        }

        VenueTypeLegend {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 12
            rows: st.legendRows
            onToggled: (type) => st.toggleType(type)
        }

        CatchesChip {
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            text: st.catchChipText
            checked: st.catchesShown
            onClicked: st.toggleCatchesShown()
        }

        MapZoomControls {
            objectName: "map_zoom_controls"
            map: map
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 12
            anchors.bottomMargin: 80
        }

        // At most one card is open; on wide windows it keeps a readable width.
        CatchPreviewCard {
            visible: st.catchSelected
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 72
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 24, 560)
            title: st.catchCardTitle
            subtitle: st.catchCardSubtitle
            photoPath: st.catchCardPhoto
            photoCount: st.catchCardPhotoCount
            onCloseRequested: st.clearSelection()
            onOpened: screen.openCatch()
        }
        VenuePreviewCard {
            visible: st.venueSelected
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 72
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 24, 560)
            name: st.venueCardName
            icon: st.venueCardIcon
            iconColor: st.venueCardColor !== "" ? st.venueCardColor : Theme.colors.primary
            detail: st.venueCardDetail
            species: st.venueCardSpecies
            onCloseRequested: st.clearSelection()
            onOpened: {
                const venue = st.openSelectedVenue()
                if (venue !== undefined && venue !== null)
                    Pages.open("screens/VenueProfileScreen.qml", { venue: venue })
            }
        }
    }
}
