import QtQuick
import Lunkerlog

// Zoom in (above) and out (below) around the map's current centre.
Column {
    id: controls
    property var map
    spacing: 8

    MapControlButton {
        objectName: "map_zoom_in"
        iconName: "add"
        onClicked: if (controls.map) controls.map.zoomBy(1)
    }
    MapControlButton {
        objectName: "map_zoom_out"
        iconName: "remove"
        onClicked: if (controls.map) controls.map.zoomBy(-1)
    }
}
