import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The registration panel. Return in a field submits it, as "Create account" does.
ColumnLayout {
    id: panel
    required property AuthScreenState authState
    spacing: 16

    function submit() {
        if (!authState.loading)
            authState.registerAccount()
    }

    AppTextField {
        objectName: "auth_display_name"
        Layout.fillWidth: true
        label: "Display name"
        text: panel.authState.displayName
        onTextChanged: panel.authState.displayName = text
        errorText: panel.authState.displayNameError
        onAccepted: panel.submit()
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
    AppTextField {
        objectName: "auth_confirm_password"
        Layout.fillWidth: true
        label: "Confirm password"
        password: true
        togglesOwnPassword: false
        passwordHidden: panel.authState.passwordHidden
        onPasswordToggleRequested: panel.authState.togglePasswordHidden()
        text: panel.authState.confirmPassword
        onTextChanged: panel.authState.confirmPassword = text
        errorText: panel.authState.confirmPasswordError
        onAccepted: panel.submit()
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        FilledButton {
            objectName: "auth_create_account"
            Layout.fillWidth: true
            text: "Create account"
            loading: panel.authState.loading
            onClicked: panel.authState.registerAccount()
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Text { text: "Already have an account?"; font: Typography.bodyMedium; color: Theme.colors.onSurfaceVariant }
            TextButton {
                objectName: "auth_to_login"
                text: "Sign in"
                onClicked: panel.authState.mode = "login"
            }
        }
    }
    AuthErrorBanner { authState: panel.authState }
}
