import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// A Material 3 list item: optional leading icon, a headline, optional supporting text and an
// optional trailing icon; 56 high with one line, 72 with two. A highlighted item (the selected
// one of a choice) stands on the secondary container colour with its trailing icon in primary.
// A busy item shows a small progress circle in place of its trailing icon.
T.ItemDelegate {
    id: item
    property string iconName: ""
    property string supportingText: ""
    property string trailingIconName: ""
    property color iconColor: Theme.colors.onSurfaceVariant
    property bool trailingBusy: false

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
            color: item.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                Layout.fillWidth: true
                text: item.text
                font: item.font
                color: item.highlighted ? Theme.colors.onSecondaryContainer : Theme.colors.onSurface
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
        ProgressCircle {
            visible: item.trailingBusy
            size: 20
            strokeWidth: 2
        }
        Icon {
            visible: item.trailingIconName !== "" && !item.trailingBusy
            name: item.trailingIconName
            color: item.highlighted ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        }
    }

    background: Rectangle {
        radius: 12
        color: item.highlighted ? Theme.colors.secondaryContainer : "transparent"
        StateLayer {
            color: Theme.colors.onSurface
            hovered: item.hovered
            pressed: item.down
            focused: item.visualFocus
        }
    }
}
