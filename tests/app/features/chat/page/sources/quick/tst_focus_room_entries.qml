import QtQuick
import QtTest
import Dorvo.FocusRooms.Views
import Dorvo.Test.Sources

Item {
    id: host
    width: 600
    height: 400

    SourcesBench { id: bench }

    Component {
        id: recentComponent
        RecentFocusRoomsList { width: 220; texts: bench.texts; selectedId: "beta" }
    }
    Component {
        id: entryComponent
        ManageFocusRoomsEntry { texts: bench.texts }
    }
    Component {
        id: toolsEntryComponent
        ManageToolsButton { width: 240; texts: bench.texts }
    }

    TestCase {
        name: "FocusRoomEntries"
        when: windowShown

        function findByName(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = findByName(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_theRoomsUsedLastAreListedNewestFirstAndOpenTheirChat() {
            bench.answerRooms(["Alpha@2024-03-01T10:00:00.000Z", "Beta@2024-03-02T10:00:00.000Z",
                               "Gamma@2024-03-03T10:00:00.000Z", "Never"])
            bench.restart()
            const list = createTemporaryObject(recentComponent, host)
            tryVerify(() => list.rooms.length === 2)
            compare(list.rooms.map(room => room.id), ["gamma", "beta"])
            const beta = findByName(list, "recentRoom_beta")
            tryVerify(() => beta !== null && beta.selected)
            verify(!findByName(list, "recentRoom_gamma").selected)
            const gamma = findByName(list, "recentRoom_gamma")
            waitForItemPolished(list)
            tryVerify(() => gamma.opacity === 1)
            mouseClick(gamma)
            compare(bench.location, "/chat/fr/gamma")
        }

        function test_aFailedRoomListOffersARetryThatLoadsTheRooms() {
            bench.failRooms()
            bench.restart()
            const list = createTemporaryObject(recentComponent, host)
            const error = findByName(list, "recentRoomsError")
            tryVerify(() => error.visible && error.item !== null)
            compare(list.rooms.length, 0)

            bench.answerRooms(["Alpha@2024-03-01T10:00:00.000Z", "Beta"])
            const retry = findByName(error.item, "retryButton")
            // The list grows to its content (it clips what lies outside while it grows).
            tryVerify(() => list.height >= error.item.implicitHeight)
            mouseClick(retry)
            tryVerify(() => list.rooms.length === 2, 3000)
            compare(list.rooms.map(room => room.id), ["alpha", "beta"])
            tryVerify(() => !error.visible)
        }

        function test_theEntrySaysManageRoomsWhereTheLongLabelDoesNotFit() {
            bench.restart()
            const wide = createTemporaryObject(entryComponent, host, { width: 300 })
            tryCompare(wide, "label", "Manage focus rooms")
            const narrow = createTemporaryObject(entryComponent, host, { width: 120 })
            tryCompare(narrow, "label", "Manage rooms")
            narrow.width = 300
            tryCompare(narrow, "label", "Manage focus rooms")
            mouseClick(wide)
            compare(bench.location, "/focus-rooms")
        }

        function test_theToolsEntrySpansItsHostAndLeavesTheWayToItsHost() {
            bench.restart()
            // Away from where earlier tests left the pointer.
            mouseMove(host, host.width - 1, host.height - 1)
            const plain = createTemporaryObject(toolsEntryComponent, host, { y: 200 })
            const current = createTemporaryObject(toolsEntryComponent, host, { y: 250, selected: true })
            compare(plain.label, "Manage tools")
            compare(plain.width, 240)
            verify(Qt.colorEqual(plain.color, "transparent"))
            verify(!Qt.colorEqual(current.color, "transparent"))
            verify(!Qt.colorEqual(current.color, plain.color))
            let taps = 0
            plain.tapped.connect(() => taps += 1)
            const before = bench.location
            mouseClick(plain)
            compare(taps, 1)
            compare(bench.location, before)
        }
    }
}
