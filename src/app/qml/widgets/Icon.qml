import QtQuick
import Lunkerlog

// A Material icon by name, drawn with the Material Icons font's ligatures ("phishing", "place").
Text {
    id: icon
    property string name: ""
    property real size: 24

    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    color: Theme.colors.onSurface
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    Accessible.ignored: true
}
