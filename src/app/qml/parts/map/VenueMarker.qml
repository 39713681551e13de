import QtQuick
import Lunkerlog

// A venue on the map: its type's icon (18 points) in the type's colour, 20 × 20, placed by the
// clustering layer. `modelData` is one entry of MapScreenState.venueMarkers; `index` its position
// among the venues drawn.
MapMarker {
    id: marker
    required property int index
    required property var modelData
    signal selected(int index)

    objectName: "venue_marker_" + index
    width: 20
    height: 20
    onClicked: marker.selected(marker.index)

    // A soft light halo keeps the icon readable on any tile.
    Rectangle {
        anchors.centerIn: parent
        width: 16
        height: 16
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.75)
    }
    Icon {
        anchors.centerIn: parent
        name: marker.modelData.icon
        size: 18
        color: marker.modelData.color
    }
}
