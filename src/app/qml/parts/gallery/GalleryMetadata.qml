import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The current catch's data across the bottom of the gallery, on a gradient from transparent to
// 87 % black: species (with a trophy for a personal best), date, measurements, method and photo
// count, and the description.
Item {
    id: root
    property string species: ""
    property bool personalBest: false
    property string dateText: ""
    property var items: []
    property string description: ""
    property real bottomPadding: 16

    implicitHeight: column.implicitHeight + 48 + bottomPadding

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.87) }
        }
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: root.bottomPadding
        spacing: 4

        RowLayout {
            visible: root.species !== ""
            spacing: 6
            Text {
                objectName: "gallery_species"
                Layout.maximumWidth: column.width - 30
                text: root.species
                font.family: Typography.titleLarge.family
                font.pixelSize: Typography.titleLarge.pixelSize
                font.bold: true
                color: "white"
                elide: Text.ElideRight
            }
            Icon {
                objectName: "gallery_pb_trophy"
                visible: root.personalBest
                name: "emoji_events"
                size: 22
                color: "#FFC107"
            }
        }

        Text {
            objectName: "gallery_date"
            Layout.fillWidth: true
            text: root.dateText
            font: Typography.bodyMedium
            color: Qt.rgba(1, 1, 1, 0.6)
        }

        Flow {
            objectName: "gallery_meta_items"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: root.items.length > 0
            spacing: 16
            Repeater {
                model: root.items
                Row {
                    required property var modelData
                    required property int index
                    spacing: 4
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.icon
                        size: 18
                        color: "white"
                    }
                    Text {
                        objectName: "gallery_meta_item_" + index
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        font: Typography.bodyMedium
                        color: "white"
                    }
                }
            }
        }

        Text {
            objectName: "gallery_description"
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: root.description !== ""
            text: root.description
            font: Typography.bodyMedium
            color: Qt.rgba(1, 1, 1, 0.54)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
