import QtQuick
import Lunkerlog

// The high-emphasis button: primary container, on-primary label.
ButtonBase {
    containerColor: Theme.colors.primary
    contentColor: Theme.colors.onPrimary
}
