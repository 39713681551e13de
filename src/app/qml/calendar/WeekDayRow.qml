import QtQuick
import QtQuick.Layouts
import Lunkerlog

// One day of the week view: weekday and day number on the left, the trip's venue, weather,
// temperatures and species in the middle ("No session" without a trip), the catch count right.
Rectangle {
    id: row

    property string weekdayLabel: ""
    property int dayOfMonth: 0
    property bool selected: false
    property bool today: false
    property bool hasTrip: false
    property string venueText: ""
    property string weatherIcon: ""
    property string temperatureText: ""
    property string speciesText: ""
    property string catchCountText: ""
    readonly property bool hovered: mouse.containsMouse

    signal tapped()

    implicitHeight: Math.max(80, content.implicitHeight + 24)
    radius: selected ? 8 : 0
    readonly property color _container: Theme.colors.primaryContainer
    readonly property color _hover: Theme.colors.onSurface
    color: selected ? Qt.rgba(_container.r, _container.g, _container.b, 60 / 255)
                    : Qt.rgba(_hover.r, _hover.g, _hover.b, hovered ? 0.05 : 0)
    border.width: selected ? 2 : 0
    border.color: Theme.colors.primary
    Behavior on color { ColorAnimation { duration: 150 } }

    Accessible.role: Accessible.Button
    Accessible.name: weekdayLabel + " " + dayOfMonth + ", " + (hasTrip ? venueText + ", " + catchCountText : "No session")

    Rectangle {
        objectName: "week_row_divider"
        visible: !row.selected
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        readonly property color _line: Theme.colors.outlineVariant
        color: Qt.rgba(_line.r, _line.g, _line.b, 60 / 255)
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 16
        spacing: 12

        ColumnLayout {
            Layout.preferredWidth: 56
            Layout.maximumWidth: 56
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
            Text {
                objectName: "week_row_weekday"
                text: row.weekdayLabel
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: row.today ? Font.Bold : Font.Normal
                color: row.today ? Theme.colors.primary : Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "week_row_day"
                text: row.dayOfMonth
                font.family: Typography.family
                font.pixelSize: 22
                font.weight: row.today ? Font.Bold : Font.DemiBold
                color: row.today ? Theme.colors.primary : Theme.colors.onSurface
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4

            // Venue, then the weather icon and temperatures right after it; the venue gives way.
            Item {
                id: firstLine
                Layout.fillWidth: true
                implicitHeight: Math.max(venue.implicitHeight, extras.implicitHeight)
                visible: row.hasTrip
                Text {
                    id: venue
                    objectName: "week_row_venue"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, Math.max(0, firstLine.width - (row.weatherIcon !== "" || row.temperatureText !== "" ? extras.implicitWidth + 6 : 0)))
                    text: row.venueText
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.colors.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    id: extras
                    anchors.verticalCenter: parent.verticalCenter
                    x: venue.width + 6
                    visible: row.weatherIcon !== "" || row.temperatureText !== ""
                    spacing: 6
                    Text {
                        id: weather
                        objectName: "week_row_weather"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.weatherIcon !== ""
                        text: row.weatherIcon
                        font.pixelSize: 16
                    }
                    Text {
                        id: temperature
                        objectName: "week_row_temperature"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.temperatureText !== ""
                        text: row.temperatureText
                        font: Typography.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
            }
            Text {
                objectName: "week_row_species"
                Layout.fillWidth: true
                visible: row.hasTrip && row.speciesText !== ""
                text: row.speciesText
                font: Typography.bodySmall
                color: Theme.colors.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "week_row_no_session"
                Layout.fillWidth: true
                visible: !row.hasTrip
                text: "No session"
                font.family: Typography.family
                font.pixelSize: 14
                font.italic: true
                readonly property color _muted: Theme.colors.onSurfaceVariant
                color: Qt.rgba(_muted.r, _muted.g, _muted.b, 150 / 255)
            }
        }

        Text {
            objectName: "week_row_count"
            visible: row.hasTrip
            Layout.alignment: Qt.AlignVCenter
            text: row.catchCountText
            font.family: Typography.family
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.colors.primary
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
}
