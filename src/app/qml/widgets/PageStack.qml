import QtQuick
import QtQuick.Controls
import Lunkerlog

// The stack of pages shown over the application (detail pages, settings, the gallery). It is
// empty and hidden until a page is opened; its base is an empty item, so what lies under the
// stack shows through while a page slides in and out. Escape and the platform's back key close
// the top page. The stack registers itself with `Pages` so any screen can open a page.
StackView {
    id: stack

    // How many pages are open (the empty base is not counted).
    readonly property int pageCount: Math.max(0, depth - 1)
    // Whether this stack is the one `Pages` opens pages on.
    property bool registersWithPages: true

    // Opens `page` (a Component, a URL, or a path under the module's qml folder such as
    // "screens/TripDetailPage.qml") with the given initial properties; gives the page's item.
    function open(page, properties) {
        const target = (typeof page === "string" && page.indexOf(":") < 0) ? Qt.resolvedUrl("../" + page) : page
        const item = push(target, properties || {})
        if (!item)
            console.warn("PageStack: could not open", page)
        return item
    }

    // Closes the top page.
    function back() {
        if (depth > 1)
            pop()
    }

    // Closes `page` and every page above it.
    function popPage(page) {
        const index = page ? page.StackView.index : -1
        if (index > 0)
            pop(get(index - 1))
    }

    function closeAll(immediate) {
        if (depth > 1)
            pop(get(0), immediate ? StackView.Immediate : StackView.PopTransition)
    }

    visible: depth > 1 || busy
    initialItem: Item {
        objectName: "page_stack_base"
    }

    Shortcut {
        sequences: [StandardKey.Cancel, StandardKey.Back]
        enabled: stack.depth > 1
        onActivated: stack.back()
    }

    Component.onCompleted: if (registersWithPages) Pages.stack = stack
    Component.onDestruction: if (Pages.stack === stack) Pages.stack = null
}
