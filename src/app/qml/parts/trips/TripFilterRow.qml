import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// One row of the filter panel: a 60-wide label, then one selectable chip per value in a line
// that scrolls sideways. Selecting a chip sets the filter to its value; deselecting the selected
// one clears the filter.
RowLayout {
    id: row
    property string label: ""
    property var values: []
    property var current: undefined
    // objectName prefix of the chips: prefix + value.
    property string chipPrefix: ""

    signal chosen(var value)

    spacing: 0

    Text {
        Layout.preferredWidth: 60
        Layout.alignment: Qt.AlignVCenter
        text: row.label
        font: Typography.labelLarge
        color: Theme.colors.onSurfaceVariant
        elide: Text.ElideRight
    }
    Flickable {
        id: strip
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        contentWidth: chips.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded; height: 4 }

        Row {
            id: chips
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Repeater {
                model: row.values
                FilterChip {
                    required property var modelData
                    objectName: row.chipPrefix + modelData
                    text: String(modelData)
                    checkable: false
                    checked: row.current !== undefined && row.current !== null && row.current === modelData
                    onClicked: row.chosen(checked ? undefined : modelData)
                }
            }
        }
    }
}
