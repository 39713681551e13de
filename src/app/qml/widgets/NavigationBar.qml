import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// The Material 3 bottom navigation bar, 80 high: icons with labels, the selected one in a pill.
// `items` lists { label, icon, objectName }. The selection is the screen's: bind `currentIndex`
// and set it on `itemSelected`.
Rectangle {
    id: bar
    property var items: []
    property int currentIndex: 0
    signal itemSelected(int index)

    implicitWidth: 360
    implicitHeight: 80
    color: Theme.colors.surfaceContainer

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        Repeater {
            model: bar.items
            T.AbstractButton {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.currentIndex

                objectName: modelData.objectName || ""
                Layout.fillWidth: true
                Layout.fillHeight: true
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                text: modelData.label
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                onClicked: bar.itemSelected(index)

                contentItem: Item {
                    Rectangle {
                        id: pill
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        width: entry.selected ? 64 : 32
                        height: 32
                        radius: 16
                        color: entry.selected ? Theme.colors.secondaryContainer : "transparent"
                        clip: true
                        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

                        StateLayer {
                            radius: 16
                            x: (parent.width - 64) / 2
                            width: 64
                            color: Theme.colors.onSurface
                            hovered: entry.hovered
                            pressed: entry.down
                            focused: entry.visualFocus
                        }
                        Icon {
                            anchors.centerIn: parent
                            name: entry.modelData.icon
                            color: entry.selected ? Theme.colors.onSecondaryContainer : Theme.colors.onSurfaceVariant
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: pill.bottom
                        anchors.topMargin: 4
                        width: Math.min(implicitWidth, parent.width)
                        horizontalAlignment: Text.AlignHCenter
                        text: entry.text
                        font: Typography.labelMedium
                        color: entry.selected ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
