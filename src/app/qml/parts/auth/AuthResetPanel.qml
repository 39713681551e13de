import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The password reset panel: the e-mail field and "Send reset link" until a confirmation comes,
// then the confirmation in their place. Its error line stands under its button.
ColumnLayout {
    id: panel
    required property AuthScreenState authState
    readonly property bool confirmed: authState.resetConfirmation !== ""
    spacing: 16

    function submit() {
        if (!authState.loading && !confirmed)
            authState.sendResetLink()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: "Reset your password"
            font: Typography.titleLarge
            color: Theme.colors.onSurface
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Enter your email address and we'll send you a link to reset your password."
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
        }
    }
    AuthEmailField {
        Layout.fillWidth: true
        visible: !panel.confirmed
        authState: panel.authState
        onAccepted: panel.submit()
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        FilledButton {
            objectName: "auth_send_reset"
            Layout.fillWidth: true
            visible: !panel.confirmed
            text: "Send reset link"
            loading: panel.authState.loading
            onClicked: panel.authState.sendResetLink()
        }
        AuthErrorBanner {
            Layout.topMargin: 8
            visible: panel.authState.errorMessage !== "" && !panel.confirmed
            authState: panel.authState
        }
        Rectangle {
            objectName: "auth_reset_confirmation"
            Layout.fillWidth: true
            visible: panel.confirmed
            radius: 12
            color: Theme.colors.primaryContainer
            implicitHeight: confirmation.implicitHeight + 32
            Text {
                id: confirmation
                anchors.fill: parent
                anchors.margins: 16
                wrapMode: Text.Wrap
                text: panel.authState.resetConfirmation
                font: Typography.bodyMedium
                color: Theme.colors.onPrimaryContainer
            }
        }
        TextButton {
            objectName: "auth_back_to_login"
            Layout.alignment: Qt.AlignHCenter
            text: "← Back to sign in"
            onClicked: panel.authState.mode = "login"
        }
    }
}
