import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lunkerlog

// A showcase of the map component: tiles, 2,000 clustered markers, a lake, a river, a circle and
// the zoom buttons.
Page {
    id: page
    objectName: "map_demo_page"
    property bool tilesEnabled: true
    property bool darkTheme: false
    property int tappedMarker: -1
    property var tappedCoordinate: null
    readonly property alias map: demoMap
    readonly property alias clusters: clusterLayer

    Material.theme: darkTheme ? Material.Dark : Material.Light
    Material.primary: Material.Blue
    Material.accent: Material.Blue
    title: "Map"

    // Deterministic sample markers spread over Ireland.
    function sampleMarkers(count) {
        let seed = 12345
        const next = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648 }
        const markers = []
        for (let i = 0; i < count; ++i)
            markers.push({ latitude: 51.6 + next() * 3.6, longitude: -10.2 + next() * 4.2 })
        return markers
    }

    header: ToolBar {
        background: Rectangle {
            implicitHeight: 56
            color: page.darkTheme ? "#1E2227" : page.Material.primary
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 16
            text: page.title
            font: Typography.titleLarge
            color: "#FFFFFF"
        }
    }

    MapView {
        id: demoMap
        objectName: "demo_map"
        anchors.fill: parent
        latitude: 53.2
        longitude: -8.0
        zoom: 7
        onTapped: (latitude, longitude) => { page.tappedCoordinate = { latitude: latitude, longitude: longitude } }

        Loader {
            objectName: "demo_tile_loader"
            anchors.fill: parent
            sourceComponent: MapConfig.tileLayerOrNull(page.tilesEnabled)
        }

        MapPolygon {
            objectName: "demo_lake"
            fillColor: Qt.rgba(1, 0, 0, 40 / 255)
            strokeColor: "red"
            strokeWidth: 2
            path: [[53.10, -8.30], [53.05, -8.22], [52.98, -8.25], [52.92, -8.33], [52.87, -8.40],
                   [52.81, -8.43], [52.80, -8.48], [52.86, -8.47], [52.93, -8.40], [52.99, -8.36],
                   [53.04, -8.33]]
        }

        MapPolyline {
            objectName: "demo_river"
            strokeColor: "#1565C0"
            strokeWidth: 3
            path: [[54.20, -7.95], [53.95, -8.05], [53.73, -7.97], [53.52, -7.95], [53.33, -8.00],
                   [53.15, -8.05], [53.10, -8.30], [52.80, -8.44], [52.66, -8.63], [52.62, -8.95],
                   [52.58, -9.35]]
        }

        MapCircle {
            objectName: "demo_circle"
            latitude: 53.55
            longitude: -7.98
            radius: 5000
            fillColor: Qt.rgba(0, 0.4, 1, 40 / 255)
            strokeColor: "#1E88E5"
            strokeWidth: 2
        }

        MapClusterLayer {
            id: clusterLayer
            objectName: "demo_clusters"
            anchors.fill: parent
            radius: 60
            model: page.sampleMarkers(2000)
            delegate: MapMarker {
                id: marker
                required property int index
                objectName: "venue_marker_" + index
                width: 20
                height: 20
                onClicked: page.tappedMarker = index
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "#FF7043"
                    border.color: "white"
                    border.width: 1.5
                }
                Icon {
                    anchors.centerIn: parent
                    name: "water"
                    size: 14
                    color: "white"
                }
            }
            clusterDelegate: MapClusterBubble {}
        }

        MapZoomControls {
            objectName: "demo_zoom_controls"
            map: demoMap
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
        }
    }
}
