import QtQuick
import Lunkerlog

// The sign-in form's password field. Its eye button shows or hides both password fields.
AppTextField {
    required property AuthScreenState authState

    objectName: "auth_password"
    label: authState.mode === "register" ? "Password (min 8 characters)" : "Password"
    password: true
    togglesOwnPassword: false
    passwordHidden: authState.passwordHidden
    onPasswordToggleRequested: authState.togglePasswordHidden()
    text: authState.password
    onTextChanged: authState.password = text
    errorText: authState.passwordError
}
