import QtQuick
import QtQuick.Templates as T
import Lunkerlog

// The common body of the Material 3 buttons: a 40-high pill with an optional leading icon and
// an in-button progress indicator. While `loading` the button is disabled and the indicator
// takes the place of the label (or of the icon, with `progressReplacesIcon`).
T.Button {
    id: control

    property bool loading: false
    property string iconName: ""
    property bool progressReplacesIcon: false

    property color containerColor: "transparent"
    property color contentColor: Theme.colors.primary
    property color borderColor: "transparent"
    property int elevation: 0
    // The container colour while disabled; transparent buttons stay transparent.
    property color disabledContainerColor: containerColor.a > 0
                                           ? Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.12)
                                           : "transparent"
    readonly property color disabledContentColor: Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g,
                                                          Theme.colors.onSurface.b, 0.38)
    readonly property color _foreground: enabled ? contentColor : disabledContentColor
    readonly property bool _spinnerInIcon: loading && progressReplacesIcon && iconName !== ""
    readonly property bool _spinnerInLabel: loading && !_spinnerInIcon

    // Loading disables the button without losing the `enabled` binding a screen gave it.
    Binding {
        target: control
        property: "enabled"
        value: false
        when: control.loading
        restoreMode: Binding.RestoreBindingOrValue
    }

    implicitWidth: Math.ceil(Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                      implicitContentWidth + leftPadding + rightPadding))
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: iconName !== "" ? 16 : 24
    rightPadding: 24
    topPadding: 0
    bottomPadding: 0
    spacing: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: Typography.labelLarge

    contentItem: Item {
        id: buttonContent
        readonly property real iconPart: control.iconName !== "" ? 18 + control.spacing : 0
        implicitWidth: iconPart + label.implicitWidth
        implicitHeight: Math.max(label.implicitHeight, 20)

        Row {
            id: row
            anchors.centerIn: parent
            spacing: control.spacing
            opacity: control._spinnerInLabel ? 0 : 1

            Item {
                visible: control.iconName !== ""
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                Icon {
                    anchors.centerIn: parent
                    name: control.iconName
                    size: 18
                    color: control._foreground
                    visible: !control._spinnerInIcon
                }
                ProgressCircle {
                    anchors.centerIn: parent
                    size: 18
                    strokeWidth: 2
                    color: control.containerColor.a === 0 ? control.contentColor
                                                          : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
                    visible: control._spinnerInIcon
                }
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(0, control.availableWidth - buttonContent.iconPart))
                text: control.text
                font: control.font
                color: control._foreground
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }

        ProgressCircle {
            objectName: "button_progress"
            anchors.centerIn: parent
            size: 18
            strokeWidth: 2
            color: control.containerColor.a === 0 ? control.contentColor : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.6)
            visible: control._spinnerInLabel
        }
    }

    background: Item {
        implicitWidth: 64
        implicitHeight: 40

        Shadow {
            anchors.fill: parent
            radius: height / 2
            level: control.enabled ? control.elevation + (control.hovered && control.elevation > 0 ? 1 : 0) : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: control.enabled ? control.containerColor : control.disabledContainerColor
            border.width: control.borderColor.a > 0 ? 1 : 0
            border.color: control.enabled ? control.borderColor
                                          : Qt.rgba(Theme.colors.onSurface.r, Theme.colors.onSurface.g, Theme.colors.onSurface.b, 0.12)
            StateLayer {
                radius: parent.radius
                color: control.contentColor
                hovered: control.enabled && control.hovered
                pressed: control.down
                focused: control.visualFocus
            }
        }
    }
}
