// Opening sheets and dialogs from code. Each answers a Promise that settles when the popup
// closes; the popup is destroyed afterwards.

function _create(url, parentItem, properties) {
    const component = Qt.createComponent(url)
    if (component.status !== Component.Ready)
        throw new Error(component.errorString())
    const popup = component.createObject(parentItem, properties)
    if (!popup)
        throw new Error("Cannot create " + url)
    return popup
}

// Opens a modal bottom sheet, at most 640 wide, over the window of `parentItem`, with an instance
// of `contentComponent` inside (it gets the sheet in its `sheet` property when it declares one;
// its root should set Layout.fillWidth).
// Resolves with the sheet's result (see BottomSheet.closeWith) when the sheet has closed.
function showConstrainedBottomSheet(parentItem, contentComponent, isScrollControlled, contentProperties) {
    return new Promise(function (resolve, reject) {
        try {
            const sheet = _create("qrc:/qt/qml/Lunkerlog/qml/widgets/BottomSheet.qml", parentItem,
                                  { scrollControlled: !!isScrollControlled })
            const content = contentComponent.createObject(sheet.contentColumn, contentProperties || {})
            if (!content)
                throw new Error(contentComponent.errorString())
            if ("sheet" in content)
                content.sheet = sheet
            sheet.closed.connect(function () {
                const result = sheet.result
                sheet.destroy()
                resolve(result)
            })
            sheet.open()
        } catch (error) {
            reject(error)
        }
    })
}

// Opens an AppDialog with `options` { title, text, actions, dismissible }; resolves with the text
// of the chosen action, or "" when it was dismissed.
function showDialog(parentItem, options) {
    return new Promise(function (resolve, reject) {
        try {
            const dialog = _create("qrc:/qt/qml/Lunkerlog/qml/widgets/AppDialog.qml", parentItem, options || {})
            dialog.closed.connect(function () {
                const result = dialog.result
                dialog.destroy()
                resolve(result)
            })
            dialog.open()
        } catch (error) {
            reject(error)
        }
    })
}
