import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The frame of the signed-in application: the four destinations kept alive together in a stack,
// a bottom navigation bar with a floating import button in compact windows, a navigation rail
// with the import button as its leading item from 600 wide.
Item {
    id: shell
    objectName: "appShell"

    property var snackbar: null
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

            StackLayout {
                id: content
                objectName: "shellContent"
                Layout.fillWidth: true
                Layout.fillHeight: true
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
                            font.pixelSize: 28
                            color: Theme.colors.onSurface
                        }
                    }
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

    Connections {
        target: App
        function onShellMessage(text) {
            if (shell.snackbar)
                shell.snackbar.show(text, "", 4000)
        }
    }
}
