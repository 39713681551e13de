import QtQuick
import QtQuick.Layouts
import Lunkerlog

// A recent trip: a 48 × 48 thumbnail, the day and venue, the number of catches and up to three
// species as small tags.
AppCard {
    id: card
    property string day: ""
    property string venue: ""
    property string countText: ""
    property var tags: []
    property string photo: ""

    variant: "filled"
    clickable: true
    padding: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Item {
            implicitWidth: 48
            implicitHeight: 48
            PlatformImage {
                anchors.fill: parent
                path: card.photo
                imageWidth: 48
                imageHeight: 48
                radius: 6
                failure: Rectangle {
                    radius: 6
                    color: Theme.colors.surfaceContainerHighest
                    Icon {
                        anchors.centerIn: parent
                        name: "photo"
                        size: 20
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
            RoundedCornerMask {
                anchors.fill: parent
                radius: 6
                color: card.color
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "home_recent_day"
                    text: card.day
                    font: Typography.titleSmall
                    color: Theme.colors.onSurface
                }
                Icon {
                    visible: card.venue !== ""
                    name: "place"
                    size: 14
                    color: Theme.colors.onSurfaceVariant
                }
                Text {
                    objectName: "home_recent_venue"
                    Layout.fillWidth: true
                    visible: card.venue !== ""
                    text: card.venue
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                Item { Layout.fillWidth: card.venue === "" }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "home_recent_count"
                    text: card.countText
                    font: Typography.bodyMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Repeater {
                    model: card.tags
                    Rectangle {
                        required property string modelData
                        Layout.maximumWidth: 110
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
        }
    }
}
