import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A trip's weather as a card: a "Weather" header and a wrap of small chips (icon and text):
// conditions, temperature range, wind, pressure, humidity, precipitation — those present.
Rectangle {
    id: card
    objectName: "weather_detail_card"
    property var chips: []

    visible: chips.length > 0
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.colors.surfaceContainerLow
    border.color: Theme.colors.outlineVariant
    border.width: 1

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 8

        RowLayout {
            spacing: 8
            Icon {
                name: "wb_sunny"
                size: 18
                color: Theme.colors.primary
            }
            Text {
                text: "Weather"
                font: Typography.titleSmall
                color: Theme.colors.onSurface
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 16
            Repeater {
                model: card.chips
                delegate: Row {
                    required property var modelData
                    objectName: "weather_chip_" + modelData.icon
                    spacing: 4
                    height: 20
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.icon
                        size: 14
                        color: Theme.colors.onSurfaceVariant
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                        font: Typography.bodySmall
                        color: Theme.colors.onSurface
                    }
                }
            }
        }
    }
}
