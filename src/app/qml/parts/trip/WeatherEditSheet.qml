import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// "Edit Weather": conditions, high and low, wind speed and direction, pressure, humidity and
// precipitation, in the user's units. openFor(form) fills it from TripDetailState.weatherForm();
// "Save" emits saved(form) with the same keys and closes it. A stored code the list does not offer
// (the freezing drizzle codes) is kept unless another entry is chosen.
BottomSheet {
    id: sheet
    objectName: "weather_edit_sheet"
    scrollControlled: true

    property var form: ({})
    property var code: null
    property var windDirection: null
    signal saved(var form)

    function openFor(initial) {
        form = initial
        code = initial.code
        windDirection = initial.windDirection
        high.text = initial.high
        low.text = initial.low
        wind.text = initial.windSpeed
        pressure.text = initial.pressure
        humidity.text = initial.humidity
        precipitation.text = initial.precipitation
        open()
    }

    function save() {
        saved({
            code: code, windDirection: windDirection, high: high.text, low: low.text, windSpeed: wind.text,
            pressure: pressure.text, humidity: humidity.text, precipitation: precipitation.text
        })
        close()
    }

    readonly property var _codeChoices: [{ code: null, text: "None" }].concat(form.codes || [])
    readonly property var _compassChoices: [{ degrees: null, text: "None" }].concat(form.compass || [])
    // The input filters: signed decimal (temperatures), decimal (wind, pressure, precipitation)
    // and whole number (humidity). They refuse a keystroke that would break the pattern.
    property RegularExpressionValidator _signed: RegularExpressionValidator { regularExpression: /^-?\d*\.?\d*$/ }
    property RegularExpressionValidator _unsigned: RegularExpressionValidator { regularExpression: /^\d*\.?\d*$/ }
    property RegularExpressionValidator _whole: RegularExpressionValidator { regularExpression: /^\d*$/ }

    function _codeIndex(value) {
        for (let i = 0; i < _codeChoices.length; ++i)
            if (_codeChoices[i].code === value || (value === undefined && _codeChoices[i].code === null))
                return i
        return -1
    }
    function _compassIndex(value) {
        for (let i = 0; i < _compassChoices.length; ++i)
            if (_compassChoices[i].degrees === value || (value === undefined && _compassChoices[i].degrees === null))
                return i
        return 0
    }

    Text {
        text: "Edit Weather"
        font: Typography.titleLarge
        color: Theme.colors.onSurface
    }

    Text {
        Layout.topMargin: 8
        text: "Conditions"
        font: Typography.labelLarge
        color: Theme.colors.onSurfaceVariant
    }
    ComboBox {
        id: conditions
        objectName: "weather_conditions"
        Layout.fillWidth: true
        model: sheet._codeChoices
        textRole: "text"
        currentIndex: sheet._codeIndex(sheet.code)
        // A kept code that is not offered still shows its text.
        displayText: currentIndex >= 0 ? currentText : (sheet.form.codeText || "")
        onActivated: (index) => sheet.code = sheet._codeChoices[index].code
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AppTextField {
            id: high
            objectName: "weather_high"
            Layout.fillWidth: true
            label: "High (" + (sheet.form.temperatureUnit || "") + ")"
            input.validator: sheet._signed
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        AppTextField {
            id: low
            objectName: "weather_low"
            Layout.fillWidth: true
            label: "Low (" + (sheet.form.temperatureUnit || "") + ")"
            input.validator: sheet._signed
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AppTextField {
            id: wind
            objectName: "weather_wind"
            Layout.fillWidth: true
            label: "Wind (" + (sheet.form.windUnit || "") + ")"
            input.validator: sheet._unsigned
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                text: "Wind Dir"
                font: Typography.labelMedium
                color: Theme.colors.onSurfaceVariant
            }
            ComboBox {
                id: compass
                objectName: "weather_wind_direction"
                Layout.fillWidth: true
                model: sheet._compassChoices
                textRole: "text"
                currentIndex: sheet._compassIndex(sheet.windDirection)
                onActivated: (index) => sheet.windDirection = sheet._compassChoices[index].degrees
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AppTextField {
            id: pressure
            objectName: "weather_pressure"
            Layout.fillWidth: true
            label: "Pressure (hPa)"
            input.validator: sheet._unsigned
            inputMethodHints: Qt.ImhFormattedNumbersOnly
        }
        AppTextField {
            id: humidity
            objectName: "weather_humidity"
            Layout.fillWidth: true
            label: "Humidity (%)"
            input.validator: sheet._whole
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }

    AppTextField {
        id: precipitation
        objectName: "weather_precipitation"
        Layout.fillWidth: true
        label: "Precipitation (mm)"
        input.validator: sheet._unsigned
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }

    FilledButton {
        objectName: "weather_save"
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Save"
        onClicked: sheet.save()
    }
}
