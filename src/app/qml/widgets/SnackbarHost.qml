import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Lunkerlog

// Shows snackbars at the bottom of its window, above sheets and dialogs, one at a time: `show()`
// replaces the message on screen (and any still waiting to appear) with the new one, so a message
// that stays until dismissed never hides a later one. A message may carry an action ("Undo");
// pressing it dismisses the message, calls its callback and emits `actionTriggered`.
Item {
    id: host

    property int defaultDuration: 4000
    property real bottomMargin: 16
    readonly property bool showing: _current !== null
    readonly property string currentText: _current ? _current.text : ""
    readonly property int queuedCount: _queue.length

    property var _queue: []
    property var _current: null
    property var _displayed: ({ text: "", actionText: "" })
    property int _nextId: 1

    signal actionTriggered(int id, string text)
    signal dismissed(int id, string reason)

    // Shows `text` in place of the message on screen; `actionText` "" shows no action; `duration`
    // in ms (0 or less: until dismissed); `onAction` is called when the action is pressed.
    // Returns the message's id.
    function show(text, actionText, duration, onAction) {
        const message = {
            id: _nextId++,
            text: String(text),
            actionText: actionText ? String(actionText) : "",
            duration: duration === undefined || duration === null ? defaultDuration : duration,
            onAction: typeof onAction === "function" ? onAction : null
        }
        // The new message is the only one waiting; the shown one fades out and it follows.
        _queue = [message]
        if (_current)
            dismiss("replaced")
        else if (!fadeOut.running)
            _showNext()
        return message.id
    }

    // Dismisses the message on screen; the next queued one follows.
    function dismiss(reason) {
        if (!_current)
            return
        const message = _current
        _current = null
        timer.stop()
        fadeOut.restart()
        dismissed(message.id, reason || "dismissed")
    }

    // Drops every queued message and dismisses the one on screen.
    function clear() {
        _queue = []
        dismiss("cleared")
    }

    function _showNext() {
        if (_queue.length === 0)
            return
        const message = _queue[0]
        _queue = _queue.slice(1)
        _current = message
        _displayed = message
        fadeIn.restart()
        if (message.duration > 0) {
            timer.interval = message.duration
            timer.restart()
        }
    }

    function _triggerAction() {
        const message = _current
        if (!message)
            return
        dismiss("action")
        if (message.onAction)
            message.onAction()
        actionTriggered(message.id, message.text)
    }

    Timer {
        id: timer
        onTriggered: host.dismiss("timeout")
    }

    property real _opacity: 0
    property real _offset: 0

    // The bar floats in the window's overlay, above sheets and dialogs, at the bottom centre.
    T.Popup {
        id: layer
        parent: T.Overlay.overlay
        readonly property real areaWidth: parent ? parent.width : host.width
        readonly property real areaHeight: parent ? parent.height : host.height
        readonly property bool compact: areaWidth < 600

        visible: host._opacity > 0
        modal: false
        dim: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        z: 1000
        padding: 0
        width: compact ? areaWidth - 2 * 16 : Math.min(Math.max(row.implicitWidth + 32, 344), 600, areaWidth - 2 * 24)
        height: Math.max(48, row.implicitHeight + 2 * 6)
        x: (areaWidth - width) / 2
        y: areaHeight - host.bottomMargin - height + host._offset
        background: null

        contentItem: Rectangle {
            id: bar
            objectName: "snackbar"
            opacity: host._opacity
            radius: 4
            color: Theme.colors.inverseSurface

            Shadow {
                anchors.fill: parent
                z: -1
                radius: parent.radius
                level: 3
            }

            RowLayout {
                id: row
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: action.visible ? 8 : 16
                spacing: 8

                Text {
                    objectName: "snackbar_text"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    Layout.topMargin: 8
                    Layout.bottomMargin: 8
                    text: host._displayed.text
                    font: Typography.bodyMedium
                    color: Theme.colors.onInverseSurface
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                TextButton {
                    id: action
                    objectName: "snackbar_action"
                    Layout.alignment: Qt.AlignVCenter
                    visible: host._displayed.actionText !== ""
                    text: host._displayed.actionText
                    contentColor: Theme.colors.inversePrimary
                    onClicked: host._triggerAction()
                }
            }
        }
    }

    ParallelAnimation {
        id: fadeIn
        NumberAnimation { target: host; property: "_opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { target: host; property: "_offset"; from: 12; to: 0; duration: 200; easing.type: Easing.OutCubic }
    }
    SequentialAnimation {
        id: fadeOut
        NumberAnimation { target: host; property: "_opacity"; to: 0; duration: 120; easing.type: Easing.InCubic }
        ScriptAction { script: host._showNext() }
    }
}
