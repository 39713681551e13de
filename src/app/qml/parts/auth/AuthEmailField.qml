import QtQuick
import Lunkerlog

// The sign-in form's e-mail field; its text lives in the screen state, so it survives panel
// changes.
AppTextField {
    id: field
    required property AuthScreenState authState

    objectName: "auth_email"
    label: "Email"
    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
    text: authState.email
    onTextChanged: authState.email = text
    errorText: authState.emailError
}
