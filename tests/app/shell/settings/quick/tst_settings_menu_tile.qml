import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Settings

Item {
    id: host
    width: 300
    height: 200

    Component {
        id: tileComponent
        SettingsMenuTile { width: 200; icon: 0xEAE5; title: "A rather long title of a menu entry" }
    }

    TestCase {
        name: "SettingsMenuTile"
        when: windowShown

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_destructiveEntryTurnsIconAndTitleDanger_data() {
            return [
                { tag: "plain", destructive: false, color: Theme.colors.textPrimary },
                { tag: "destructive", destructive: true, color: Theme.colors.danger },
            ]
        }
        function test_destructiveEntryTurnsIconAndTitleDanger(data) {
            const tile = createTemporaryObject(tileComponent, host, { destructive: data.destructive, trailingIcon: 0xEA61 })
            const title = findByName(tile, "menuTileTitle")
            verify(Qt.colorEqual(title.color, data.color))
            compare(title.lineCount, 1)
            verify(title.truncated)
            compare(tile.implicitHeight, 42)
        }

        function test_tapRunsTheAction() {
            let taps = 0
            const tile = createTemporaryObject(tileComponent, host, { tap: () => { taps += 1 } })
            mouseClick(tile, 100, 20)
            compare(taps, 1)
        }
    }
}
