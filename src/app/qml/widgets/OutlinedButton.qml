import QtQuick
import Lunkerlog

// The medium-emphasis button: a one-pixel outline, primary label.
ButtonBase {
    containerColor: "transparent"
    contentColor: Theme.colors.primary
    borderColor: Theme.colors.outline
}
