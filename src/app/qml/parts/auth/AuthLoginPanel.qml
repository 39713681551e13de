import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The e-mail sign-in panel. Return in a field submits it, as "Sign in" does.
ColumnLayout {
    id: panel
    required property AuthScreenState authState
    spacing: 16

    function submit() {
        if (!authState.loading)
            authState.login()
    }

    AuthEmailField {
        Layout.fillWidth: true
        authState: panel.authState
        onAccepted: panel.submit()
    }
    AuthPasswordField {
        Layout.fillWidth: true
        authState: panel.authState
        onAccepted: panel.submit()
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        TextButton {
            objectName: "auth_forgot_password"
            Layout.alignment: Qt.AlignRight
            text: "Forgot password?"
            onClicked: panel.authState.forgotPassword()
        }
        FilledButton {
            objectName: "auth_sign_in"
            Layout.fillWidth: true
            text: "Sign in"
            loading: panel.authState.loading
            onClicked: panel.authState.login()
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Text { text: "Don't have an account?"; font: Typography.bodyMedium; color: Theme.colors.onSurfaceVariant }
            TextButton {
                objectName: "auth_to_register"
                text: "Register"
                onClicked: panel.authState.mode = "register"
            }
        }
        TextButton {
            objectName: "auth_back_to_google"
            Layout.alignment: Qt.AlignHCenter
            text: "← Back to Google Sign-In"
            onClicked: panel.authState.mode = "google"
        }
    }
    AuthErrorBanner { authState: panel.authState }
}
