import QtQuick
import Lunkerlog

// The day's map beside the details: tiles when enabled, the venue's outline (a filled shape for
// lakes and other areas, a line for rivers and canals), and a blue marker per catch. It is set to
// its first view whenever the shown day changes: one point at zoom 14, several fitted with
// 32 units of padding.
MapView {
    id: map
    objectName: "trip_map"
    required property TripDetailState tripState
    readonly property string dayKey: tripState.title
    readonly property color boundaryColor: tripState.boundaryColor !== "" ? tripState.boundaryColor : "transparent"

    clip: true
    backgroundColor: Qt.rgba(224 / 255, 224 / 255, 224 / 255, 1)

    function showFirstView() {
        const view = tripState.mapView
        if (view.latitude === undefined || width <= 0 || height <= 0)
            return
        if (view.fit && view.fit.length >= 2)
            fitPoints(view.fit, view.padding)
        else
            move(view.latitude, view.longitude, view.zoom)
    }
    onDayKeyChanged: showFirstView()
    onWidthChanged: if (!_shown) Qt.callLater(showFirstView)
    property bool _shown: false
    Component.onCompleted: Qt.callLater(() => { showFirstView(); _shown = width > 0 })

    Loader {
        anchors.fill: parent
        sourceComponent: MapConfig.tileLayerOrNull(map.tripState.mapTilesEnabled)
    }

    MapPolygon {
        objectName: "trip_map_boundary_area"
        visible: map.tripState.boundary.length > 0 && map.tripState.boundaryIsArea
        path: visible ? map.tripState.boundary : []
        strokeColor: map.boundaryColor
        strokeWidth: 2
        fillColor: Qt.rgba(map.boundaryColor.r, map.boundaryColor.g, map.boundaryColor.b, 40 / 255)
    }
    MapPolyline {
        objectName: "trip_map_boundary_line"
        visible: map.tripState.boundary.length > 0 && !map.tripState.boundaryIsArea
        path: visible ? map.tripState.boundary : []
        strokeColor: map.boundaryColor
        strokeWidth: 3
    }

    Repeater {
        model: map.tripState.catchPoints
        delegate: MapMarker {
            required property var modelData
            objectName: "trip_map_catch"
            latitude: modelData.latitude
            longitude: modelData.longitude
            width: 18
            height: 18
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

    MapZoomControls {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        map: map
    }
}
