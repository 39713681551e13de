import QtQuick
import Lunkerlog

// One day of the month grid: a rounded box coloured by the day's trip (catch count), with the
// day number, the number of catches, the weather icon, a venue badge and, on New Moon, quarter and
// Full Moon days, the moon phase icon. Decoration changes
// animate over 150 ms; hovering a day without a trip shows the highest surface-container colour.
Item {
    id: cell

    property int day: 0
    property bool hasTrip: false
    property int catchCount: 0
    property color tripColor: "transparent" // count colour with the selection's alpha
    property bool selected: false
    property bool today: false
    property string weatherIcon: ""
    property string venueInitial: ""
    property int moonPhase: -1 // on New Moon, quarter and Full Moon days; -1 otherwise
    property string moonPhaseName: ""
    property string colorMode: "catchCount"
    readonly property bool hovered: mouse.containsMouse

    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: day + (hasTrip ? ", " + catchCount + (catchCount === 1 ? " catch" : " catches") : "")
                     + (moonPhaseName !== "" ? ", " + moonPhaseName : "")

    readonly property color _hoverColor: Theme.colors.surfaceContainerHighest
    readonly property color _primary: Theme.colors.primary

    Rectangle {
        id: box
        objectName: "day_cell_box"
        anchors.fill: parent
        anchors.margins: 2
        radius: 8
        color: cell.hasTrip ? cell.tripColor
                            : Qt.rgba(cell._hoverColor.r, cell._hoverColor.g, cell._hoverColor.b, cell.hovered ? 1 : 0)
        border.width: cell.selected ? 2 : cell.today ? 1 : 0
        border.color: cell.selected ? cell._primary
                                    : Qt.rgba(cell._primary.r, cell._primary.g, cell._primary.b, cell.today ? 120 / 255 : 0)
        Behavior on color { ColorAnimation { duration: 150 } }
        Behavior on border.color { ColorAnimation { duration: 150 } }
        Behavior on border.width { NumberAnimation { duration: 150 } }

        Column {
            anchors.centerIn: parent
            spacing: 0
            Text {
                objectName: "day_cell_number"
                anchors.horizontalCenter: parent.horizontalCenter
                text: cell.day
                font.family: Typography.family
                font.pixelSize: 14
                font.weight: cell.today || cell.hasTrip ? Font.Bold : Font.Normal
                color: cell.today ? Theme.colors.primary
                                  : cell.hasTrip ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "day_cell_count"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: cell.hasTrip
                text: cell.catchCount
                font.family: Typography.family
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "day_cell_weather"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: cell.weatherIcon !== ""
                text: cell.weatherIcon
                font.pixelSize: 10
            }
        }

        MoonPhaseIcon {
            objectName: "day_cell_moon"
            visible: cell.moonPhase >= 0
            phase: Math.max(0, cell.moonPhase)
            width: 10
            height: 10
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 3
        }

        Rectangle {
            objectName: "day_cell_badge"
            visible: cell.venueInitial !== ""
            width: 14
            height: 14
            radius: 7
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 2
            color: Theme.colors.primaryContainer
            Text {
                anchors.centerIn: parent
                text: cell.venueInitial
                font.family: Typography.family
                font.pixelSize: 8
                font.bold: true
                color: Theme.colors.onPrimaryContainer
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: cell.tapped()
    }
}
