import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A venue search bar: a search icon, the hint and, while it holds text, a clear button at its end.
// Escape clears it; Enter submits it.
FocusScope {
    id: root
    property string text: ""
    property string hint: ""
    property string inputObjectName: ""
    property string clearObjectName: ""
    readonly property alias input: input

    signal edited(string text)
    signal cleared()
    signal submitted(string text)

    // The field follows `text` when it is changed from outside (cleared, or state kept).
    onTextChanged: if (input.text !== text) input.text = text
    Component.onCompleted: input.text = text

    implicitHeight: 48
    implicitWidth: 320

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.colors.surfaceContainerHigh
        border.width: input.activeFocus ? 2 : 0
        border.color: Theme.colors.primary

        StateLayer {
            radius: parent.radius
            color: Theme.colors.onSurface
            hovered: hover.hovered && !input.activeFocus
        }
        HoverHandler {
            id: hover
            cursorShape: Qt.IBeamCursor
        }
        TapHandler {
            onTapped: input.forceActiveFocus()
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: 12

            Icon {
                name: "search"
                color: Theme.colors.onSurfaceVariant
            }
            TextInput {
                id: input
                objectName: root.inputObjectName
                Layout.fillWidth: true
                focus: true
                clip: true
                font: Typography.bodyLarge
                color: Theme.colors.onSurface
                selectionColor: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.35)
                selectedTextColor: Theme.colors.onSurface
                selectByMouse: true
                verticalAlignment: TextInput.AlignVCenter
                onTextEdited: root.edited(text)
                onAccepted: root.submitted(text)
                Keys.onEscapePressed: event => {
                    if (text === "") {
                        event.accepted = false
                        return
                    }
                    root.cleared()
                }

                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text.length === 0
                    text: root.hint
                    font: input.font
                    color: Theme.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            IconButton {
                objectName: root.clearObjectName
                visible: input.text !== ""
                iconName: "close"
                toolTip: "Clear search"
                focusPolicy: Qt.NoFocus
                onClicked: root.cleared()
            }
        }
    }
}
