import QtQuick
import QtQuick.Controls.Material
import Lunkerlog

// The cluster marker: a 40 x 40 circle in the primary colour with the number of its markers in
// bold on-primary text.
MapMarker {
    id: bubble
    property int count: 0
    property color fillColor: Theme.colors.primary
    property color textColor: Theme.colors.onPrimary
    width: 40
    height: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: bubble.fillColor
        border.color: Qt.rgba(1, 1, 1, 0.85)
        border.width: 2
    }
    Text {
        anchors.centerIn: parent
        text: bubble.count
        font.bold: true
        font.pixelSize: bubble.count > 999 ? 11 : 13
        color: bubble.textColor
    }
}
