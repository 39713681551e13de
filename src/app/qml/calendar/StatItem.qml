import QtQuick
import QtQuick.Layouts
import Lunkerlog

// One figure of the calendar's statistics bar: icon and bold value on one line, label below.
ColumnLayout {
    id: item
    property string iconName: ""
    property string value: ""
    property string label: ""

    spacing: 2

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 6
        Icon {
            name: item.iconName
            size: 18
            color: Theme.colors.primary
        }
        Text {
            objectName: "stat_value"
            text: item.value
            font.family: Typography.family
            font.pixelSize: 16
            font.bold: true
            color: Theme.colors.onSurface
        }
    }
    Text {
        objectName: "stat_label"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: item.label
        font: Typography.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
}
