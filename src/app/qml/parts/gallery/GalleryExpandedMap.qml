import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The expanded map over the bottom half of the gallery: a header with the catch's coordinates
// and a close button, and an interactive map at zoom 14 with a red pin.
Rectangle {
    id: root
    property real latitude: 0
    property real longitude: 0
    property string coordinateText: ""
    property bool tilesEnabled: true
    signal closeRequested()

    color: Qt.rgba(0, 0, 0, 0.87)

    // Presses on the panel never reach the pagers under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 16
            Layout.rightMargin: 4
            Icon {
                name: "place"
                size: 20
                color: "#E53935"
            }
            Text {
                objectName: "gallery_map_header"
                Layout.fillWidth: true
                text: root.coordinateText
                font: Typography.titleSmall
                color: "white"
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "gallery_map_close"
                iconName: "close"
                iconColor: "white"
                toolTip: "Close map"
                focusPolicy: Qt.NoFocus
                onClicked: root.closeRequested()
            }
        }

        MapView {
            id: map
            objectName: "gallery_expanded_map_view"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            latitude: root.latitude
            longitude: root.longitude
            zoom: 14
            backgroundColor: "#E0E0E0"

            Loader {
                objectName: "gallery_expanded_map_tiles"
                anchors.fill: parent
                sourceComponent: MapConfig.tileLayerOrNull(root.tilesEnabled)
            }
            GalleryPin {
                latitude: root.latitude
                longitude: root.longitude
                size: 40
            }
        }
    }
}
