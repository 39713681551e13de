import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The calendar presentation: the month calendar, then (beside it in an expanded window, under it
// otherwise) the header line and the list of the month's sessions or of the selected day.
FocusScope {
    id: root
    required property FishingTripsState tripsState
    property bool expanded: false

    signal openRequested(int row)

    GridLayout {
        anchors.fill: parent
        columns: root.expanded ? 3 : 1
        rowSpacing: 0
        columnSpacing: 0

        TripsMonthCalendar {
            id: calendar
            tripsState: root.tripsState
            // Three parts of the width beside the list's two in an expanded window.
            Layout.fillWidth: !root.expanded
            Layout.fillHeight: root.expanded
            Layout.preferredWidth: root.expanded ? Math.round((root.width - 1) * 3 / 5) : -1
        }
        Divider {
            vertical: root.expanded
            Layout.fillWidth: !root.expanded
            Layout.fillHeight: root.expanded
            implicitWidth: 1
            implicitHeight: 1
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 8
                Layout.preferredHeight: 48
                Text {
                    objectName: "trips_calendar_header"
                    Layout.fillWidth: true
                    text: root.tripsState.calendarHeader
                    font: Typography.titleMedium
                    color: Theme.colors.onSurface
                    elide: Text.ElideRight
                }
                TextButton {
                    objectName: "trips_show_all"
                    visible: root.tripsState.hasSelectedDay
                    text: "Show all"
                    onClicked: root.tripsState.showAll()
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    id: list
                    objectName: "trips_calendar_list"
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    clip: true
                    spacing: 8
                    model: root.tripsState.calendarListModel
                    currentIndex: -1
                    keyNavigationEnabled: true
                    activeFocusOnTab: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                    Keys.onReturnPressed: root.openRequested(currentIndex)
                    Keys.onEnterPressed: root.openRequested(currentIndex)
                    footer: Item { height: 12 }
                    delegate: Item {
                        id: row
                        required property int index
                        required property string key
                        required property string dayText
                        required property string venueName
                        required property string catchCountText
                        required property var speciesTags
                        width: ListView.view.width
                        height: card.implicitHeight

                        TripCalendarCard {
                            id: card
                            objectName: "trip_calendar_card_" + row.key.substring("trip_card_".length)
                            width: parent.width
                            dayText: row.dayText
                            venueName: row.venueName
                            catchCountText: row.catchCountText
                            speciesTags: row.speciesTags
                            current: list.activeFocus && list.currentIndex === row.index
                            onClicked: {
                                list.currentIndex = row.index
                                root.openRequested(row.index)
                            }
                        }
                    }
                }
                Text {
                    objectName: "trips_calendar_empty"
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: root.tripsState.calendarEmptyText
                    font: Typography.bodyLarge
                    color: Theme.colors.onSurfaceVariant
                }
            }
        }
    }
}
