import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A personal-best card: the record catch's photo under a dark gradient, the species and its
// record weight and length in white at the bottom.
Item {
    id: card
    property string speciesName: ""
    property string photo: ""
    property string weight: ""
    property string length: ""
    // The colour behind the card, painted outside its rounded corners.
    property color backgroundColor: Theme.colors.surface
    signal clicked()

    width: 160
    height: 120

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 12
        color: Theme.colors.surfaceContainerHighest
        clip: true

        PlatformImage {
            anchors.fill: parent
            path: card.photo
            imageWidth: card.width
            imageHeight: card.height
            failure: Rectangle {
                color: Theme.colors.surfaceContainerHighest
                Icon {
                    anchors.centerIn: parent
                    name: "photo"
                    size: 32
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
            }
        }
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            spacing: 2
            Text {
                objectName: "home_pb_species"
                Layout.fillWidth: true
                text: card.speciesName
                font: Typography.titleSmall
                color: "white"
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Icon {
                    visible: card.weight !== ""
                    name: "scale"
                    size: 12
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Text {
                    objectName: "home_pb_weight"
                    visible: card.weight !== ""
                    text: card.weight
                    font: Typography.labelSmall
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Item {
                    visible: card.weight !== "" && card.length !== ""
                    implicitWidth: 4
                }
                Icon {
                    visible: card.length !== ""
                    name: "straighten"
                    size: 12
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Text {
                    objectName: "home_pb_length"
                    visible: card.length !== ""
                    text: card.length
                    font: Typography.labelSmall
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                Item { Layout.fillWidth: true }
            }
        }
        RoundedCornerMask {
            anchors.fill: parent
            radius: 12
            color: card.backgroundColor
        }
        StateLayer {
            radius: 12
            color: "white"
            hovered: mouse.containsMouse
            pressed: mouse.pressed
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
