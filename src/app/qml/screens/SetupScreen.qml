import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The first-run wizard: welcome, home country, library folder. Its state and rules are a
// SetupWizard made for this showing; the root gate replaces the screen once the root is saved.
AppPage {
    id: screen
    objectName: "setupScreen"

    property var snackbar: null
    readonly property var wizard: App.createSetupWizard(screen)

    Connections {
        target: screen.wizard
        function onMessage(text) {
            if (screen.snackbar)
                screen.snackbar.show(text, "", 4000)
            else
                console.warn(text)
        }
    }

    Keys.onBackPressed: event => {
        event.accepted = screen.wizard.step > 0
        screen.wizard.back()
    }

    title: "Welcome"
    showBack: screen.wizard.step > 0
    backEnabled: !screen.wizard.finishing
    backObjectName: "setup_back"
    onBackRequested: screen.wizard.back()
    scrollable: false
    contentMargins: 0
    contentSpacing: 0
    maxContentWidth: Number.POSITIVE_INFINITY

    actions: Text {
        objectName: "setup_step_text"
        text: screen.wizard.stepText
        font: Typography.bodySmall
        color: Theme.colors.onSurfaceVariant
    }

    headerItems: [
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            color: Theme.colors.surfaceContainerHighest
            Rectangle {
                objectName: "setup_step_progress"
                // The fraction is animated, not the width, so resizing the window does not lag.
                property real fraction: (screen.wizard.step + 1) / 3
                Behavior on fraction { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                width: parent.width * fraction
                height: parent.height
                color: Theme.colors.primary
            }
        },
        Banner {
            objectName: "setup_load_error_banner"
            Layout.fillWidth: true
            Layout.margins: 16
            visible: App.settings.lastError !== ""
            tone: "error"
            text: App.settings.lastError
            actionText: "Dismiss"
            actionObjectName: "setup_dismiss_error"
            onActionTriggered: App.clearSettingsError()
        }
    ]

    SwipeView {
        id: pages
        objectName: "setupPages"
        Layout.fillWidth: true
        Layout.fillHeight: true
        interactive: false
        clip: true
        currentIndex: screen.wizard.step
        Component.onCompleted: contentItem.highlightMoveDuration = 300

        SetupWelcomeStep {}
        SetupCountryStep { wizard: screen.wizard }
        SetupFolderStep { wizard: screen.wizard }
    }

    footerItems: FilledButton {
        objectName: "setup_next_step_" + screen.wizard.step
        Layout.fillWidth: true
        Layout.margins: 16
        text: screen.wizard.step < 2 ? "Continue" : "Finish setup"
        iconName: screen.wizard.step < 2 ? "arrow_forward" : "check"
        progressReplacesIcon: true
        loading: screen.wizard.finishing
        enabled: screen.wizard.canContinue
        onClicked: screen.wizard.next()
    }
}
