import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// A modal Material 3 bottom sheet, never wider than `maxWidth` (640) and centred, with a drag
// handle. Its children are laid out in a column (use Layout.fillWidth) that scrolls when it is
// taller than the sheet. Plain sheets are at most 9/16 of the window high; `scrollControlled`
// sheets may grow to nearly the full height. Dragging the handle down far enough dismisses the
// sheet; a `draggable` sheet opens at `initialFraction` of the window's height and is resized by
// dragging, up to `maxFraction`, and closes below `minFraction`.
// `closed` (of the popup) is the moment the sheet is done; `result` carries what its content
// chose through `closeWith(value)`.
T.Popup {
    id: sheet

    property real maxWidth: 640
    property bool scrollControlled: false
    property bool draggable: false
    property real initialFraction: 0.5
    property real minFraction: 0.25
    property real maxFraction: 0.92
    property bool showDragHandle: true
    property bool destroyOnClose: false
    property var result: undefined
    property real contentPadding: 24
    default property alias content: column.data
    readonly property alias contentColumn: column

    // Closes the sheet with `value` as its result.
    function closeWith(value) {
        result = value
        close()
    }

    readonly property real _available: parent ? parent.height : 0
    readonly property real _topGap: 48
    readonly property real _maxHeight: scrollControlled ? Math.max(0, _available - _topGap)
                                                        : _available * 9 / 16
    readonly property real _bottomGap: Math.max(contentPadding, 16)
    readonly property real _naturalHeight: handleArea.height + column.implicitHeight + _bottomGap
    property real _dragHeight: 0
    property real _dragOffset: 0
    property real _slide: 0

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    width: parent ? Math.min(parent.width, maxWidth) : maxWidth
    height: draggable ? _dragHeight : Math.min(_naturalHeight, _maxHeight)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height * _slide + _dragOffset : 0

    onAboutToShow: {
        _dragOffset = 0
        _dragHeight = Math.min(_available * initialFraction, _available * maxFraction)
    }
    onClosed: {
        if (destroyOnClose)
            sheet.destroy()
    }

    enter: Transition {
        NumberAnimation { property: "_slide"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "_slide"; to: 0; duration: 200; easing.type: Easing.InCubic }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: 28
            level: 1
        }
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: Theme.colors.surfaceContainerLow
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
        }
    }

    NumberAnimation {
        id: settle
        target: sheet
        property: "_dragOffset"
        to: 0
        duration: 180
        easing.type: Easing.OutCubic
    }

    contentItem: Item {
        Item {
            id: handleArea
            objectName: "sheet_drag_handle"
            width: parent.width
            height: sheet.showDragHandle ? 36 : 16

            Rectangle {
                visible: sheet.showDragHandle
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                width: 32
                height: 4
                radius: 2
                color: Qt.rgba(Theme.colors.onSurfaceVariant.r, Theme.colors.onSurfaceVariant.g,
                               Theme.colors.onSurfaceVariant.b, 0.4)
            }

            DragHandler {
                id: drag
                target: null
                xAxis.enabled: false
                enabled: sheet.showDragHandle
                property real startHeight: 0
                onActiveChanged: {
                    if (active) {
                        startHeight = sheet.height
                        settle.stop()
                        return
                    }
                    if (sheet.draggable) {
                        if (sheet._dragHeight < sheet._available * sheet.minFraction)
                            sheet.close()
                    } else if (sheet._dragOffset > sheet.height * 0.3) {
                        sheet.close()
                    } else {
                        settle.restart()
                    }
                }
                onTranslationChanged: {
                    if (!active)
                        return
                    if (sheet.draggable)
                        sheet._dragHeight = Math.max(0, Math.min(startHeight - translation.y,
                                                                 sheet._available * sheet.maxFraction))
                    else
                        sheet._dragOffset = Math.max(0, translation.y)
                }
            }
        }

        Flickable {
            id: flick
            anchors.top: handleArea.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: width
            contentHeight: column.implicitHeight + sheet._bottomGap
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            ColumnLayout {
                id: column
                x: sheet.contentPadding
                width: flick.width - 2 * sheet.contentPadding
                spacing: 8
            }
        }
    }
}
