import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// "Export Journal": the format and an optional range of days; "Export" checks them, then the
// settings screen asks where to write the file and shows the export's progress in its row.
// Shown through Prompts.showDialog with the screen's `screenState`.
AppDialog {
    id: dialog
    objectName: "settings_export_dialog"
    property SettingsScreenState screenState
    property string problem: ""
    readonly property var formats: [
        { name: "csv", text: "CSV (spreadsheets)" },
        { name: "gpx", text: "GPX (GPS units)" },
        { name: "kml", text: "KML (Google Earth)" },
        { name: "geojson", text: "GeoJSON (maps)" }
    ]
    title: "Export Journal"
    destroyOnClose: true

    ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 360
        spacing: 12

        Text {
            text: "Format"
            font: Typography.labelLarge
            color: Theme.colors.onSurfaceVariant
        }
        ComboBox {
            id: format
            objectName: "settings_export_format"
            Layout.fillWidth: true
            model: dialog.formats
            textRole: "text"
            currentIndex: 0
        }
        Text {
            text: "Days (optional)"
            font: Typography.labelLarge
            color: Theme.colors.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppTextField {
                id: from
                objectName: "settings_export_from"
                Layout.fillWidth: true
                label: "From"
                placeholderText: "YYYY-MM-DD"
            }
            AppTextField {
                id: to
                objectName: "settings_export_to"
                Layout.fillWidth: true
                label: "To"
                placeholderText: "YYYY-MM-DD"
            }
        }
        Text {
            objectName: "settings_export_problem"
            Layout.fillWidth: true
            visible: dialog.problem !== ""
            text: dialog.problem
            font: Typography.bodySmall
            color: Theme.colors.error
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "settings_export_cancel"
                text: "Cancel"
                onClicked: dialog.close()
            }
            TextButton {
                objectName: "settings_export_start"
                text: "Export"
                onClicked: {
                    dialog.problem = dialog.screenState.exportJournal(dialog.formats[format.currentIndex].name,
                                                                      from.text, to.text)
                    if (dialog.problem === "")
                        dialog.close()
                }
            }
        }
    }
}
