import QtQuick
import QtQuick.Layouts
import Lunkerlog

// About: the product, its version and tagline, and the version, build, channel and platform.
AppPage {
    id: page
    objectName: "aboutScreen"
    title: "About"
    maxContentWidth: 560
    centerVertically: true

    Icon {
        objectName: "about_icon"
        Layout.alignment: Qt.AlignHCenter
        name: "phishing"
        size: 72
        color: Theme.colors.primary
    }
    Text {
        objectName: "about_name"
        Layout.alignment: Qt.AlignHCenter
        text: "Lunkerlog"
        font: Typography.headlineSmall
        color: Theme.colors.onSurface
        Component.onCompleted: font.bold = true
    }
    Text {
        objectName: "about_version"
        Layout.alignment: Qt.AlignHCenter
        text: "v1.0.0+1"
        font: Typography.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    Text {
        objectName: "about_tagline"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "A personal fishing log with photo GPS extraction, weather tracking, and venue management."
        font: Typography.bodyLarge
        color: Theme.colors.onSurface
        wrapMode: Text.Wrap
    }
    Divider { Layout.fillWidth: true }
    Repeater {
        model: [
            { label: "Version", value: "1.0.0" },
            { label: "Build", value: "1" },
            { label: "Channel", value: "Stable" },
            { label: "Platform", value: Qt.platform.os }
        ]
        RowLayout {
            required property var modelData
            objectName: "about_row_" + modelData.label
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.preferredWidth: 100
                text: parent.modelData.label
                font: Typography.bodyMedium
                color: Theme.colors.onSurfaceVariant
            }
            Text {
                objectName: "about_value"
                Layout.fillWidth: true
                text: parent.modelData.value
                font: Typography.bodyMedium
                color: Theme.colors.onSurface
                wrapMode: Text.Wrap
            }
        }
    }
}
