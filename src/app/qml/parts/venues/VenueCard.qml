import QtQuick
import Lunkerlog

// One venue of the grid: a small map that takes no gestures (its outline and a marker at the
// centre), the name and "Type · Region" along the bottom over a dark gradient. The whole card is
// one tap target.
Item {
    id: card
    property string name: ""
    property string typeLabel: ""
    property string typeIcon: "place"
    property color typeColor: "#2196F3"
    property bool areaType: true
    property string region: ""
    property real latitude: 0
    property real longitude: 0
    property var boundaryPoints: null
    property bool tilesEnabled: true
    readonly property bool hasOutline: boundaryPoints !== null && boundaryPoints !== undefined
                                       && boundaryPoints.length >= 3
    readonly property alias map: map
    signal clicked()

    objectName: "venue_card_" + name

    Shadow {
        anchors.fill: parent
        radius: 12
        level: mouse.containsMouse ? 2 : 1
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: "#E0E0E0"
        clip: true

        MapView {
            id: map
            objectName: "venue_card_map"
            anchors.fill: parent
            interactive: false
            backgroundColor: "#E0E0E0"
            latitude: card.latitude
            longitude: card.longitude
            zoom: card.hasOutline ? 12 : 13

            Loader {
                objectName: "venue_card_tiles"
                anchors.fill: parent
                sourceComponent: MapConfig.tileLayerOrNull(card.tilesEnabled)
            }
            VenueMapShapes {
                points: card.boundaryPoints
                area: card.areaType
                color: card.typeColor
                fillAlpha: 50
            }
            MapMarker {
                latitude: card.latitude
                longitude: card.longitude
                width: 24
                height: 24
                Icon {
                    anchors.centerIn: parent
                    name: card.typeIcon
                    size: 24
                    color: card.typeColor
                }
            }
            // Fit the outline's bounds with a 16-point margin once the card has its size.
            function fit() {
                if (card.hasOutline && width > 0 && height > 0)
                    fitPoints(card.boundaryPoints, 16)
            }
            onWidthChanged: fit()
            onHeightChanged: fit()
            Component.onCompleted: fit()
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: labels.implicitHeight + 24
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
            }
            Column {
                id: labels
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                spacing: 2
                Text {
                    objectName: "venue_card_name"
                    width: parent.width
                    text: card.name
                    font: Typography.titleMedium
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "venue_card_subtitle"
                    width: parent.width
                    text: card.typeLabel + " · " + card.region
                    font: Typography.bodySmall
                    color: Qt.rgba(1, 1, 1, 0.7)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
