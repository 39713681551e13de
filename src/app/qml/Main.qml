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
        value: Settings.themeMode
    }
    Component.onCompleted: {
        Prompts.attachHost()
        LocationPicks.attachHost()
        App.userInterfaceStarted()
    }

    // _RootGate: progress page until the settings are loaded, then the set-up wizard while there is
    // no library root, else the account gate.
    Loader {
        id: rootGate
        objectName: "rootGate"
        anchors.fill: parent
        readonly property string page: !Settings.isLoaded ? "progress"
                                       : Settings.libraryRootPath === "" ? "setup"
                                       : Auth.signedIn ? "shell" : "signIn"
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
        SetupScreen {}
    }
    Component {
        id: signInPage
        AuthScreen {}
    }
    Component {
        id: shellPage
        AppShell {}
    }

    // The one place where messages and questions show: every snackbar and dialog of the
    // application comes through Prompts.
    SnackbarHost {
        id: snackbars
        objectName: "snackbarHost"
        anchors.fill: parent
    }
    Connections {
        target: Prompts
        function onMessagePosted(id, text, action, durationMs) {
            snackbars.show(text, action, durationMs < 0 ? undefined : durationMs, () => Prompts.triggerMessageAction(id))
        }
    }
    AppDialog {
        id: promptDialog
        objectName: Prompts.questionKey !== "" ? Prompts.questionKey : "prompt_dialog"
        title: Prompts.questionTitle
        text: Prompts.questionText
        actions: Prompts.questionActions.map((text, i) => ({ text: text, objectName: Prompts.questionActionKeys[i],
                                                             destructive: Prompts.questionActionsDestructive[i] }))
        // The chosen action's text, or "" when dismissed; the next question opens afterwards.
        onClosed: Prompts.answer(result)
    }
    Connections {
        target: Prompts
        function onQuestionChanged() {
            if (Prompts.asking && !promptDialog.visible)
                promptDialog.open()
            else if (!Prompts.asking && promptDialog.visible)
                promptDialog.close()
        }
    }
    // Dialogs with their own content (Prompts.showDialog); each one destroys itself when closed.
    Connections {
        target: Prompts
        function onDialogRequested(source, properties) {
            const component = Qt.createComponent(Qt.resolvedUrl(source))
            if (component.status !== Component.Ready) {
                console.warn("Prompts: cannot show", source, component.errorString())
                return
            }
            const dialog = component.createObject(window, properties)
            if (dialog)
                dialog.open()
        }
    }
    // Positions asked for by code outside the screens (the photo import's "Pick Location").
    Connections {
        target: LocationPicks
        function onPickRequested(id) {
            if (!pageStack.open("screens/LocationPickerPage.qml", { requestId: id }))
                LocationPicks.dismiss(id)
        }
    }
    Component.onDestruction: {
        LocationPicks.detachHost()
        Prompts.detachHost()
    }
}
