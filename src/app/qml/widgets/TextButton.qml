import QtQuick
import Lunkerlog

// The low-emphasis button: a primary label without container.
ButtonBase {
    containerColor: "transparent"
    contentColor: Theme.colors.primary
    leftPadding: 12
    rightPadding: iconName !== "" ? 16 : 12
}
