import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The "Catches" destination: the journal's trips as a photo grid with a text search, or as a
// month calendar beside the month's sessions; a filter (year, venue, species) applies to both.
// The shell keeps this screen alive, so its state (FishingTripsState) survives switching
// destinations; the filter is the process-wide TripFilters.
AppPage {
    id: screen
    objectName: "fishingTripsScreen"
    title: "Fishing Trips"
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    contentSpacing: 0
    maxContentWidth: 100000

    // Known to be empty only once read.
    readonly property bool journalEmpty: TripFilters.journalLoaded && TripFilters.journalEmpty
    readonly property string windowSize: Responsive.windowSize(Window.width > 0 ? Window.width : width)
    readonly property alias tripsState: st

    FishingTripsState {
        id: st
        filters: TripFilters
        settings: Settings
    }

    Connections {
        target: st
        function onTripOpenRequested(day, days) {
            Pages.open("screens/TripDetailPage.qml", { day: day, days: days })
        }
    }
    function openGridCard(row) { st.openGridCard(row) }
    function openCalendarCard(row) { st.openCalendarCard(row) }

    actions: [
        IconButton {
            objectName: "trips_calendar_toggle"
            visible: !screen.journalEmpty
            iconName: st.calendarShown ? "grid_view" : "calendar_month"
            toolTip: st.calendarShown ? "Grid view" : "Calendar view"
            onClicked: st.toggleCalendar()
        },
        IconButton {
            objectName: "trips_species_stats"
            visible: !screen.journalEmpty
            iconName: "bar_chart"
            toolTip: "Species stats"
            onClicked: Pages.open("screens/SpeciesStatsScreen.qml")
        },
        IconButton {
            objectName: "trips_no_venue"
            visible: !screen.journalEmpty && TripFilters.tripsWithoutVenueCount > 0
            iconName: "location_off"
            toolTip: st.tripsWithoutVenueText
            onClicked: st.openTripsWithoutVenue()
            Rectangle {
                objectName: "trips_no_venue_badge"
                x: parent.width - width + 2
                y: -2
                width: Math.max(16, badgeCount.implicitWidth + 6)
                height: 16
                radius: 8
                color: Theme.colors.error
                Text {
                    id: badgeCount
                    anchors.centerIn: parent
                    text: TripFilters.tripsWithoutVenueCount
                    font.family: Typography.family
                    font.pixelSize: 10
                    font.bold: true
                    color: "white"
                }
            }
        },
        IconButton {
            objectName: "trips_filter_toggle"
            visible: !screen.journalEmpty
            iconName: "filter_list"
            toolTip: "Filters"
            onClicked: filterSheet.open()
            Rectangle {
                objectName: "trips_filter_dot"
                visible: TripFilters.active
                x: parent.width - width - 6
                y: 6
                width: 8
                height: 8
                radius: 4
                color: Theme.colors.primary
            }
        }
    ]

    Shortcut {
        sequence: StandardKey.Find
        enabled: screen.visible && !screen.journalEmpty && !st.calendarShown
        onActivated: grid.focusSearch()
    }

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        TripsEmptyState {
            objectName: "trips_empty_journal"
            anchors.fill: parent
            visible: screen.journalEmpty
            iconName: "phishing"
            iconSize: 64
            iconColor: "grey"
            message: "No trips yet"
            detail: "Import photos to create your first catch"
            messageObjectName: "trips_empty_journal_text"
        }

        TripsGridView {
            id: grid
            anchors.fill: parent
            visible: !screen.journalEmpty && !st.calendarShown
            tripsState: st
            columns: Responsive.columns(screen.Window.width > 0 ? screen.Window.width : screen.width, 2, 3, 5)
            onOpenRequested: row => screen.openGridCard(row)
        }

        TripsCalendarView {
            anchors.fill: parent
            visible: !screen.journalEmpty && st.calendarShown
            tripsState: st
            expanded: screen.windowSize === "expanded"
            onOpenRequested: row => screen.openCalendarCard(row)
        }
    }

    TripFilterSheet {
        id: filterSheet
    }
}
