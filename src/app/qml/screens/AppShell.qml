import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The frame of the signed-in application: the four destinations kept alive together in a stack,
// a bottom navigation bar with a floating import button in compact windows, a navigation rail
// with the import button as its leading item from 600 wide. While a folder sync runs, a progress
// view replaces the destinations (they are made afresh when it ends).
Item {
    id: shell
    objectName: "appShell"

    property var snackbar: null
    readonly property var st: App.createShellState(shell)
    readonly property bool compact: Responsive.isCompact(width)
    readonly property var destinations: [
        { label: "Home", icon: "home", objectName: "nav_home" },
        { label: "Catches", icon: "phishing", objectName: "nav_catches" },
        { label: "Map", icon: "map", objectName: "nav_map" },
        { label: "Venues", icon: "place", objectName: "nav_venues" }
    ]

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        NavigationRail {
            objectName: "navigationRail"
            visible: !shell.compact
            Layout.fillHeight: true
            items: shell.destinations
            currentIndex: App.navigationIndex
            onItemSelected: index => App.navigationIndex = index
            Fab {
                objectName: "import_fab_rail"
                iconName: "add_a_photo"
                lowered: true
                toolTip: "Import"
                enabled: App.importAvailable
                onClicked: importMenu.open()
            }
        }
        Divider {
            vertical: true
            visible: !shell.compact
            Layout.fillHeight: true
            implicitWidth: 1
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                objectName: "shellContentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true

                Loader {
                    objectName: "shellContentLoader"
                    anchors.fill: parent
                    active: !shell.st.syncing
                    sourceComponent: destinationsComponent
                }
                Loader {
                    anchors.fill: parent
                    active: shell.st.syncing
                    sourceComponent: syncLoadingComponent
                }
            }
            NavigationBar {
                objectName: "navigationBar"
                visible: shell.compact
                Layout.fillWidth: true
                items: shell.destinations
                currentIndex: App.navigationIndex
                onItemSelected: index => App.navigationIndex = index
            }
        }
    }

    Fab {
        objectName: "import_fab"
        visible: shell.compact
        iconName: "add_a_photo"
        toolTip: "Import"
        enabled: App.importAvailable
        onClicked: importMenu.open()
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 80 + 16
    }

    BottomSheet {
        id: importMenu
        objectName: "import_menu"
        contentPadding: 0
        ListItem {
            objectName: "import_pick_photos"
            Layout.fillWidth: true
            text: "Pick Photos"
            iconName: "photo_library"
            onClicked: importMenu.closeWith("photos")
        }
        ListItem {
            objectName: "import_folder"
            Layout.fillWidth: true
            text: "Import Folder"
            iconName: "folder_open"
            onClicked: importMenu.closeWith("folder")
        }
        onClosed: {
            if (result === "photos")
                App.importPhotos()
            else if (result === "folder")
                App.importFolder()
            result = undefined
        }
    }

    Component {
        id: destinationsComponent
        StackLayout {
            objectName: "shellContent"
            currentIndex: App.navigationIndex
            Repeater {
                model: shell.destinations
                Item {
                    required property var modelData
                    objectName: "destination_" + modelData.label
                    Text {
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.margins: 24
                        text: parent.modelData.label
                        font: Typography.headlineMedium
                        color: Theme.colors.onSurface
                    }
                }
            }
        }
    }

    // _SyncLoadingView: the folder sync's progress, centred.
    Component {
        id: syncLoadingComponent
        Item {
            objectName: "syncLoadingView"
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 48
                anchors.rightMargin: 48
                spacing: 0

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "phishing"
                    size: 64
                    color: Theme.colors.primary
                }
                Text {
                    objectName: "sync_loading_title"
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    text: "Loading catches..."
                    font: Typography.titleLarge
                    color: Theme.colors.onSurface
                    wrapMode: Text.Wrap
                }
                LinearProgress {
                    objectName: "sync_progress_indeterminate"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: shell.st.syncIndeterminate
                    indeterminate: true
                }
                Text {
                    objectName: "sync_progress_text"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: !shell.st.syncIndeterminate
                    horizontalAlignment: Text.AlignHCenter
                    text: shell.st.syncProgressText
                    font: Typography.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
                LinearProgress {
                    objectName: "sync_progress_bar"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    visible: !shell.st.syncIndeterminate
                    indeterminate: false
                    value: shell.st.syncFraction
                }
            }
        }
    }

    // "Photos without GPS": "Save as Pending" or dismissal is no, "Pick Location" is yes.
    AppDialog {
        id: noGpsDialog
        objectName: "import_no_gps_dialog"
        actions: [{ text: "Save as Pending", objectName: "import_save_pending" },
                  { text: "Pick Location", objectName: "import_pick_location" }]
        onClosed: shell.st.answerNoGpsDialog(result === "Pick Location")
    }

    Connections {
        target: App
        function onShellMessage(text) {
            if (shell.snackbar)
                shell.snackbar.show(text, "", 4000)
        }
    }
    Connections {
        target: shell.st
        function onMessageRequested(text, durationMs) {
            if (shell.snackbar)
                shell.snackbar.show(text, "", durationMs < 0 ? undefined : durationMs)
        }
        function onNoGpsDialogRequested(title, text) {
            noGpsDialog.title = title
            noGpsDialog.text = text
            noGpsDialog.open()
        }
    }
    // When the check asks for the first-run catalogue prompt (App.firstRunPromptWanted), the venue
    // screens show it; the shell itself only runs the check.
    // _maybeShowFirstRunPrompt: once, after the shell's first frame.
    Connections {
        target: shell.Window.window
        enabled: !shell.st.firstRunChecked
        function onFrameSwapped() { shell.st.frameDrawn() }
    }
}
