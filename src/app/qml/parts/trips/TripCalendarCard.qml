import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A trip in the list under the calendar: the day and venue, then the number of catches and up
// to three species as small tags.
AppCard {
    id: card

    property string dayText: ""
    property string venueName: ""
    property string catchCountText: ""
    property var speciesTags: []
    property bool current: false

    variant: "filled"
    clickable: true
    padding: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Text {
            objectName: "trip_calendar_card_day"
            text: card.dayText
            font: Typography.titleSmall
            color: Theme.colors.onSurface
        }
        Icon {
            visible: card.venueName !== ""
            name: "place"
            size: 14
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            objectName: "trip_calendar_card_venue"
            Layout.fillWidth: true
            visible: card.venueName !== ""
            text: card.venueName
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: card.venueName === "" }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Icon {
            name: "phishing"
            size: 14
            color: Theme.colors.primary
        }
        Text {
            objectName: "trip_calendar_card_count"
            text: card.catchCountText
            font: Typography.bodyMedium
            color: Theme.colors.onSurface
        }
        Repeater {
            model: card.speciesTags
            Rectangle {
                required property string modelData
                Layout.maximumWidth: 120
                implicitWidth: tagText.implicitWidth + 12
                implicitHeight: tagText.implicitHeight + 4
                radius: 4
                color: Theme.colors.secondaryContainer
                Text {
                    id: tagText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 12)
                    text: parent.modelData
                    font: Typography.labelSmall
                    color: Theme.colors.onSecondaryContainer
                    elide: Text.ElideRight
                }
            }
        }
        Item { Layout.fillWidth: true }
    }

    Rectangle {
        parent: card
        anchors.fill: parent
        visible: card.current
        radius: card.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.colors.primary
    }
}
