import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A small round floating button drawn over a map: 40 x 40 with a 20-point Material icon.
RoundButton {
    id: control
    property string iconName

    width: 40
    height: 40
    implicitWidth: 40
    implicitHeight: 40
    padding: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    Material.elevation: 3
    Material.background: Material.theme === Material.Dark ? "#2D3138" : "#FFFFFF"
    focusPolicy: Qt.NoFocus

    contentItem: Text {
        text: control.iconName
        font.family: "Material Icons"
        font.pixelSize: 20
        color: control.Material.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
