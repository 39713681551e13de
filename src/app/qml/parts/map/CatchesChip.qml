import QtQuick
import QtQuick.Templates as T
import Lunkerlog

// "Catches (N)": shows or hides the catch dots. Selected (tonal) while they are shown; its dot is
// blue then, grey while they are hidden.
T.Button {
    id: chip
    objectName: "map_catches_chip"
    checkable: false // `checked` follows the screen state; clicks toggle it there
    implicitWidth: Math.ceil(row.implicitWidth + 24)
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: 8
            level: 1
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: chip.checked ? Theme.colors.secondaryContainer : Theme.colors.surface
            border.width: chip.checked ? 0 : 1
            border.color: Theme.colors.outlineVariant
            StateLayer {
                radius: 8
                color: Theme.colors.onSurface
                hovered: chip.hovered
                pressed: chip.down
            }
        }
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                objectName: "map_catches_chip_dot"
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                radius: 6
                color: chip.checked ? "#2196F3" : "#9E9E9E"
            }
            Text {
                objectName: "map_catches_chip_text"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font: Typography.labelLarge
                color: chip.checked ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
            }
        }
    }
}
