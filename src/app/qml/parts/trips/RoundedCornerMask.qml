import QtQuick
import QtQuick.Shapes
import Lunkerlog

// Paints `color` outside a rounded rectangle of the item's size: laid over a photo on a plain
// background it rounds the photo's corners without an offscreen layer per card.
Shape {
    id: mask
    property color color: Theme.colors.surface
    property real radius: 12

    readonly property real _w: width
    readonly property real _h: height
    readonly property real _r: Math.min(radius, width / 2, height / 2)

    ShapePath {
        fillColor: mask.color
        strokeWidth: -1
        fillRule: ShapePath.OddEvenFill
        PathSvg {
            path: {
                const w = mask._w, h = mask._h, r = mask._r
                return "M 0 0 H " + w + " V " + h + " H 0 Z "
                     + "M " + r + " 0 H " + (w - r) + " A " + r + " " + r + " 0 0 1 " + w + " " + r
                     + " V " + (h - r) + " A " + r + " " + r + " 0 0 1 " + (w - r) + " " + h
                     + " H " + r + " A " + r + " " + r + " 0 0 1 0 " + (h - r)
                     + " V " + r + " A " + r + " " + r + " 0 0 1 " + r + " 0 Z"
            }
        }
    }
}
