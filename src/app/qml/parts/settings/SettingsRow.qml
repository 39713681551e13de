import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// A row of the settings list: a leading icon, a title, an optional subtitle and, at the right,
// the row's control (its children: a switch, a drop-down) or a trailing icon.
T.ItemDelegate {
    id: row
    property string iconName: ""
    property color iconColor: Theme.colors.onSurfaceVariant
    property color titleColor: Theme.colors.onSurface
    property string subtitle: ""
    property string trailingIconName: ""
    default property alias trailing: trailingBox.data

    implicitWidth: 320
    implicitHeight: Math.max(subtitle !== "" ? 72 : 56, contentItem.implicitHeight + topPadding + bottomPadding)
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    contentItem: RowLayout {
        spacing: 16
        Icon {
            visible: row.iconName !== ""
            name: row.iconName
            color: row.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                objectName: "settings_row_title"
                Layout.fillWidth: true
                text: row.text
                font: Typography.bodyLarge
                color: row.titleColor
                elide: Text.ElideRight
            }
            Text {
                objectName: "settings_row_subtitle"
                Layout.fillWidth: true
                visible: row.subtitle !== ""
                text: row.subtitle
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideMiddle
            }
        }
        RowLayout {
            id: trailingBox
            Layout.fillWidth: false
            spacing: 8
        }
        Icon {
            visible: row.trailingIconName !== ""
            name: row.trailingIconName
            color: Theme.colors.onSurfaceVariant
        }
    }

    background: Rectangle {
        color: "transparent"
        StateLayer {
            color: Theme.colors.onSurface
            hovered: row.hovered
            pressed: row.down
            focused: row.visualFocus
        }
    }
}
