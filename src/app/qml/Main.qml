import QtQuick
import Lunkerlog
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Lunkerlog"
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.colors.primary
    Material.accent: Theme.colors.primary
    Material.background: Theme.colors.surface
    Material.foreground: Theme.colors.onSurface
    color: Theme.colors.surface

    // The theme follows the settings' mode live; reading it is what starts the settings loading.
    Binding {
        target: Theme
        property: "mode"
        value: App.settings.themeMode
    }
    Component.onCompleted: App.userInterfaceStarted()

    // _RootGate: progress page until the settings are loaded, then the set-up wizard while there is
    // no library root, else the account gate.
    Loader {
        id: rootGate
        objectName: "rootGate"
        anchors.fill: parent
        readonly property string page: !App.settings.isLoaded ? "progress"
                                       : App.settings.libraryRootPath === "" ? "setup"
                                       : App.auth.signedIn ? "shell" : "signIn"
        sourceComponent: page === "progress" ? progressPage
                         : page === "setup" ? setupPage
                         : page === "shell" ? shellPage : signInPage
        onLoaded: if (page !== "progress") App.firstUsefulFrame()
        onPageChanged: pageStack.closeAll(true)
    }

    // Pages opened over the shell (Pages.open); Escape and their back buttons close them.
    PageStack {
        id: pageStack
        objectName: "pageStack"
        anchors.fill: parent
    }

    Component {
        id: progressPage
        Rectangle {
            objectName: "startupProgressPage"
            color: Theme.colors.surface
            BusyIndicator {
                objectName: "startupProgress"
                anchors.centerIn: parent
                running: true
            }
        }
    }
    Component {
        id: setupPage
        SetupScreen { snackbar: snackbars }
    }
    Component {
        id: signInPage
        AuthScreen {}
    }
    Component {
        id: shellPage
        AppShell { snackbar: snackbars }
    }

    // The set-up wizard's import offer; it outlives the wizard, which gives way once the root is saved.
    AppDialog {
        id: importOffer
        objectName: "setup_import_dialog"
        property string folder: ""
        title: "Import photos?"
        actions: [{ text: "Skip", objectName: "setup_import_skip" }, { text: "Import", objectName: "setup_import_accept" }]
        onActionTriggered: (index, text) => App.answerImportOffer(folder, text === "Import")
    }
    Connections {
        target: App
        function onImportOffered(folder, count, text) {
            importOffer.folder = folder
            importOffer.text = text
            importOffer.open()
        }
    }

    SnackbarHost {
        id: snackbars
        objectName: "snackbarHost"
        anchors.fill: parent
    }
}
