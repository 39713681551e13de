import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// A drop-down menu whose entries can be filtered by typing: a labelled field showing the current
// value; typing narrows the list below it. The first entry (`noneText`) stands for no value.
Item {
    id: root
    property string label: ""
    property string noneText: ""
    property var values: []
    property var current: null
    readonly property bool open: popup.opened
    readonly property var shownValues: {
        const q = field.text.toLowerCase()
        return typing && q !== "" ? values.filter(v => String(v).toLowerCase().indexOf(q) >= 0) : values
    }
    property bool typing: false
    signal chosen(var value)

    implicitWidth: 220
    implicitHeight: 56

    function choose(value) {
        popup.close()
        typing = false
        root.chosen(value)
    }
    function shownText() { return current === null || current === undefined ? noneText : String(current) }

    AppTextField {
        id: field
        objectName: root.objectName + "_field"
        anchors.fill: parent
        label: root.label
        text: root.shownText()
        onEdited: {
            root.typing = true
            if (!popup.opened)
                popup.open()
        }
        onActiveFocusChanged: {
            if (activeFocus) {
                popup.open()
            } else if (!popup.opened) {
                root.typing = false
                text = Qt.binding(() => root.shownText())
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        visible: !popup.opened
        onClicked: { field.forceActiveFocus(); popup.open() }
    }
    Popup {
        id: popup
        objectName: root.objectName + "_menu"
        y: root.height + 4
        width: root.width
        height: Math.min(list.contentHeight + 16, 280)
        padding: 8
        onClosed: {
            root.typing = false
            field.text = Qt.binding(() => root.shownText())
        }
        background: Rectangle {
            radius: 4
            color: Theme.colors.surfaceContainer
            border.color: Theme.colors.outlineVariant
        }
        ListView {
            id: list
            anchors.fill: parent
            clip: true
            model: [null].concat(root.shownValues)
            delegate: ListItem {
                required property var modelData
                required property int index
                width: ListView.view.width
                objectName: root.objectName + "_item_" + (modelData === null ? "none" : modelData)
                text: modelData === null ? root.noneText : (String(modelData) === "" ? "(none)" : String(modelData))
                onClicked: root.choose(modelData)
            }
        }
    }
}
