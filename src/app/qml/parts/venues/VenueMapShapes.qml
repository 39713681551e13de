import QtQuick
import Lunkerlog

// A venue's outline on a map: for area types a polygon in the type's colour (filled at
// `fillAlpha` of 255, 2 wide border), for rivers and canals a 3-wide line. Nothing without an
// outline of at least 3 points.
Item {
    id: root
    anchors.fill: parent
    property var points: null
    property bool area: true
    property color color: "#2196F3"
    property int fillAlpha: 50
    readonly property bool drawn: points !== null && points !== undefined && points.length >= 3

    MapPolygon {
        objectName: "venue_outline_polygon"
        visible: root.drawn && root.area
        path: visible ? root.points : []
        fillColor: Qt.rgba(root.color.r, root.color.g, root.color.b, root.fillAlpha / 255)
        strokeColor: root.color
        strokeWidth: 2
    }
    MapPolyline {
        objectName: "venue_outline_line"
        visible: root.drawn && !root.area
        path: visible ? root.points : []
        strokeColor: root.color
        strokeWidth: 3
    }
}
