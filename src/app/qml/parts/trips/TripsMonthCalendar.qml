import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The trips screen's calendar: the displayed month's (filtered) trips, the selected day, the
// calendar's own navigation with statistics, and the "Filtered" chip as its footer while a filter
// is set. Its callbacks go to the screen's state.
//
// With its navigation on, the calendar keeps its own month and ignores later year/month values.
// When the screen's displayed month is set from elsewhere (a restored state, the tour), the
// calendar is made again from it; its own moves never need that, as it reports them first.
Item {
    id: root
    required property FishingTripsState tripsState
    readonly property Item calendar: loader.item
    implicitHeight: loader.item ? loader.item.implicitHeight + 16 : 0

    function _followDisplayedMonth() {
        const c = loader.item
        if (c && (c.activeYear !== tripsState.displayedYear || c.activeMonth !== tripsState.displayedMonth)) {
            loader.active = false
            loader.active = true
        }
    }

    Connections {
        target: root.tripsState
        function onDisplayedMonthChanged() { Qt.callLater(root._followDisplayedMonth) }
    }

    Loader {
        id: loader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        sourceComponent: FishingCalendar {
            year: root.tripsState.displayedYear
            month: root.tripsState.displayedMonth
            tripsByDay: root.tripsState.calendarTrips
            weekTripsByDay: root.tripsState.neighbouringTrips
            selectedDay: root.tripsState.selectedDay
            colorMode: "catchCount"
            showNavigation: true
            showStats: true
            footer: TripFilters.active ? filteredChip : null

            onDaySelected: day => root.tripsState.calendarDaySelected(day)
            onYearNavigated: year => root.tripsState.calendarYearChanged(year)
            onMonthNavigated: month => root.tripsState.calendarMonthChanged(month)
            onSelectedDayNavigated: day => root.tripsState.calendarSelectedDayChanged(day)
        }
    }

    Component {
        id: filteredChip
        Item {
            implicitHeight: chip.implicitHeight + 8
            ActionChip {
                id: chip
                objectName: "trips_calendar_filtered"
                y: 8
                iconName: "filter_list"
                text: "Filtered"
            }
        }
    }
}
