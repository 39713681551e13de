import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// A Material 3 list item: optional leading icon, a headline, optional supporting text and an
// optional trailing icon; 56 high with one line, 72 with two.
T.ItemDelegate {
    id: item
    property string iconName: ""
    property string supportingText: ""
    property string trailingIconName: ""

    implicitWidth: 320
    implicitHeight: supportingText !== "" ? 72 : 56
    leftPadding: 16
    rightPadding: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.bodyLarge

    contentItem: RowLayout {
        spacing: 16
        Icon {
            visible: item.iconName !== ""
            name: item.iconName
            color: Theme.colors.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                Layout.fillWidth: true
                text: item.text
                font: item.font
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
            Text {
                Layout.fillWidth: true
                visible: item.supportingText !== ""
                text: item.supportingText
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Icon {
            visible: item.trailingIconName !== ""
            name: item.trailingIconName
            color: Theme.colors.onSurfaceVariant
        }
    }

    background: Rectangle {
        color: "transparent"
        StateLayer {
            color: Theme.colors.onSurface
            hovered: item.hovered
            pressed: item.down
            focused: item.visualFocus
        }
    }
}
