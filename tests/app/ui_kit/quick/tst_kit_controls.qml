import QtQuick
import QtTest
import QtQuick.Templates as T
import Dorvo.UiKit

// The kit's controls bring their own size, padding and look: nothing comes from a Controls style.
Item {
    id: host
    width: 600
    height: 400

    ActionIconButton { id: iconButton; x: 200; y: 150; iconSize: 20; tooltip: "Copy" }
    ActionIconButton { id: plainButton; x: 300; y: 150 }
    AsyncButton { id: asyncButton; x: 20; y: 20; text: "Save" }
    Item {
        id: anchorItem
        x: 100; y: 300; width: 80; height: 20
        KitToolTip { id: tip; text: "A tip"; delay: 0 }
    }
    Flickable {
        id: flick
        x: 400; y: 0; width: 150; height: 100
        contentHeight: 1000
        T.ScrollBar.vertical: KitScrollBar { id: scrollBar }
    }
    KitProgressBar { id: bar; x: 20; y: 360; width: 200; from: 0; to: 1; value: 0.25 }
    KitPopup {
        id: popup
        Rectangle { implicitWidth: 100; implicitHeight: 40 }
    }

    TestCase {
        name: "KitControls"
        when: windowShown

        function cleanup() {
            mouseMove(host, 1, 1)
            tip.visible = false
            bar.indeterminate = false
            popup.close()
        }

        function test_buttonsAreAsLargeAsTheirContentAndPadding() {
            compare(iconButton.padding, 6)
            compare(iconButton.implicitWidth, iconButton.contentItem.implicitWidth + 12)
            compare(iconButton.implicitHeight, iconButton.contentItem.implicitHeight + 12)
            verify(iconButton.implicitWidth > 12)
            compare(asyncButton.implicitWidth, asyncButton.contentItem.implicitWidth
                    + asyncButton.leftPadding + asyncButton.rightPadding)
            // The background's 30 px is the least height.
            verify(asyncButton.implicitHeight >= 30)
            verify(asyncButton.implicitWidth > asyncButton.leftPadding + asyncButton.rightPadding)
        }

        function test_anIconButtonsTooltipIsBuiltOnlyWhileHovered() {
            const loader = findChild(iconButton, "tooltipLoader")
            const plainLoader = findChild(plainButton, "tooltipLoader")
            verify(!loader.active)
            mouseMove(plainButton, plainButton.width / 2, plainButton.height / 2)
            tryCompare(plainButton, "hovered", true)
            verify(!plainLoader.active, "no text, no tooltip")
            mouseMove(iconButton, iconButton.width / 2, iconButton.height / 2)
            tryCompare(iconButton, "hovered", true)
            verify(loader.active)
            const shown = loader.item
            compare(shown.text, "Copy")
            compare(shown.delay, 400)
            verify(!shown.visible, "still waiting for its delay")
            tryCompare(shown, "visible", true, 2000)
            // Centred above the button.
            const box = shown.contentItem.parent
            const topLeft = box.mapToItem(iconButton, 0, 0)
            verify(topLeft.y + box.height <= 0)
            fuzzyCompare(topLeft.x + box.width / 2, iconButton.width / 2, 1)
            mouseMove(host, 1, 1)
            tryCompare(loader, "active", false)
        }

        function test_aToolTipSitsCentredAboveItsParentInsideTheWindow() {
            tip.visible = true
            tryCompare(tip, "opened", true)
            compare(tip.implicitWidth, tip.contentItem.implicitWidth + 12)
            compare(tip.implicitHeight, tip.contentItem.implicitHeight + 12)
            compare(tip.y, -tip.implicitHeight - 3)
            compare(tip.x, (anchorItem.width - tip.implicitWidth) / 2)
            compare(tip.margins, 6)
        }

        function test_theScrollHandleShowsWhileScrollingAndFadesOut() {
            const handle = scrollBar.contentItem
            compare(scrollBar.implicitWidth, 10)
            compare(handle.opacity, 0)
            flick.contentY = 0
            flick.flick(0, -2000)
            tryCompare(handle, "opacity", 0.75)
            verify(handle.height >= handle.width)
            flick.cancelFlick()
            tryCompare(handle, "opacity", 0, 2000)
        }

        function test_progressFillsItsShareAndRunsWithoutOne() {
            compare(bar.implicitWidth, 200)
            compare(bar.implicitHeight, 6)
            const fill = findChild(bar, "progressFill")
            compare(fill.width, 50)
            verify(fill.visible)
            bar.indeterminate = true
            verify(!fill.visible)
            const strip = findChild(bar, "progressStrip")
            tryVerify(() => strip.time > 0)
            let blocks = 0
            for (let i = 0; i < strip.children.length; ++i)
                if (strip.children[i] !== fill && strip.children[i].width === 16 && strip.children[i].visible)
                    ++blocks
            compare(blocks, 4)
            // Resting in the middle of the strip between 1.6 and 2.4 s.
            compare(strip.blockX(0, 2000, 200), 100 + 38 - 16)
            compare(strip.blockX(3, 2000, 200), 100 + 38 - 64 - 12)
            verify(strip.blockX(0, 0, 200) < 0)
            compare(strip.blockX(0, 3999, 200), 200 - strip.blockX(3, 0, 200) - 16)
        }

        function test_aPopupIsAsLargeAsItsContentAndPadding() {
            popup.open()
            tryCompare(popup, "opened", true)
            compare(popup.padding, 12)
            compare(popup.width, 124)
            compare(popup.height, 64)
        }
    }
}
