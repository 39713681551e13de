import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The first-run wizard: welcome, home country, library folder. Its state and rules are a
// SetupWizard made for this showing; the root gate replaces the screen once the root is saved.
AppPage {
    id: screen
    objectName: "setupScreen"

    SetupWizard {
        id: wizardState
        settings: Settings
        platform: Platform
        imports: Imports
        prompts: Prompts
    }

    Keys.onBackPressed: event => {
        event.accepted = wizardState.step > 0
        wizardState.back()
    }

    title: "Welcome"
    showBack: wizardState.step > 0
    backEnabled: !wizardState.finishing
    backObjectName: "setup_back"
    onBackRequested: wizardState.back()
    scrollable: false
    contentMargins: 0
    contentSpacing: 0
    maxContentWidth: Number.POSITIVE_INFINITY

    actions: Text {
        objectName: "setup_step_text"
        text: wizardState.stepText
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
                property real fraction: (wizardState.step + 1) / 3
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
            visible: Settings.lastError !== ""
            tone: "error"
            text: Settings.lastError
            actionText: "Dismiss"
            actionObjectName: "setup_dismiss_error"
            onActionTriggered: Settings.clearError()
        }
    ]

    SwipeView {
        id: pages
        objectName: "setupPages"
        Layout.fillWidth: true
        Layout.fillHeight: true
        interactive: false
        clip: true
        currentIndex: wizardState.step
        Component.onCompleted: contentItem.highlightMoveDuration = 300

        SetupWelcomeStep {}
        SetupCountryStep { wizard: wizardState }
        SetupFolderStep { wizard: wizardState }
    }

    footerItems: FilledButton {
        objectName: "setup_next_step_" + wizardState.step
        Layout.fillWidth: true
        Layout.margins: 16
        text: wizardState.step < 2 ? "Continue" : "Finish setup"
        iconName: wizardState.step < 2 ? "arrow_forward" : "check"
        progressReplacesIcon: true
        loading: wizardState.finishing
        enabled: wizardState.canContinue
        onClicked: wizardState.next()
    }
}
