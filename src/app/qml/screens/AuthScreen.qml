import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The sign-in screen: Google first, then e-mail sign-in, registration and password reset as
// further panels of one form. The state (panel, fields, busy flag, banner) lives in a fresh
// AuthScreenState for each showing; the account gate replaces the screen once signed in.
Item {
    id: screen
    objectName: "authScreen"

    AuthScreenState {
        id: st
        auth: Auth
    }

    // Return in any field submits the panel shown, as its main button would.
    function submit() {
        if (st.loading)
            return
        if (st.mode === "login")
            st.login()
        else if (st.mode === "register")
            st.registerAccount()
        else if (st.mode === "forgotPassword" && st.resetConfirmation === "")
            st.sendResetLink()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.surface
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.round(Math.max(32, (flick.width - width) / 2))
            y: Math.round(Math.max(32, (flick.height - implicitHeight) / 2))
            width: Math.min(400, flick.width - 64)
            spacing: 16

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "phishing"
                size: 72
                color: Theme.colors.primary
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Lunkerlog"
                font.pixelSize: 32
                font.weight: Font.Medium
                color: Theme.colors.onSurface
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Sign in to sync and publish venues"
                font.pixelSize: 16
                color: Theme.colors.onSurfaceVariant
            }
            Item { implicitHeight: 8 }

            // Panel google
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                visible: st.mode === "google"
                OutlinedButton {
                    objectName: "google_sign_in"
                    Layout.fillWidth: true
                    text: "Sign in with Google"
                    iconName: "login"
                    loading: st.loading
                    onClicked: st.google()
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Divider { Layout.fillWidth: true }
                    Text { text: "or"; color: Theme.colors.onSurfaceVariant; font.pixelSize: 14 }
                    Divider { Layout.fillWidth: true }
                }
                TonalButton {
                    objectName: "auth_email_mode"
                    Layout.fillWidth: true
                    text: "Sign in with email"
                    onClicked: st.mode = "login"
                }
                TextButton {
                    objectName: "auth_register_mode"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Create an account"
                    onClicked: st.mode = "register"
                }
            }

            // Heading of the reset panel, above the shared e-mail field.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: st.mode === "forgotPassword"
                Text {
                    Layout.fillWidth: true
                    text: "Reset your password"
                    font.pixelSize: 22
                    color: Theme.colors.onSurface
                }
                Text {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "Enter your email address and we'll send you a link to reset your password."
                    font.pixelSize: 14
                    color: Theme.colors.onSurfaceVariant
                }
            }

            // Fields shared by the e-mail panels; their text survives panel changes.
            AppTextField {
                objectName: "auth_display_name"
                Layout.fillWidth: true
                visible: st.mode === "register"
                label: "Display name"
                text: st.displayName
                onTextChanged: st.displayName = text
                errorText: st.displayNameError
                onAccepted: screen.submit()
            }
            AppTextField {
                objectName: "auth_email"
                Layout.fillWidth: true
                visible: st.mode === "login" || st.mode === "register"
                         || (st.mode === "forgotPassword" && st.resetConfirmation === "")
                label: "Email"
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText
                text: st.email
                onTextChanged: st.email = text
                errorText: st.emailError
                onAccepted: screen.submit()
            }
            AppTextField {
                objectName: "auth_password"
                Layout.fillWidth: true
                visible: st.mode === "login" || st.mode === "register"
                label: st.mode === "register" ? "Password (min 8 characters)" : "Password"
                password: true
                togglesOwnPassword: false
                passwordHidden: st.passwordHidden
                onPasswordToggleRequested: st.togglePasswordHidden()
                text: st.password
                onTextChanged: st.password = text
                errorText: st.passwordError
                onAccepted: screen.submit()
            }
            AppTextField {
                objectName: "auth_confirm_password"
                Layout.fillWidth: true
                visible: st.mode === "register"
                label: "Confirm password"
                password: true
                togglesOwnPassword: false
                passwordHidden: st.passwordHidden
                onPasswordToggleRequested: st.togglePasswordHidden()
                text: st.confirmPassword
                onTextChanged: st.confirmPassword = text
                errorText: st.confirmPasswordError
                onAccepted: screen.submit()
            }

            // Panel login
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: st.mode === "login"
                TextButton {
                    objectName: "auth_forgot_password"
                    Layout.alignment: Qt.AlignRight
                    text: "Forgot password?"
                    onClicked: st.forgotPassword()
                }
                FilledButton {
                    objectName: "auth_sign_in"
                    Layout.fillWidth: true
                    text: "Sign in"
                    loading: st.loading
                    onClicked: st.login()
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Text { text: "Don't have an account?"; color: Theme.colors.onSurfaceVariant; font.pixelSize: 14 }
                    TextButton {
                        objectName: "auth_to_register"
                        text: "Register"
                        onClicked: st.mode = "register"
                    }
                }
                TextButton {
                    objectName: "auth_back_to_google"
                    Layout.alignment: Qt.AlignHCenter
                    text: "← Back to Google Sign-In"
                    onClicked: st.mode = "google"
                }
            }

            // Panel register
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: st.mode === "register"
                FilledButton {
                    objectName: "auth_create_account"
                    Layout.fillWidth: true
                    text: "Create account"
                    loading: st.loading
                    onClicked: st.registerAccount()
                }
                RowLayout {
                    Layout.alignment: Qt.AlignHCenter
                    Text { text: "Already have an account?"; color: Theme.colors.onSurfaceVariant; font.pixelSize: 14 }
                    TextButton {
                        objectName: "auth_to_login"
                        text: "Sign in"
                        onClicked: st.mode = "login"
                    }
                }
            }

            // Panel forgotPassword
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                visible: st.mode === "forgotPassword"
                FilledButton {
                    objectName: "auth_send_reset"
                    Layout.fillWidth: true
                    visible: st.resetConfirmation === ""
                    text: "Send reset link"
                    loading: st.loading
                    onClicked: st.sendResetLink()
                }
                // This panel's banner stands under its button, above the way back.
                Text {
                    objectName: "auth_error_banner"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    visible: st.errorMessage !== "" && st.resetConfirmation === ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: st.errorMessage
                    color: Theme.colors.error
                    font.pixelSize: 14
                }
                Rectangle {
                    objectName: "auth_reset_confirmation"
                    Layout.fillWidth: true
                    visible: st.resetConfirmation !== ""
                    radius: 12
                    color: Theme.colors.primaryContainer
                    implicitHeight: confirmation.implicitHeight + 32
                    Text {
                        id: confirmation
                        anchors.fill: parent
                        anchors.margins: 16
                        wrapMode: Text.Wrap
                        text: st.resetConfirmation
                        color: Theme.colors.onPrimaryContainer
                        font.pixelSize: 14
                    }
                }
                TextButton {
                    objectName: "auth_back_to_login"
                    Layout.alignment: Qt.AlignHCenter
                    text: "← Back to sign in"
                    onClicked: st.mode = "login"
                }
            }

            // Error banner
            Text {
                objectName: "auth_error_banner"
                Layout.fillWidth: true
                Layout.topMargin: 16
                visible: st.errorMessage !== "" && st.mode !== "forgotPassword"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: st.errorMessage
                color: Theme.colors.error
                font.pixelSize: 14
            }
        }
    }
}
