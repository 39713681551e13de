import QtQuick
import Lunkerlog

// The seven days of one week as rows with each day's trip. Not scrollable on its own: it is as
// tall as its rows. `weekStart` is the Monday; `tripsByDay` the trips of the week's days (a
// CalendarTrips value); `selectedDay` a Date or null. Tapping a row emits daySelected with its
// day at local midnight.
Column {
    id: view
    objectName: "fishing_week_view"

    property date weekStart
    property var tripsByDay: null
    property var selectedDay: null

    signal daySelected(date day)

    CalendarWeekModel {
        id: rowsModel
        weekStart: view.weekStart
        tripsByDay: view.tripsByDay
        selectedDay: view.selectedDay
    }

    Repeater {
        model: rowsModel
        WeekDayRow {
            required property int index
            required property var model
            objectName: "week_row_" + index
            width: view.width
            weekdayLabel: model.weekdayLabel
            dayOfMonth: model.dayOfMonth
            selected: model.selected
            today: model.today
            hasTrip: model.hasTrip
            venueText: model.venueText
            weatherIcon: model.weatherIcon
            temperatureText: model.temperatureText
            speciesText: model.speciesText
            catchCountText: model.catchCountText
            onTapped: view.daySelected(model.date)
        }
    }
}
