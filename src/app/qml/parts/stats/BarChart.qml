import QtQuick
import QtQuick.Layouts
import Lunkerlog

// One chart of the "Patterns" section, drawn with plain items from a chart map of
// SpeciesStatsState.charts: a title, a subtitle, the bars (upright with axis labels, or lying
// with their names for `horizontal` charts) and a readout line that shows the bar under the
// mouse, the tapped bar or the bar with keyboard focus (Left/Right or Up/Down move between bars);
// otherwise the chart's summary. A chart without catches shows what is missing instead. The bars
// are counted, not listed, so a new chart map of the same shape updates them in place.
AppCard {
    id: chartCard
    property var chart: ({})
    readonly property var bars: chart.bars || []
    readonly property bool hasData: (chart.total || 0) > 0
    // The bar whose detail the readout shows; -1: none.
    property int picked: -1
    property int hoverIndex: -1
    readonly property int shown: hoverIndex >= 0 ? hoverIndex : picked

    objectName: "stats_chart_" + (chart.key || "")
    variant: "outlined"

    // The keyboard moved to a bar: it is shown, whatever the mouse rests on.
    function pickByKey(index) {
        picked = index
        hoverIndex = -1
    }

    function focusBar(index) {
        const item = barRepeater.itemAt(Math.max(0, Math.min(bars.length - 1, index)))
        if (item)
            item.forceActiveFocus()
    }

    Text {
        Layout.fillWidth: true
        text: chartCard.chart.title || ""
        font: Typography.titleMedium
        color: Theme.colors.onSurface
        elide: Text.ElideRight
    }
    Text {
        Layout.fillWidth: true
        Layout.topMargin: -6
        text: chartCard.chart.subtitle || ""
        font: Typography.bodySmall
        color: Theme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    // No data: what is missing.
    Rectangle {
        objectName: chartCard.objectName + "_empty"
        visible: !chartCard.hasData
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        radius: 8
        color: Theme.colors.surfaceContainerLow
        Text {
            anchors.fill: parent
            anchors.margins: 12
            text: chartCard.chart.emptyText || ""
            font: Typography.bodyMedium
            color: Theme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
        }
    }

    // Upright bars: a value axis at the left, the bars, and axis labels under them.
    Item {
        id: upright
        visible: chartCard.hasData && !chartCard.chart.horizontal
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.preferredHeight: plotHeight + axisHeight
        readonly property real plotHeight: 140
        readonly property bool hasNotes: anchorIndex > 0 || (chartCard.bars.length > 0 && !!chartCard.bars[0].axisNote)
        readonly property real axisHeight: hasNotes ? 34 : 20
        readonly property real axisWidth: Math.max(maxLabel.implicitWidth, 8) + 6
        readonly property real plotWidth: Math.max(0, width - axisWidth)
        readonly property real slot: chartCard.bars.length > 0 ? plotWidth / chartCard.bars.length : 0
        // Label every step-th bar, counted from the first bar with a note (the first January),
        // so that the labels line up with the calendar.
        readonly property int step: {
            const steps = [1, 2, 3, 4, 6, 12]
            for (const s of steps) {
                if (s * slot >= 30)
                    return s
            }
            return 12
        }
        readonly property int anchorIndex: {
            for (let i = 1; i < chartCard.bars.length; ++i) {
                if (chartCard.bars[i].axisNote)
                    return i
            }
            return 0
        }

        Text {
            id: maxLabel
            x: 0
            y: -height / 2
            text: String(chartCard.chart.maxCount || 0)
            font: Typography.labelSmall
            color: Theme.colors.onSurfaceVariant
        }
        Text {
            x: 0
            y: upright.plotHeight - height / 2
            text: "0"
            font: Typography.labelSmall
            color: Theme.colors.onSurfaceVariant
        }
        Repeater {
            model: 3
            delegate: Rectangle {
                required property int index
                x: upright.axisWidth
                y: Math.round(index * upright.plotHeight / 2)
                width: upright.plotWidth
                height: 1
                color: Theme.colors.outlineVariant
                opacity: index === 2 ? 1 : 0.5
            }
        }

        Repeater {
            id: barRepeater
            model: upright.visible ? chartCard.bars.length : 0
            delegate: Item {
                id: barSlot
                required property int index
                readonly property var modelData: chartCard.bars[index] || ({})
                readonly property bool active: chartCard.shown === index
                objectName: chartCard.objectName + "_bar_" + index
                x: upright.axisWidth + index * upright.slot
                width: upright.slot
                height: upright.plotHeight + upright.axisHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.detail
                onActiveFocusChanged: if (activeFocus) chartCard.pickByKey(index)
                Keys.onLeftPressed: chartCard.focusBar(index - 1)
                Keys.onRightPressed: chartCard.focusBar(index + 1)

                Rectangle {
                    objectName: "bar"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: upright.plotHeight - height
                    width: Math.max(2, Math.min(40, upright.slot * 0.7))
                    height: Math.max(barSlot.modelData.count > 0 ? 2 : 0,
                                     barSlot.modelData.fraction * upright.plotHeight)
                    radius: Math.min(4, width / 2)
                    color: barSlot.active ? Theme.colors.tertiary : Theme.colors.primary
                }
                // The value over the bar while it is shown in the readout.
                Text {
                    visible: barSlot.active
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.max(0, upright.plotHeight - barSlot.modelData.fraction * upright.plotHeight - height - 2)
                    text: barSlot.modelData.valueText
                    font: Typography.labelSmall
                    color: Theme.colors.onSurface
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.bottomMargin: upright.axisHeight
                    color: "transparent"
                    border.width: barSlot.activeFocus ? 2 : 0
                    border.color: Theme.colors.primary
                    radius: 4
                }
                Column {
                    readonly property bool labelled:
                        ((barSlot.index - upright.anchorIndex) % upright.step + upright.step) % upright.step === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: upright.plotHeight + 4
                    visible: labelled
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, upright.slot * upright.step - 2)
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: barSlot.modelData.axisLabel
                        font: Typography.labelSmall
                        color: Theme.colors.onSurfaceVariant
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: barSlot.modelData.axisNote
                        visible: text !== ""
                        font: Typography.labelSmall
                        color: Theme.colors.outline
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onContainsMouseChanged: chartCard.hoverIndex = containsMouse ? barSlot.index
                                                : (chartCard.hoverIndex === barSlot.index ? -1 : chartCard.hoverIndex)
                    onClicked: chartCard.picked = chartCard.picked === barSlot.index ? -1 : barSlot.index
                }
            }
        }
    }

    // Lying bars: name, bar and value in one row per bar.
    ColumnLayout {
        visible: chartCard.hasData && !!chartCard.chart.horizontal
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            id: rowRepeater
            model: parent.visible ? chartCard.bars.length : 0
            delegate: Item {
                id: barRow
                required property int index
                readonly property var modelData: chartCard.bars[index] || ({})
                readonly property bool active: chartCard.shown === index
                objectName: chartCard.objectName + "_bar_" + index
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                activeFocusOnTab: true
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.detail
                onActiveFocusChanged: if (activeFocus) chartCard.pickByKey(index)
                Keys.onUpPressed: { const r = rowRepeater.itemAt(index - 1); if (r) r.forceActiveFocus() }
                Keys.onDownPressed: { const r = rowRepeater.itemAt(index + 1); if (r) r.forceActiveFocus() }

                readonly property real labelWidth: Math.min(160, width * 0.35)
                readonly property real valueWidth: 44
                Text {
                    width: barRow.labelWidth - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: barRow.modelData.label
                    font: Typography.bodySmall
                    color: Theme.colors.onSurface
                    elide: Text.ElideRight
                }
                Rectangle {
                    x: barRow.labelWidth
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(barRow.modelData.count > 0 ? 2 : 0,
                                    barRow.modelData.fraction * (barRow.width - barRow.labelWidth - barRow.valueWidth))
                    height: 16
                    radius: 4
                    color: barRow.active ? Theme.colors.tertiary : Theme.colors.primary
                }
                Text {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: barRow.valueWidth
                    horizontalAlignment: Text.AlignRight
                    text: barRow.modelData.valueText
                    font: Typography.labelMedium
                    color: Theme.colors.onSurfaceVariant
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.width: barRow.activeFocus ? 2 : 0
                    border.color: Theme.colors.primary
                    radius: 4
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onContainsMouseChanged: chartCard.hoverIndex = containsMouse ? barRow.index
                                                : (chartCard.hoverIndex === barRow.index ? -1 : chartCard.hoverIndex)
                    onClicked: chartCard.picked = chartCard.picked === barRow.index ? -1 : barRow.index
                }
            }
        }
    }

    Text {
        objectName: chartCard.objectName + "_readout"
        visible: chartCard.hasData
        Layout.fillWidth: true
        text: chartCard.shown >= 0 && chartCard.shown < chartCard.bars.length
              ? chartCard.bars[chartCard.shown].detail : (chartCard.chart.summary || "")
        font: Typography.bodySmall
        color: chartCard.shown >= 0 ? Theme.colors.onSurface : Theme.colors.onSurfaceVariant
        elide: Text.ElideRight
    }
}
