import QtQuick
import QtQuick.Layouts
import Lunkerlog

// One fishing day: date and venue in the title, previous/next through the given days, the venue
// section, the weather, the day's catches, and (on expanded windows) a map of them beside the
// details. Opened with Pages.open("screens/TripDetailPage.qml", { day, days }); `days` may be
// empty (no stepping). Keys: Left/Right or Page Up/Down step, Delete asks to delete the trip.
AppPage {
    id: page
    objectName: "tripDetailPage"

    property date day
    property var days: []
    readonly property alias tripState: st
    readonly property bool expanded: Responsive.windowSize(Window.width > 0 ? Window.width : width) === "expanded"

    title: st.title
    scrollable: false
    contentMargins: 0
    contentVerticalMargins: 0
    maxContentWidth: 100000

    TripDetailState {
        id: st
        tripFilters: TripFilters
        trips: Trips
        catches: Catches
        venues: Venues
        settings: Settings
        prompts: Prompts
        platform: Platform
        day: page.day
        days: page.days
        onCloseRequested: page.goBack()
    }

    actions: [
        IconButton {
            objectName: "previous_trip_button"
            visible: st.hasList
            enabled: st.canGoPrevious
            iconName: "chevron_left"
            toolTip: "Previous trip"
            onClicked: st.goPrevious()
        },
        Text {
            objectName: "trip_position_text"
            visible: st.hasList
            text: st.positionText
            font: Typography.labelLarge
            color: Theme.colors.onSurfaceVariant
        },
        IconButton {
            objectName: "next_trip_button"
            visible: st.hasList
            enabled: st.canGoNext
            iconName: "chevron_right"
            toolTip: "Next trip"
            onClicked: st.goNext()
        },
        IconButton {
            objectName: "delete_trip_button"
            iconName: "delete"
            toolTip: "Delete trip"
            onClicked: st.deleteTrip()
        }
    ]

    headerItems: [
        Text {
            objectName: "trip_venue_subtitle"
            Layout.fillWidth: true
            Layout.leftMargin: page.showBack ? 60 : 16
            Layout.rightMargin: 16
            Layout.topMargin: -14
            Layout.bottomMargin: 6
            visible: st.venueName !== ""
            text: st.venueName
            elide: Text.ElideRight
            font: Typography.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
    ]

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left || event.key === Qt.Key_PageUp) {
            st.goPrevious()
            event.accepted = true
        } else if (event.key === Qt.Key_Right || event.key === Qt.Key_PageDown) {
            st.goNext()
            event.accepted = true
        } else if (event.key === Qt.Key_Delete) {
            st.deleteTrip()
            event.accepted = true
        }
    }
    Component.onCompleted: Qt.callLater(() => page.forceActiveFocus())

    RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        Loader {
            objectName: "trip_map_holder"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: page.expanded
            visible: active
            sourceComponent: TripMap { tripState: st }
        }

        Flickable {
            id: details
            objectName: "trip_details"
            Layout.fillHeight: true
            Layout.fillWidth: !page.expanded
            Layout.preferredWidth: page.expanded ? 400 : -1
            contentWidth: width
            contentHeight: detailsColumn.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: detailsColumn
                x: 16
                y: 16
                width: details.width - 32
                spacing: 12

                TripVenueSection {
                    Layout.fillWidth: true
                    tripState: st
                }

                TripWeatherSection {
                    Layout.fillWidth: true
                    tripState: st
                    onEditRequested: weatherSheet.openFor(st.weatherForm())
                }

                SunMoonCard {
                    objectName: "trip_sun_moon"
                    Layout.fillWidth: true
                    visible: st.found
                    date: st.shownDay
                    latitude: st.latitude
                    longitude: st.longitude
                    catches: st.catchTimes
                }

                Divider { Layout.fillWidth: true }

                Text {
                    objectName: "trip_catch_count"
                    text: st.catchCountText
                    font: Typography.titleMedium
                    color: Theme.colors.onSurface
                }

                Repeater {
                    model: st.catchIds
                    delegate: CatchListTile {
                        required property string modelData
                        Layout.fillWidth: true
                        catchRecord: modelData
                        catches: st.catchIds
                        index: st.catchIds.indexOf(modelData)
                        editHandler: () => editSheet.createObject(page, { catchId: modelData }).open()
                        deleteHandler: () => st.deleteCatch(modelData)
                    }
                }
            }
        }
    }

    Component {
        id: editSheet
        EditCatchSheet {}
    }

    WeatherEditSheet {
        id: weatherSheet
        onSaved: (form) => st.saveWeather(form)
    }
}
