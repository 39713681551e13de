import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lunkerlog

// The sign-in screen: Google first, then e-mail sign-in, registration and password reset as
// further panels of one form. The state (panel, fields, busy flag, banner) lives in a fresh
// AuthScreenState for each showing; the account gate replaces the screen once signed in.
AppPage {
    id: screen
    objectName: "authScreen"

    AuthScreenState {
        id: st
        auth: Auth
    }

    titleBarVisible: false
    maxContentWidth: 400
    contentMargins: 32
    centerVertically: true
    contentSpacing: 16

    // A problem with the stored sign-in, such as tokens the keychain would not delete at sign-out.
    Banner {
        objectName: "auth_warning_banner"
        Layout.fillWidth: true
        visible: Auth.warning !== ""
        tone: "error"
        text: Auth.warning
        actionText: "Dismiss"
        actionObjectName: "auth_dismiss_warning"
        onActionTriggered: Auth.clearWarning()
    }
    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: "phishing"
        size: 72
        color: Theme.colors.primary
    }
    Text {
        Layout.alignment: Qt.AlignHCenter
        text: "Lunkerlog"
        font: Typography.brandTitle
        color: Theme.colors.onSurface
    }
    Text {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Sign in to sync and publish venues"
        font: Typography.bodyLarge
        color: Theme.colors.onSurfaceVariant
    }
    Item { implicitHeight: 8 }

    AuthGooglePanel {
        Layout.fillWidth: true
        visible: st.mode === "google"
        authState: st
    }
    AuthLoginPanel {
        Layout.fillWidth: true
        visible: st.mode === "login"
        authState: st
    }
    AuthRegisterPanel {
        Layout.fillWidth: true
        visible: st.mode === "register"
        authState: st
    }
    AuthResetPanel {
        Layout.fillWidth: true
        visible: st.mode === "forgotPassword"
        authState: st
    }
}
