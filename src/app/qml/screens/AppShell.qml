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

    AppShellState {
        id: st
        sync: Sync
        firstRunPrompt: FirstRunPrompt
    }
    readonly property bool compact: Responsive.isCompact(width)
    readonly property var destinations: [
        { label: "Home", icon: "home", objectName: "nav_home" },
        { label: "Catches", icon: "phishing", objectName: "nav_catches" },
        { label: "Map", icon: "map", objectName: "nav_map" },
        { label: "Venues", icon: "place", objectName: "nav_venues" }
    ]

    // Catches and Map are made in the background once a frame with the journal read is drawn (the
    // destination shown at start, with its data, comes first), then kept; one shown earlier is
    // made at once.
    property bool backgroundMade: false
    Connections {
        target: shell.Window.window
        enabled: !shell.backgroundMade && TripFilters.journalLoaded
        function onFrameSwapped() { shell.backgroundMade = true }
    }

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
            currentIndex: Navigation.index
            onItemSelected: index => Navigation.index = index
            Fab {
                objectName: "import_fab_rail"
                iconName: "add_a_photo"
                lowered: true
                toolTip: "Import"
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
                    active: !st.syncing
                    sourceComponent: destinationsComponent
                }
                Loader {
                    anchors.fill: parent
                    active: st.syncing
                    sourceComponent: syncLoadingComponent
                }
            }
            NavigationBar {
                objectName: "navigationBar"
                visible: shell.compact
                Layout.fillWidth: true
                items: shell.destinations
                currentIndex: Navigation.index
                onItemSelected: index => Navigation.index = index
            }
        }
    }

    Fab {
        objectName: "import_fab"
        visible: shell.compact
        iconName: "add_a_photo"
        toolTip: "Import"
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
                Imports.pickPhotos()
            else if (result === "folder")
                Imports.importFolder()
            result = undefined
        }
    }

    Component {
        id: destinationsComponent
        // Every destination keeps the full size while hidden, so the one shown next is already
        // laid out (a grid sized to nothing would rebuild its cards and reload their photos).
        Item {
            objectName: "shellContent"
            Repeater {
                model: shell.destinations
                Item {
                    id: destination
                    required property var modelData
                    required property int index
                    objectName: "destination_" + modelData.label
                    anchors.fill: parent
                    visible: Navigation.index === index
                    // Catches: the trips screen.
                    Loader {
                        anchors.fill: parent
                        active: destination.index === 1 && (shell.backgroundMade || Navigation.index === 1)
                        asynchronous: Navigation.index !== 1
                        onActiveChanged: if (active) active = true // kept once made
                        source: "FishingTripsScreen.qml"
                    }
                    // Map: the catches and venues on one map.
                    Loader {
                        anchors.fill: parent
                        active: destination.index === 2 && (shell.backgroundMade || Navigation.index === 2)
                        asynchronous: Navigation.index !== 2
                        onActiveChanged: if (active) active = true // kept once made
                        source: "MapScreen.qml"
                    }
                    // Venues: made when first shown (it asks the catalogue), then kept.
                    Loader {
                        anchors.fill: parent
                        active: destination.index === 3 && Navigation.index === 3
                        onActiveChanged: if (active) active = true
                        source: "VenuesScreen.qml"
                    }
                    // Home: the dashboard.
                    Loader {
                        anchors.fill: parent
                        active: destination.index === 0
                        source: "HomeScreen.qml"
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
                    visible: st.syncIndeterminate
                    indeterminate: true
                }
                Text {
                    objectName: "sync_progress_text"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: !st.syncIndeterminate
                    horizontalAlignment: Text.AlignHCenter
                    text: st.syncProgressText
                    font: Typography.bodySmall
                    color: Theme.colors.onSurfaceVariant
                }
                LinearProgress {
                    objectName: "sync_progress_bar"
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    visible: !st.syncIndeterminate
                    indeterminate: false
                    value: st.syncFraction
                }
                TextButton {
                    objectName: "sync_cancel"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 16
                    text: "Cancel"
                    onClicked: st.cancelSync()
                }
            }
        }
    }

    // _maybeShowFirstRunPrompt: once, after the shell's first frame; when the check asks for the
    // first-run catalogue prompt, it is shown through the prompt channel.
    Connections {
        target: st
        function onFirstRunPromptWanted(homeCountry) {
            Prompts.showDialog("parts/venues/FirstRunCatalogModal.qml", { country: homeCountry })
        }
    }
    Connections {
        target: shell.Window.window
        enabled: !st.firstRunChecked
        function onFrameSwapped() { st.frameDrawn() }
    }
}
