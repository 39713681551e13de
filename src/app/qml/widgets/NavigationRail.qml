import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Lunkerlog

// The Material 3 navigation rail, 80 wide, labels always shown. Its children (a Fab, typically)
// stand above the destinations as the leading item, with 8 units of space below them.
// `items` and the selection work as in NavigationBar.
Rectangle {
    id: rail
    property var items: []
    property int currentIndex: 0
    default property alias leading: leadingColumn.data
    signal itemSelected(int index)

    implicitWidth: 80
    implicitHeight: 400
    color: Theme.colors.surface

    Column {
        id: content
        y: 12
        width: parent.width
        spacing: 0

        Column {
            id: leadingColumn
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
        }
        Item {
            width: 1
            height: leadingColumn.children.length > 0 ? 8 : 0
        }

        Repeater {
            model: rail.items
            T.AbstractButton {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === rail.currentIndex

                objectName: modelData.objectName || ""
                width: rail.width
                height: 64
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                text: modelData.label
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                onClicked: rail.itemSelected(index)

                contentItem: Item {
                    Rectangle {
                        id: pill
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4
                        width: entry.selected ? 56 : 32
                        height: 32
                        radius: 16
                        color: entry.selected ? Theme.colors.secondaryContainer : "transparent"
                        clip: true
                        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

                        StateLayer {
                            radius: 16
                            x: (parent.width - 56) / 2
                            width: 56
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
                        width: Math.min(implicitWidth, parent.width - 8)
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
