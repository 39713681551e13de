import QtQuick
import Lunkerlog

// The red pin of the gallery's maps, its tip on the catch.
MapMarker {
    id: pin
    property real size: 24
    width: size
    height: size
    anchorPoint: Qt.point(size / 2, size * 0.92)
    Icon {
        anchors.fill: parent
        name: "place"
        size: pin.size
        color: "#E53935"
    }
}
