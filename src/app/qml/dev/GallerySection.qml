import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A titled group of the widget gallery.
ColumnLayout {
    property string title: ""
    Layout.fillWidth: true
    spacing: 12
    Text {
        Layout.fillWidth: true
        text: parent.title
        font: Typography.titleMedium
        color: Theme.colors.primary
    }
}
