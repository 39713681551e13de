import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A Material 3 card, 12-rounded: "elevated" (low container with a shadow), "filled" (highest
// container) or "outlined" (surface with an outline). Children are laid out in a column (use
// Layout.fillWidth) inside `padding`. A `clickable` card shows hover and press states and emits
// `clicked`.
Item {
    id: card
    property string variant: "elevated"
    property real padding: 16
    property bool clickable: false
    property real radius: 12
    property color color: variant === "filled" ? Theme.colors.surfaceContainerHighest
                        : variant === "outlined" ? Theme.colors.surface
                        : Theme.colors.surfaceContainerLow
    default property alias content: body.data
    readonly property alias contentColumn: body
    readonly property bool hovered: mouse.containsMouse
    readonly property bool pressed: mouse.pressed

    signal clicked()

    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding

    Shadow {
        anchors.fill: parent
        radius: card.radius
        level: card.variant === "elevated" ? (card.clickable && card.hovered ? 2 : 1)
                                           : (card.clickable && card.hovered ? 1 : 0)
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.color
        border.width: card.variant === "outlined" ? 1 : 0
        border.color: Theme.colors.outlineVariant
        clip: true
        StateLayer {
            radius: card.radius
            color: Theme.colors.onSurface
            hovered: card.clickable && card.hovered
            pressed: card.clickable && card.pressed
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: card.clickable
        hoverEnabled: card.clickable
        cursorShape: card.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.clicked()
    }
    ColumnLayout {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: card.height - 2 * card.padding
        spacing: 8
    }
}
