import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The venue's map: tiles when enabled, the outline (or a 500-metre circle where there is none)
// while the boundary is shown, a dot per filtered catch (opens the gallery on the filtered
// catches), a marker per filtered pin (opens its sheet), the placing banner, the "Add boundary
// in portal" card and the column of map buttons. A tap on the map places a pin only while
// placing is on.
Item {
    id: root
    required property VenueProfileState profileState
    readonly property VenueProfileState st: profileState
    signal pinClicked(string pinId)

    function frameVenue() {
        if (st.hasOutline)
            map.fitPoints(st.outline, 24)
        else
            map.move(st.latitude, st.longitude, 13)
    }
    function firstView() {
        if (map.width > 0 && map.height > 0)
            map.move(st.latitude, st.longitude, st.zoom)
    }

    MapView {
        id: map
        objectName: "venue_profile_map"
        anchors.fill: parent
        clip: true
        backgroundColor: "#E0E0E0"
        onTapped: (latitude, longitude) => root.st.mapTapped(latitude, longitude)
        property bool _shown: false
        onWidthChanged: if (!_shown && width > 0) { _shown = true; Qt.callLater(root.firstView) }
        Component.onCompleted: if (width > 0) { _shown = true; Qt.callLater(root.firstView) }

        Loader {
            anchors.fill: parent
            sourceComponent: MapConfig.tileLayerOrNull(root.st.tilesEnabled)
        }

        MapPolygon {
            objectName: "venue_profile_outline_area"
            visible: root.st.showBoundary && root.st.hasOutline && root.st.isAreaType
            path: visible ? root.st.outline : []
            fillColor: Qt.rgba(1, 0, 0, 40 / 255)
            strokeColor: "red"
            strokeWidth: 2
        }
        MapPolyline {
            objectName: "venue_profile_outline_line"
            visible: root.st.showBoundary && root.st.hasOutline && !root.st.isAreaType
            path: visible ? root.st.outline : []
            strokeColor: "red"
            strokeWidth: 3
        }
        MapCircle {
            objectName: "venue_profile_circle"
            visible: root.st.showBoundary && !root.st.hasOutline
            latitude: root.st.latitude
            longitude: root.st.longitude
            radius: 500
            fillColor: Qt.rgba(1, 0, 0, 40 / 255)
            strokeColor: "red"
            strokeWidth: 2
        }

        Repeater {
            model: root.st.catchPoints
            delegate: MapMarker {
                required property var modelData
                required property int index
                objectName: "venue_profile_catch_dot_" + index
                latitude: modelData.latitude
                longitude: modelData.longitude
                width: 18
                height: 18
                onClicked: Pages.open("screens/CatchGalleryScreen.qml",
                                      { catchIds: root.st.catchIds, initialIndex: index })
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "#1E88E5"
                    border.color: "white"
                    border.width: 1
                    Icon {
                        anchors.centerIn: parent
                        name: "phishing"
                        size: 9
                        color: "white"
                    }
                }
            }
        }

        Repeater {
            model: root.st.pins
            // Roles by `model`: a MapMarker has latitude and longitude of its own.
            delegate: MapMarker {
                id: pinMarker
                required property var model
                readonly property var info: root.st.poiTypeInfo(model.type)
                objectName: "venue_pin_" + model.poiId
                latitude: model.latitude
                longitude: model.longitude
                width: 36
                height: 36
                onClicked: root.pinClicked(pinMarker.model.poiId)
                Icon {
                    anchors.centerIn: parent
                    name: pinMarker.info.icon
                    size: 32
                    color: pinMarker.info.color
                }
            }
        }
    }

    Rectangle {
        objectName: "venue_profile_placing_banner"
        visible: root.st.placingPin
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        height: placingText.implicitHeight + 24
        radius: 12
        color: Theme.colors.primaryContainer
        Text {
            id: placingText
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Tap the map to place a pin"
            font: Typography.titleSmall
            color: Theme.colors.onPrimaryContainer
        }
    }

    AppCard {
        objectName: "venue_fetch_boundary"
        visible: !root.st.hasOutline
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12
        padding: 12
        clickable: true
        onClicked: root.st.openPortalEdit()
        RowLayout {
            spacing: 8
            Icon { name: "open_in_new"; size: 18; color: Theme.colors.primary }
            Text { text: "Add boundary in portal"; font: Typography.labelLarge; color: Theme.colors.primary }
        }
    }

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 8
        MapControlButton {
            objectName: "venue_boundary_toggle"
            visible: root.st.hasOutline
            iconName: root.st.showBoundary ? "layers" : "layers_clear"
            onClicked: root.st.showBoundary = !root.st.showBoundary
        }
        MapControlButton {
            objectName: "venue_profile_pin_button"
            iconName: root.st.placingPin ? "close" : "add_location_alt"
            onClicked: root.st.placingPin = !root.st.placingPin
        }
        MapZoomControls {
            map: map
        }
        MapControlButton {
            objectName: "venue_profile_frame"
            iconName: "my_location"
            onClicked: root.frameVenue()
        }
    }
}
