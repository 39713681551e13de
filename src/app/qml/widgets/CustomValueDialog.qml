import QtQuick
import QtQuick.Layouts
import Lunkerlog

// Asks for a value of the user's own: "Custom " + label, a focused text field with the hint
// "Enter custom " + label in lower case + "…" (or `hint`), words capitalised as typed, "Cancel"
// and "Add". "Add" with a
// trimmed text that is not empty closes the dialog and emits added(text); with an empty text
// nothing happens.
AppDialog {
    id: dialog

    property string label: ""
    property string hint: "Enter custom " + label.toLowerCase() + "\u2026"
    signal added(string text)

    title: "Custom " + label
    onAboutToShow: {
        field.text = ""
        Qt.callLater(() => field.input.forceActiveFocus())
    }

    function add() {
        const text = field.text.trim()
        if (text === "")
            return
        dialog.close()
        dialog.added(text)
    }

    AppTextField {
        id: field
        objectName: dialog.objectName + "_field"
        Layout.fillWidth: true
        Layout.preferredWidth: 320
        placeholderText: dialog.hint
        capitalization: "words"
        onAccepted: dialog.add()
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: dialog.objectName + "_cancel"
            text: "Cancel"
            onClicked: dialog.close()
        }
        TextButton {
            objectName: dialog.objectName + "_add"
            text: "Add"
            onClicked: dialog.add()
        }
    }
}
