import QtQuick
import Lunkerlog

// The previous / next photo buttons at the gallery's right edge.
Column {
    id: root
    property bool canGoUp: false
    property bool canGoDown: false
    signal up()
    signal down()

    spacing: 12

    Repeater {
        model: [
            { key: "gallery_photo_up", icon: "keyboard_arrow_up", tip: "Previous photo" },
            { key: "gallery_photo_down", icon: "keyboard_arrow_down", tip: "Next photo" }
        ]
        IconButton {
            required property var modelData
            required property int index
            objectName: modelData.key
            enabled: index === 0 ? root.canGoUp : root.canGoDown
            toolTip: modelData.tip
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: modelData.icon
                    size: 24
                    color: enabled ? "white" : Qt.rgba(1, 1, 1, 0.24)
                }
            }
            focusPolicy: Qt.NoFocus
            background: Rectangle {
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.38)
            }
            onClicked: index === 0 ? root.up() : root.down()
        }
    }
}
