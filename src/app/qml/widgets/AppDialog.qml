import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// A Material 3 basic dialog: title, supporting text, optional custom content (its children) and
// a row of text-button actions at the end. `actions` lists texts or objects
// { text, objectName }; pressing one emits `actionTriggered`, stores its text in `result` and
// closes the dialog. Non-`dismissible` dialogs close only through an action.
T.Popup {
    id: dialog

    property string title: ""
    property string text: ""
    property var actions: []
    property bool dismissible: true
    property bool destroyOnClose: false
    property string result: ""
    default property alias content: extra.data

    signal actionTriggered(int index, string text)

    function _actionText(action) {
        return typeof action === "string" ? action : action.text
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    dim: true
    focus: true
    padding: 24
    closePolicy: dismissible ? (T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside) : T.Popup.NoAutoClose
    width: parent ? Math.min(Math.max(implicitContentWidth + leftPadding + rightPadding, 312), 560, parent.width - 48) : 312
    height: parent ? Math.min(implicitContentHeight + topPadding + bottomPadding, parent.height - 48) : implicitHeight

    onAboutToShow: result = ""
    onClosed: {
        if (destroyOnClose)
            dialog.destroy()
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: 120; easing.type: Easing.InCubic }
    }

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: 28
            level: 3
        }
        Rectangle {
            anchors.fill: parent
            radius: 28
            color: Theme.colors.surfaceContainerHigh
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Text {
            objectName: "dialog_title"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            visible: dialog.title !== ""
            text: dialog.title
            font: Typography.headlineSmall
            color: Theme.colors.onSurface
            wrapMode: Text.Wrap
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.preferredWidth: body.implicitWidth
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            ColumnLayout {
                id: body
                width: parent.width
                spacing: 16
                Text {
                    objectName: "dialog_text"
                    Layout.fillWidth: true
                    Layout.preferredWidth: Math.min(implicitWidth, 400)
                    visible: dialog.text !== ""
                    text: dialog.text
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
                ColumnLayout {
                    id: extra
                    Layout.fillWidth: true
                    visible: children.length > 0
                    spacing: 8
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.preferredHeight: implicitHeight
            visible: dialog.actions.length > 0
            layoutDirection: Qt.RightToLeft
            spacing: 8
            Repeater {
                // Reversed so the last action ends at the right.
                model: dialog.actions.slice().reverse()
                TextButton {
                    required property var modelData
                    required property int index
                    readonly property int actionIndex: dialog.actions.length - 1 - index
                    objectName: typeof modelData === "object" && modelData.objectName
                                ? modelData.objectName : "dialog_action_" + dialog._actionText(modelData)
                    text: dialog._actionText(modelData)
                    // An action that destroys data is drawn in the error colour.
                    contentColor: typeof modelData === "object" && modelData.destructive ? Theme.colors.error
                                                                                        : Theme.colors.primary
                    onClicked: {
                        dialog.result = text
                        dialog.actionTriggered(actionIndex, text)
                        dialog.close()
                    }
                }
            }
        }
    }
}
