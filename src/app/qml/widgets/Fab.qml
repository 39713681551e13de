import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import Lunkerlog

// The Material 3 floating action button: 56 × 56, 16-rounded, primary container, 24-point icon.
// With `text` it is the extended button. `lowered` drops the shadow to the lowest level (for a
// button inside a navigation rail).
T.Button {
    id: control
    property string iconName: "add"
    property bool lowered: false
    property string toolTip: ""

    implicitWidth: text !== "" ? Math.max(80, row.implicitWidth + 32) : 56
    implicitHeight: 56
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.labelLarge
    Accessible.name: text !== "" ? text : toolTip

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                color: Theme.colors.onPrimaryContainer
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text !== ""
                text: control.text
                font: control.font
                color: Theme.colors.onPrimaryContainer
            }
        }
    }

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: 16
            level: control.lowered ? (control.hovered ? 2 : 1) : (control.hovered ? 4 : 3)
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.colors.primaryContainer
            clip: true
            StateLayer {
                radius: 16
                color: Theme.colors.onPrimaryContainer
                hovered: control.hovered
                pressed: control.down
                focused: control.visualFocus
            }
        }
    }

    ToolTip.visible: toolTip !== "" && hovered
    ToolTip.text: toolTip
    ToolTip.delay: 600
}
