import QtQuick
import Lunkerlog

// A soft shadow for an elevation level of 0 to 5, drawn from a few translucent rounded
// rectangles so it renders the same with every scene graph backend. Put it behind the surface it
// belongs to, with the same geometry and radius.
Item {
    id: shadow
    property int level: 1
    property real radius: 0

    visible: level > 0
    Repeater {
        model: shadow.level > 0 ? 2 + shadow.level : 0
        Rectangle {
            required property int index
            readonly property real spread: index * 0.9
            x: -spread
            y: -spread + shadow.level * 0.6 + 0.5
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(0, 0, 0, (Theme.dark ? 0.16 : 0.09) / (1 + index))
        }
    }
}
