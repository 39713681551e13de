import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The first-run catalogue prompt: offers the popular venues of the home country, previewing the
// first few of the catalogue. It closes only through "Skip" or "Download"; each runs once (a
// second tap while busy does nothing) and the dialog closes when it has ended. Shown by the shell
// through Prompts.showDialog.
AppDialog {
    id: dialog
    objectName: "first_run_catalog_modal"
    property string country: ""
    readonly property alias promptState: st
    title: st.title
    dismissible: false
    destroyOnClose: true

    FirstRunCatalogState {
        id: st
        country: dialog.country
        onFinished: dialog.close()
    }

    ColumnLayout {
        Layout.preferredWidth: 320
        Layout.fillWidth: true
        spacing: 8

        ProgressCircle {
            objectName: "first_run_preview_loading"
            Layout.alignment: Qt.AlignHCenter
            visible: st.preview === "loading"
            width: 32
            height: 32
        }
        Text {
            objectName: "first_run_preview_text"
            Layout.fillWidth: true
            visible: st.preview !== "loading"
            text: st.preview === "unavailable" ? "Preview unavailable — you can still download or skip."
                : st.preview === "empty" ? "No venues available for this country. You can skip and add your own later."
                : "A few of the most popular venues:"
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        Repeater {
            model: st.previewLines
            Text {
                required property var modelData
                objectName: "first_run_preview_" + modelData.id
                Layout.fillWidth: true
                text: modelData.text
                font: Typography.bodyMedium
                color: Theme.colors.onSurface
                elide: Text.ElideRight
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            TextButton {
                objectName: "first_run_skip"
                text: "Skip"
                enabled: !st.busy
                onClicked: st.skip()
            }
            FilledButton {
                objectName: "first_run_download"
                text: "Download"
                enabled: !st.busy
                loading: st.busy
                onClicked: st.download()
            }
        }
    }
}
