import QtQuick
import Lunkerlog

// A Material 3 filled text field: floating label, optional leading icon, helper text, and the
// error text of its validator underneath. `validator` is a function(text) that answers an error
// message or "" (a screen's form calls `validate()` on submit); once a validation failed, the
// field re-validates as the user types so the message goes away when the text is fixed.
// With `password` the text is hidden while `passwordHidden`, with an eye button at the end;
// screens that share one flag between fields set `togglesOwnPassword: false` and flip their flag
// on `passwordToggleRequested`. `suffixText` ("kg") is shown at the end of the text; `clearable`
// shows a clear button (objectName + "_clear") while there is text; `capitalization` "words" or
// "sentences" writes the first letter typed of each word or sentence in upper case.
FocusScope {
    id: root

    property string label: ""
    property alias text: input.text
    property string placeholderText: ""
    property string helperText: ""
    property string errorText: ""
    property var validator: null
    property bool password: false
    property bool passwordHidden: true
    property bool togglesOwnPassword: true
    property string leadingIconName: ""
    property string suffixText: ""
    property bool clearable: false
    property string capitalization: "none"
    property alias inputMethodHints: input.inputMethodHints
    property alias readOnly: input.readOnly
    property alias maximumLength: input.maximumLength
    property alias horizontalAlignment: input.horizontalAlignment
    property alias input: input
    readonly property bool hasError: errorText !== ""
    property bool _liveValidation: false
    property int _previousLength: 0
    property bool _capitalizing: false

    signal accepted()
    signal edited()
    signal passwordToggleRequested()
    signal cleared()

    // Runs the validator; shows and returns whether the text passed.
    function validate() {
        const message = typeof validator === "function" ? (validator(input.text) || "") : ""
        errorText = message
        _liveValidation = message !== ""
        return message === ""
    }
    function clearError() {
        errorText = ""
        _liveValidation = false
    }

    implicitWidth: 280
    implicitHeight: container.height + (supporting.visible ? supporting.implicitHeight + 4 : 0)
    activeFocusOnTab: true

    readonly property bool _floating: input.activeFocus || input.text.length > 0 || input.preeditText.length > 0
    readonly property color _accent: hasError ? Theme.colors.error : Theme.colors.primary
    readonly property color _muted: Theme.colors.onSurfaceVariant

    Rectangle {
        id: container
        width: parent.width
        height: 56
        radius: 4
        color: root.enabled ? Theme.colors.surfaceContainerHighest
                            : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.04)
        clip: true

        // Square lower corners under the rounded upper ones.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }

        StateLayer {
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

        Icon {
            id: leading
            visible: root.leadingIconName !== ""
            name: root.leadingIconName
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            color: root._muted
        }

        Text {
            id: floatingLabel
            readonly property real textLeft: root.leadingIconName !== "" ? 52 : 16
            x: textLeft
            width: trailing.x - textLeft - 4
            y: root._floating ? 8 : (container.height - height) / 2
            text: root.label
            // The label shrinks from the field's body style to bodySmall as it floats up.
            font.family: Typography.family
            font.pixelSize: root._floating ? Typography.bodySmall.pixelSize : Typography.bodyLarge.pixelSize
            font.letterSpacing: root._floating ? Typography.bodySmall.letterSpacing : Typography.bodyLarge.letterSpacing
            color: !root.enabled ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.38)
                 : root.hasError ? Theme.colors.error
                 : input.activeFocus ? Theme.colors.primary : root._muted
            elide: Text.ElideRight
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }

        TextInput {
            id: input
            objectName: "text_input"
            x: floatingLabel.textLeft
            width: suffix.x - x - (suffix.visible ? 4 : 0)
            y: root.label !== "" ? 26 : (container.height - height) / 2
            height: 22
            focus: true
            clip: true
            font: Typography.bodyLarge
            color: root.enabled ? Theme.colors.onSurface
                                : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.38)
            selectionColor: Qt.rgba(Theme.colors.primary.r, Theme.colors.primary.g, Theme.colors.primary.b, 0.35)
            selectedTextColor: Theme.colors.onSurface
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter
            echoMode: root.password && root.passwordHidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            opacity: root._floating || root.label === "" ? 1 : 0
            onAccepted: root.accepted()
            onTextChanged: {
                // A letter just typed at the start of a word or sentence becomes upper case; the
                // cursor stays where it was.
                const previous = root._previousLength
                root._previousLength = text.length
                if (root._capitalizing || root.capitalization === "none" || !activeFocus)
                    return
                const at = TextRules.capitalIndex(root.capitalization, text, previous, cursorPosition)
                if (at < 0)
                    return
                const upper = text.charAt(at).toUpperCase()
                root._capitalizing = true
                remove(at, at + 1)
                insert(at, upper)
                root._capitalizing = false
            }
            onTextEdited: {
                if (root._liveValidation)
                    root.validate()
                root.edited()
            }

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: input.text.length === 0 && (root._floating || root.label === "")
                text: root.placeholderText
                font: input.font
                color: root._muted
                elide: Text.ElideRight
            }
        }

        Text {
            id: suffix
            objectName: "text_suffix"
            visible: root.suffixText !== ""
            x: trailing.x - (visible ? width + 4 : 4)
            y: input.y
            height: input.height
            verticalAlignment: Text.AlignVCenter
            text: root.suffixText
            font: Typography.bodyLarge
            color: root._muted
            opacity: input.opacity
        }

        Item {
            id: trailing
            x: parent.width - width - (width > 0 ? 4 : 12)
            width: visibilityToggle.visible || errorIcon.visible || clearButton.visible ? 44 : 0
            height: parent.height

            IconButton {
                id: clearButton
                objectName: root.objectName !== "" ? root.objectName + "_clear" : "text_clear"
                anchors.centerIn: parent
                visible: root.clearable && !root.password && !root.hasError && input.text !== ""
                iconName: "close"
                iconSize: 18
                toolTip: "Clear"
                focusPolicy: Qt.NoFocus
                onClicked: {
                    input.clear()
                    root.edited()
                    root.cleared()
                }
            }

            IconButton {
                id: visibilityToggle
                objectName: "password_visibility_toggle"
                anchors.centerIn: parent
                visible: root.password
                iconName: root.passwordHidden ? "visibility_off" : "visibility"
                toolTip: root.passwordHidden ? "Show password" : "Hide password"
                focusPolicy: Qt.NoFocus
                onClicked: {
                    root.passwordToggleRequested()
                    if (root.togglesOwnPassword)
                        root.passwordHidden = !root.passwordHidden
                }
            }
            Icon {
                id: errorIcon
                anchors.centerIn: parent
                visible: !root.password && root.hasError
                name: "error"
                color: Theme.colors.error
            }
        }

        // The active indicator.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: input.activeFocus ? 2 : 1
            color: !root.enabled ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.38)
                 : root.hasError ? Theme.colors.error
                 : input.activeFocus ? Theme.colors.primary
                 : hover.hovered ? Theme.colors.onSurface : root._muted
        }
    }

    Text {
        id: supporting
        objectName: "supporting_text"
        anchors.top: container.bottom
        anchors.topMargin: 4
        x: 16
        width: parent.width - 32
        visible: text !== ""
        text: root.hasError ? root.errorText : root.helperText
        font: Typography.bodySmall
        color: root.hasError ? Theme.colors.error : root._muted
        wrapMode: Text.Wrap
    }
}
