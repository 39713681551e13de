import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The venue type legend: one row per type that has venues ("Lake (3)"), tapping a row hides or
// shows the markers of that type. A hidden type is drawn in the disabled colour.
AppCard {
    id: legend
    property var rows: []
    signal toggled(string type)

    objectName: "venue_type_legend"
    visible: rows.length > 0
    padding: 4
    radius: 8
    color: Theme.colors.surface
    implicitWidth: column.implicitWidth + 2 * padding

    readonly property color disabledColor: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                                   Theme.colors.onSurface.b, 0.38)

    ColumnLayout {
        id: column
        spacing: 0
        Repeater {
            model: legend.rows
            delegate: Item {
                id: row
                required property var modelData
                objectName: "legend_" + modelData.type
                implicitWidth: content.implicitWidth + 16
                implicitHeight: 28
                Layout.fillWidth: true

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: Theme.colors.onSurface
                    opacity: area.pressed ? 0.12 : area.containsMouse ? 0.06 : 0
                }
                Row {
                    id: content
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.modelData.icon
                        size: 16
                        color: row.modelData.hidden ? legend.disabledColor : row.modelData.color
                    }
                    Text {
                        objectName: "legend_text_" + row.modelData.type
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.text
                        font: Typography.labelMedium
                        color: row.modelData.hidden ? legend.disabledColor : Theme.colors.onSurface
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: legend.toggled(row.modelData.type)
                }
            }
        }
    }
}
