import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The two tabs of the venues screen, "My Venues" and "Catalog", with the selected one underlined.
Item {
    id: bar
    property int currentIndex: 0
    readonly property var labels: ["My Venues", "Catalog"]
    readonly property var keys: ["venues_tab_my", "venues_tab_catalog"]
    signal selected(int index)
    implicitHeight: 48

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: bar.labels
            Item {
                id: tab
                required property string modelData
                required property int index
                objectName: bar.keys[index]
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property bool selected: bar.currentIndex === index
                StateLayer {
                    color: Theme.colors.onSurface
                    hovered: tabMouse.containsMouse
                }
                Text {
                    anchors.centerIn: parent
                    text: tab.modelData
                    font: Typography.titleSmall
                    color: tab.selected ? Theme.colors.primary : Theme.colors.onSurfaceVariant
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width - 16, 120)
                    height: 3
                    radius: 1.5
                    visible: tab.selected
                    color: Theme.colors.primary
                }
                MouseArea {
                    id: tabMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.selected(tab.index)
                }
            }
        }
    }
    Divider {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
