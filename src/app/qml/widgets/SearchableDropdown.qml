import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// A text field with a list of matching options under it. The list offers the options, then the
// extra options, then the current value, filtered by the typed text, and always ends with
// "Other (custom)…", which asks for a value of the user's own. Choosing an entry (or adding a
// custom value) emits valueChosen(text); the clear button emits valueChosen(""). Typing alone
// only filters. `key` prefixes the element keys: key + "_field", key + "_clear",
// key + "_option_" + text and key + "_custom".
Item {
    id: root

    property string label: ""
    property var options: []
    property var extraOptions: []
    property string value: ""
    property string key: "dropdown"
    readonly property alias text: field.text
    readonly property alias listOpen: list.visible

    signal valueChosen(string value)

    function choose(text) {
        field.text = text
        list.close()
        root.valueChosen(text)
    }

    implicitWidth: 280
    implicitHeight: field.implicitHeight
    onValueChanged: field.text = value
    Component.onCompleted: field.text = value

    SearchableDropdownState {
        id: st
        options: root.options
        extraOptions: root.extraOptions
        current: root.value
        text: field.text
    }

    AppTextField {
        id: field
        objectName: root.key + "_field"
        width: parent.width
        label: root.label
        capitalization: "words"
        onEdited: if (!list.visible) list.open()
        Keys.onEscapePressed: (event) => {
            if (list.visible) {
                list.close()
                event.accepted = true
            } else {
                event.accepted = false
            }
        }
    }

    Connections {
        target: field.input
        function onActiveFocusChanged() {
            if (field.input.activeFocus && !list.visible)
                list.open()
        }
    }

    IconButton {
        objectName: root.key + (root.value !== "" ? "_clear" : "_arrow")
        anchors.right: field.right
        anchors.rightMargin: 4
        y: (56 - height) / 2
        iconName: root.value !== "" ? "close" : "arrow_drop_down"
        iconSize: root.value !== "" ? 18 : 24
        toolTip: root.value !== "" ? "Clear" : ""
        focusPolicy: Qt.NoFocus
        onClicked: {
            if (root.value !== "") {
                field.text = ""
                root.valueChosen("")
            } else if (list.visible) {
                list.close()
            } else {
                list.open()
            }
        }
    }

    T.Popup {
        id: list
        objectName: root.key + "_list"
        y: 56
        width: root.width
        height: Math.min(entries.contentHeight + 16, 240)
        padding: 0
        topPadding: 8
        bottomPadding: 8
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

        background: Item {
            Shadow {
                anchors.fill: parent
                radius: 4
                level: 2
            }
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: Theme.colors.surfaceContainer
            }
        }

        contentItem: ListView {
            id: entries
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: st.offered.concat([""])
            delegate: T.ItemDelegate {
                id: entry
                required property string modelData
                required property int index
                readonly property bool custom: index === entries.count - 1
                readonly property bool current: !custom && modelData === root.value
                width: entries.width
                implicitHeight: 48
                leftPadding: 16
                rightPadding: 16
                hoverEnabled: true
                objectName: custom ? root.key + "_custom" : root.key + "_option_" + modelData
                contentItem: Row {
                    spacing: 12
                    Icon {
                        visible: entry.custom
                        anchors.verticalCenter: parent.verticalCenter
                        name: "add"
                        size: 20
                        color: "#673AB7"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: entry.availableWidth - (entry.custom ? 32 : 0)
                        text: entry.custom ? "Other (custom)\u2026" : entry.modelData
                        font.family: Typography.bodyLarge.family
                        font.pixelSize: Typography.bodyLarge.pixelSize
                        font.weight: entry.current ? Font.Bold : Font.Normal
                        color: entry.current ? Theme.colors.primary : Theme.colors.onSurface
                        elide: Text.ElideRight
                    }
                }
                background: StateLayer {
                    color: Theme.colors.onSurface
                    hovered: entry.hovered
                    pressed: entry.down
                }
                onClicked: entry.custom ? customDialog.ask() : root.choose(entry.modelData)
            }
        }
    }

    CustomValueDialog {
        id: customDialog
        objectName: root.key + "_custom_dialog"
        label: root.label
        onAdded: (text) => root.choose(text)
        function ask() {
            list.close()
            open()
        }
    }
}
