import QtQuick
import QtQuick.Layouts
import Lunkerlog

// FishingCalendar: a month grid of day cells coloured by each day's catches, with an optional
// navigation row, a week mode, an optional statistics bar and an optional footer.
//
// API (stable; later changes only add):
//   Inputs
//     year, month (int, 1–12)  the month shown. Taken at creation; while showNavigation is true the
//                              calendar then keeps its own month (later values are ignored) and
//                              reports its moves through the signals below.
//     tripsByDay (var)         the shown month's trips: a CalendarTrips value (C++
//                              domain/calendar_trips.h, a shared std::map<DateTime, TripWithCatches>
//                              keyed by local midnight; wrap the calendar-month map with
//                              QVariant::fromValue(CalendarTrips(map)) in a controller property),
//                              or null. From plain QML data: CalendarTripData.fromList([...]).
//     weekTripsByDay (var)     trips of days outside the shown month (same type, or null), so the
//                              week mode shows the neighbouring month's days of the visible week
//                              too. Any map covering those days will do (the neighbouring months,
//                              or every trip); the calendar picks the seven days of `weekStart`.
//     selectedDay (var)        a Date (any time of that day) or null: the highlighted day; also
//                              anchors the week mode.
//     colorMode (string)       "catchCount" (the only mode).
//     showNavigation (bool)    navigation row (prev / title / view switch / next). Default false.
//     showStats (bool)         statistics bar under the grid. Default false.
//     footer (Component)       shown last, under everything else; null for none.
//   Outputs (read-only)
//     activeYear, activeMonth  the month shown; viewMode "month" or "week";
//     weekStart (Date)         local midnight of the Monday of the week the week mode shows
//                              (that of selectedDay, else that of the 1st of the active month).
//   Signals (emitted in this order by one navigation step)
//     daySelected(date day)           a day cell or week row was tapped (local midnight)
//     yearNavigated(int year)         the own navigation moved to a year (next/previous month:
//                                     only when the year changed; week steps, today, picker: always)
//     monthNavigated(int month)       ... then to a month
//     selectedDayNavigated(var day)   ... then the selection: null, or the new week's Monday after
//                                     a week step. Week steps show the new week once the caller
//                                     passes that Monday back as selectedDay.
//   Functions
//     showMonthYearPicker(initialMonth, initialYear, onSelected)  opens the picker dialog;
//         onSelected(year, month) is called first, then the dialog closes.
//     nextMonth(), previousMonth(), nextWeek(), previousWeek(), goToToday(), setViewMode("week")
// Keys: "calendar_prev", "calendar_next", "calendar_view_toggle", "calendar_stats_bar",
// "calendar_title", day cells "calendar_day_<d>"; the picker: "year_prev", "year_next",
// "month_1" … "month_12". Long press on the title (or Home while it has focus) goes to today.
ColumnLayout {
    id: root
    objectName: "fishing_calendar"

    property int year: new Date().getFullYear()
    property int month: new Date().getMonth() + 1
    property var tripsByDay: null
    property var weekTripsByDay: null
    property var selectedDay: null
    property string colorMode: "catchCount"
    property bool showNavigation: false
    property bool showStats: false
    property Component footer: null

    readonly property int activeYear: st.activeYear
    readonly property int activeMonth: st.activeMonth
    readonly property string viewMode: st.viewMode === FishingCalendarState.Week ? "week" : "month"
    readonly property date weekStart: st.weekStart
    readonly property alias controller: st

    signal daySelected(date day)
    signal yearNavigated(int year)
    signal monthNavigated(int month)
    signal selectedDayNavigated(var day)

    function showMonthYearPicker(initialMonth, initialYear, onSelected) {
        const dialog = pickerComponent.createObject(root, {
            initialMonth: initialMonth,
            initialYear: initialYear,
            destroyOnClose: true
        })
        dialog.selected.connect((year, month) => onSelected(year, month))
        dialog.open()
        return dialog
    }
    function nextMonth() { st._nextMonth() }
    function previousMonth() { st._previousMonth() }
    function nextWeek() { st._nextWeek() }
    function previousWeek() { st._previousWeek() }
    function goToToday() { st._goToToday() }
    function setViewMode(mode) {
        st.viewMode = mode === "week" ? FishingCalendarState.Week : FishingCalendarState.Month
    }

    spacing: 8

    FishingCalendarState {
        id: st
        year: root.year
        month: root.month
        tripsByDay: root.tripsByDay
        weekTripsByDay: root.weekTripsByDay
        selectedDay: root.selectedDay
        showNavigation: root.showNavigation
        onYearNavigated: (year) => root.yearNavigated(year)
        onMonthNavigated: (month) => root.monthNavigated(month)
        onSelectedDayNavigated: (day) => root.selectedDayNavigated(day)
    }

    Component {
        id: pickerComponent
        MonthYearPicker {}
    }

    // Navigation row: previous, title, view switch, next.
    RowLayout {
        objectName: "calendar_navigation"
        Layout.fillWidth: true
        visible: root.showNavigation
        spacing: 4

        IconButton {
            objectName: "calendar_prev"
            iconName: "chevron_left"
            toolTip: st.previousToolTip
            onClicked: st.previous()
        }
        Rectangle {
            id: title
            objectName: "calendar_title"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            radius: 20
            readonly property color _layer: Theme.colors.onSurface
            color: Qt.rgba(_layer.r, _layer.g, _layer.b,
                           titleMouse.pressed ? 0.10 : (titleMouse.containsMouse && st.titleOpensPicker) || title.activeFocus ? 0.08 : 0)
            Behavior on color { ColorAnimation { duration: 150 } }
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: st.title
            Accessible.description: st.titleOpensPicker ? "Choose a month; long press for today" : "Long press for today"

            Text {
                objectName: "calendar_title_text"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                text: st.title
                font: Typography.titleMedium
                color: Theme.colors.onSurface
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            MouseArea {
                id: titleMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: st.titleOpensPicker ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: title.open()
                onPressAndHold: st._goToToday()
            }
            Keys.onReturnPressed: open()
            Keys.onSpacePressed: open()
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Home) {
                    st._goToToday()
                    event.accepted = true
                }
            }

            function open() {
                if (st.titleOpensPicker)
                    root.showMonthYearPicker(st.activeMonth, st.activeYear, (year, month) => st.pickMonth(year, month))
            }
        }
        IconButton {
            objectName: "calendar_view_toggle"
            iconName: st.viewToggleIcon
            toolTip: st.viewToggleToolTip
            onClicked: st.toggleViewMode()
        }
        IconButton {
            objectName: "calendar_next"
            iconName: "chevron_right"
            toolTip: st.nextToolTip
            onClicked: st.next()
        }
    }

    // Weekday header and month grid.
    Row {
        objectName: "calendar_weekdays"
        Layout.fillWidth: true
        visible: st.viewMode === FishingCalendarState.Month
        Repeater {
            model: st.weekdayLabels
            Text {
                required property string modelData
                width: grid.width / 7
                text: modelData
                horizontalAlignment: Text.AlignHCenter
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
    Grid {
        id: grid
        objectName: "calendar_grid"
        Layout.fillWidth: true
        visible: st.viewMode === FishingCalendarState.Month
        columns: 7
        readonly property real cellWidth: width / 7
        readonly property real cellHeight: Math.round(Math.max(48, Math.min(cellWidth * 0.8, 64)))

        Repeater {
            model: st.cells
            Item {
                id: slot
                required property int index
                required property var model
                width: grid.cellWidth
                height: grid.cellHeight
                DayCell {
                    objectName: slot.model.placeholder ? "" : "calendar_day_" + slot.model.day
                    anchors.fill: parent
                    visible: !slot.model.placeholder
                    day: slot.model.day
                    hasTrip: slot.model.hasTrip
                    catchCount: slot.model.catchCount
                    tripColor: slot.model.tripColor
                    selected: slot.model.selected
                    today: slot.model.today
                    weatherIcon: slot.model.weatherIcon
                    venueInitial: slot.model.venueInitial
                    moonPhase: slot.model.moonPhase
                    moonPhaseName: slot.model.moonPhaseName
                    colorMode: root.colorMode
                    onTapped: root.daySelected(slot.model.date)
                }
            }
        }
    }

    // Week mode (made only while shown).
    Loader {
        Layout.fillWidth: true
        active: st.viewMode === FishingCalendarState.Week
        visible: active
        sourceComponent: FishingWeekView {
            weekStart: st.weekStart
            tripsByDay: st.weekTrips
            selectedDay: root.selectedDay
            onDaySelected: (day) => root.daySelected(day)
        }
    }

    // Statistics over all of tripsByDay (also in week mode).
    Rectangle {
        objectName: "calendar_stats_bar"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: root.showStats
        implicitHeight: stats.implicitHeight + 24
        radius: 12
        color: Theme.colors.surfaceContainerHighest

        RowLayout {
            id: stats
            anchors.fill: parent
            anchors.margins: 12
            StatItem {
                objectName: "calendar_stat_sessions"
                Layout.fillWidth: true
                iconName: "calendar_today"
                value: st.sessions
                label: "Sessions"
            }
            StatItem {
                objectName: "calendar_stat_catches"
                Layout.fillWidth: true
                iconName: "phishing"
                value: st.catches
                label: "Catches"
            }
            StatItem {
                objectName: "calendar_stat_species"
                Layout.fillWidth: true
                iconName: "pets"
                value: st.species
                label: "Species"
            }
        }
    }

    Loader {
        objectName: "calendar_footer"
        Layout.fillWidth: true
        active: root.footer !== null
        visible: active
        sourceComponent: root.footer
    }
}
