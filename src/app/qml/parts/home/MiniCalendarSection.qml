import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The mini calendar: its own month with previous and next buttons, and that month's trips
// coloured by catches. A day with a trip opens the trip.
ColumnLayout {
    id: section
    objectName: "home_calendar_section"
    property HomeState homeState

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        IconButton {
            objectName: "home_cal_prev"
            iconName: "chevron_left"
            toolTip: "Previous month"
            onClicked: section.homeState.previousMonth()
        }
        Item { Layout.fillWidth: true }
        Icon {
            name: "calendar_month"
            size: 20
            color: Theme.colors.primary
        }
        Text {
            objectName: "home_cal_title"
            text: section.homeState.calendarTitle
            font: Typography.titleMedium
            color: Theme.colors.onSurface
        }
        Item { Layout.fillWidth: true }
        IconButton {
            objectName: "home_cal_next"
            iconName: "chevron_right"
            toolTip: "Next month"
            onClicked: section.homeState.nextMonth()
        }
    }

    FishingCalendar {
        objectName: "home_calendar"
        Layout.fillWidth: true
        year: section.homeState.calendarYear
        month: section.homeState.calendarMonth
        tripsByDay: section.homeState.calendarTrips
        colorMode: "catchCount"
        showNavigation: false
        showStats: false
        onDaySelected: day => section.homeState.openCalendarDay(day)
    }
}
