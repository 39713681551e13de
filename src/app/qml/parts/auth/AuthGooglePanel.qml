import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The first panel of the sign-in screen: Google sign-in, or a way to the e-mail panels.
ColumnLayout {
    id: panel
    required property AuthScreenState authState
    spacing: 16

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12
        OutlinedButton {
            objectName: "google_sign_in"
            Layout.fillWidth: true
            text: "Sign in with Google"
            iconName: "login"
            loading: panel.authState.loading
            onClicked: panel.authState.google()
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Divider { Layout.fillWidth: true }
            Text { text: "or"; font: Typography.bodyMedium; color: Theme.colors.onSurfaceVariant }
            Divider { Layout.fillWidth: true }
        }
        TonalButton {
            objectName: "auth_email_mode"
            Layout.fillWidth: true
            text: "Sign in with email"
            onClicked: panel.authState.mode = "login"
        }
        TextButton {
            objectName: "auth_register_mode"
            Layout.alignment: Qt.AlignHCenter
            text: "Create an account"
            onClicked: panel.authState.mode = "register"
        }
    }
    AuthErrorBanner { authState: panel.authState }
}
