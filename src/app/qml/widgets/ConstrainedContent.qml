import QtQuick
import Lunkerlog

// Centres its children in a box no wider than `maxWidth` (and as wide as itself below that).
// The box is as high as this item; its implicit height is its children's, so it can sit in a
// Flickable or a layout. Children fill the box's width with `width: parent.width`.
Item {
    id: root
    property real maxWidth: 1200
    default property alias content: box.data
    readonly property alias box: box

    implicitWidth: maxWidth
    implicitHeight: box.childrenRect.height

    Item {
        id: box
        objectName: "constrained_box"
        width: Math.min(root.width, root.maxWidth)
        height: root.height
        x: Math.round((root.width - width) / 2)
    }
}
