import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lunkerlog

// A small round floating button drawn over a map: 40 x 40 with a 20-point Material icon.
AbstractButton {
    id: control
    property string iconName

    width: 40
    height: 40
    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    focusPolicy: Qt.NoFocus

    readonly property bool darkTheme: Material.theme === Material.Dark
    readonly property color surface: darkTheme ? "#2D3138" : "#FFFFFF"

    background: Item {
        // A soft shadow under the disc.
        Rectangle {
            x: 0
            y: 1.5
            width: parent.width
            height: parent.height
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.22)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: control.down ? Qt.darker(control.surface, control.darkTheme ? 0.8 : 1.12) : control.surface
            border.width: 1
            border.color: control.darkTheme ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.10)
        }
    }

    contentItem: Text {
        text: control.iconName
        font.family: "Material Icons"
        font.pixelSize: 20
        color: control.darkTheme ? "#E3E3E3" : "#1F1F1F"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
