import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The day's weather: a collapsible row titled with the summary line that opens onto the detail
// card and "Edit Weather", or "Fetch Weather" when the trip has no weather yet.
ColumnLayout {
    id: section
    required property TripDetailState tripState
    property bool expanded: false
    signal editRequested()
    spacing: 0

    TonalButton {
        objectName: "trip_fetch_weather"
        visible: !section.tripState.hasWeather
        text: "Fetch Weather"
        iconName: "cloud_download"
        onClicked: section.tripState.fetchWeather()
    }

    ListItem {
        objectName: "trip_weather_row"
        Layout.fillWidth: true
        visible: section.tripState.hasWeather
        leftPadding: 4
        rightPadding: 4
        iconName: "cloud"
        text: section.tripState.weatherSummary
        trailingIconName: section.expanded ? "expand_less" : "expand_more"
        onClicked: section.expanded = !section.expanded
    }

    ColumnLayout {
        objectName: "trip_weather_details"
        Layout.fillWidth: true
        visible: section.tripState.hasWeather && section.expanded
        spacing: 4

        WeatherDetailCard {
            Layout.fillWidth: true
            chips: section.tripState.weatherChips
        }
        TextButton {
            objectName: "trip_edit_weather"
            Layout.alignment: Qt.AlignRight
            text: "Edit Weather"
            iconName: "edit"
            onClicked: section.editRequested()
        }
    }
}
