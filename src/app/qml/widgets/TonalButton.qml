import QtQuick
import Lunkerlog

// The filled tonal button: secondary container, for actions between filled and outlined.
ButtonBase {
    containerColor: Theme.colors.secondaryContainer
    contentColor: Theme.colors.onSecondaryContainer
}
