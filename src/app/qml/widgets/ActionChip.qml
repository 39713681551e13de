import QtQuick
import Lunkerlog

// A Material 3 assist chip: an outlined action with an optional leading icon in the primary
// colour.
ChipBase {
    selectedLook: false
}
