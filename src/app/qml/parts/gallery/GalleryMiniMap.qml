import QtQuick
import Lunkerlog

// The 80 × 80 map chip of the current catch: zoom 13, tiles when switched on (else light grey), a
// red pin. It takes no gestures itself; a tap toggles the expanded map.
Item {
    id: root
    property real latitude: 0
    property real longitude: 0
    property bool tilesEnabled: true
    signal tapped()

    width: 80
    height: 80

    Shadow {
        anchors.fill: parent
        radius: 10
        level: 2
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "white"
    }

    MapView {
        id: map
        objectName: "gallery_mini_map_view"
        anchors.fill: parent
        anchors.margins: 2
        clip: true
        interactive: false
        latitude: root.latitude
        longitude: root.longitude
        zoom: 13
        backgroundColor: "#E0E0E0"

        Loader {
            objectName: "gallery_mini_map_tiles"
            anchors.fill: parent
            sourceComponent: MapConfig.tileLayerOrNull(root.tilesEnabled)
        }
        GalleryPin {
            latitude: root.latitude
            longitude: root.longitude
            size: 24
        }
    }

    // Rounded white border drawn over the map's corners.
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.color: "white"
        border.width: 3
    }

    MouseArea {
        objectName: "gallery_mini_map"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
