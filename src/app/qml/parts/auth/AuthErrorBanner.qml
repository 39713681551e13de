import QtQuick
import QtQuick.Layouts
import Lunkerlog

// The sign-in screen's error line: the message centred in the error colour, shown while set.
Text {
    required property AuthScreenState authState

    objectName: "auth_error_banner"
    Layout.fillWidth: true
    Layout.topMargin: 16
    visible: authState.errorMessage !== ""
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    text: authState.errorMessage
    font: Typography.bodyMedium
    color: Theme.colors.error
}
