pragma Singleton
import QtQuick
import QtQuick.Controls
import Lunkerlog

// The way any screen opens a page over the application:
//   Pages.open("screens/TripDetailPage.qml", { day: trip.day })   (or a Component, or a URL)
//   Pages.back()                                                   closes the top page
// Pages open on the window's PageStack, which registers itself here.
QtObject {
    // A PageStack; typed by its base type, as the stack itself refers to this singleton.
    property StackView stack: null
    readonly property int depth: stack ? stack.pageCount : 0

    function open(page, properties) {
        if (!stack) {
            console.warn("Pages: no page stack to open", page, "on")
            return null
        }
        return stack.open(page, properties)
    }

    function back() {
        if (stack)
            stack.back()
    }

    function closeAll() {
        if (stack)
            stack.closeAll(false)
    }
}
