import QtQuick
import Lunkerlog

// The Moon's disc as seen from the northern hemisphere: the lit part on the right while waxing,
// on the left while waning. `phase` is the phase index (0 New Moon … 7 Waning Crescent);
// `illumination` (0..1) shapes the terminator, or a typical value for the phase when negative.
Canvas {
    id: icon

    property int phase: 0
    property real illumination: -1
    property color litColor: "#F4C542"
    property color darkColor: Theme.colors.surfaceContainerHighest
    property color rimColor: Theme.colors.outline

    readonly property real litFraction: illumination >= 0 ? illumination : [0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25][Math.max(0, Math.min(7, phase))]

    implicitWidth: 16
    implicitHeight: 16
    antialiasing: true

    onPhaseChanged: requestPaint()
    onLitFractionChanged: requestPaint()
    onLitColorChanged: requestPaint()
    onDarkColorChanged: requestPaint()
    onRimColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const r = Math.min(width, height) / 2 - 0.75
        const cx = width / 2, cy = height / 2
        if (r <= 0)
            return
        ctx.beginPath()
        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
        ctx.fillStyle = icon.darkColor
        ctx.fill()

        const k = icon.litFraction
        if (k > 0.005) {
            const waxing = icon.phase > 0 && icon.phase < 4
            const side = waxing ? 1 : -1       // the lit limb: right while waxing
            const terminator = (1 - 2 * k) * r // x of the terminator at the middle, lit side positive
            const steps = 24
            ctx.beginPath()
            for (let i = 0; i <= steps; ++i) { // the lit limb, top to bottom
                const a = -Math.PI / 2 + Math.PI * i / steps
                const x = cx + side * r * Math.cos(a), y = cy + r * Math.sin(a)
                if (i === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y)
            }
            for (let j = steps; j >= 0; --j) { // the terminator, bottom to top
                const a = -Math.PI / 2 + Math.PI * j / steps
                ctx.lineTo(cx + side * terminator * Math.cos(a), cy + r * Math.sin(a))
            }
            ctx.closePath()
            ctx.fillStyle = icon.litColor
            ctx.fill()
        }
        ctx.beginPath()
        ctx.arc(cx, cy, r, 0, 2 * Math.PI)
        ctx.lineWidth = 1
        ctx.strokeStyle = icon.rimColor
        ctx.stroke()
    }
}
