import QtQuick
import QtTest
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources
import Dorvo.Test.Sources

Item {
    id: host
    width: 600
    height: 800

    SourcesBench { id: bench }

    Component {
        id: menuComponent
        Item {
            property alias menu: sourceMenu
            property alias settings: settingsHandle
            property int closed: 0
            width: 440
            height: 700
            ChatSettingsHandle { id: settingsHandle }
            SourceSelectionMenu {
                id: sourceMenu
                width: parent.width
                texts: bench.texts
                onCloseRequested: parent.closed += 1
            }
        }
    }

    TestCase {
        name: "SourceModeRows"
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

        function makeMenu() {
            const view = createTemporaryObject(menuComponent, host)
            verify(view)
            tryVerify(() => view.settings.notifier !== null && bench.settingsSettled())
            return view
        }

        function checkShown(view, rowName) {
            return findByName(findByName(view.menu, rowName), "modeCheck").visible
        }

        function tap(item) {
            verify(item, "nothing to tap")
            for (let up = item; up; up = up.parent)
                waitForItemPolished(up)
            mouseClick(item)
        }

        // Starting settings: mode "" with ids is a document selection.
        function test_aRowTapSetsItsModeClearsTheSelectionAndCloses_data() {
            return [
                { tag: "all → AI knowledge", mode: "KNOWLEDGEBASE_ACCESSIBLE_TO_USER", ids: [],
                  tapped: "sourceModeAiOnly", expected: "AI_ONLY" },
                { tag: "document → AI knowledge", mode: "", ids: ["doc1"],
                  tapped: "sourceModeAiOnly", expected: "AI_ONLY" },
                { tag: "document → all sources", mode: "", ids: ["doc1"],
                  tapped: "sourceModeAll", expected: "KNOWLEDGEBASE_ACCESSIBLE_TO_USER" },
                { tag: "AI knowledge → all sources", mode: "AI_ONLY", ids: [],
                  tapped: "sourceModeAll", expected: "KNOWLEDGEBASE_ACCESSIBLE_TO_USER" },
                { tag: "the active mode again", mode: "AI_ONLY", ids: [],
                  tapped: "sourceModeAiOnly", expected: "AI_ONLY", unchanged: true },
            ]
        }

        function test_aRowTapSetsItsModeClearsTheSelectionAndCloses(data) {
            bench.answerDocument("Document 1", "PROCESSING")
            bench.restart()
            const view = makeMenu()
            const settings = view.settings.notifier
            settings.updateSourcesFromView(data.mode, data.ids.length > 0 ? data.ids : undefined)
            compare(settings.selectedResourceIds, data.ids)
            compare(view.menu.selectedId, data.ids.length > 0 ? data.ids[0] : "")
            // The check mark sits on the row of the current mode only (none for a document).
            compare(checkShown(view, "sourceModeAll"), settings.chatMode === "KNOWLEDGEBASE_ACCESSIBLE_TO_USER")
            compare(checkShown(view, "sourceModeAiOnly"), settings.chatMode === "AI_ONLY")

            let changes = 0
            settings.stateChanged.connect(() => changes += 1)
            tap(findByName(view.menu, data.tapped))

            compare(view.closed, 1)
            compare(settings.chatMode, data.expected)
            compare(settings.selectedResourceIds, [])
            compare(view.menu.selectedId, "")
            // Choosing what is already set leaves the settings as they are.
            compare(changes > 0, !data.unchanged)
            compare(checkShown(view, "sourceModeAll"), data.expected === "KNOWLEDGEBASE_ACCESSIBLE_TO_USER")
            compare(checkShown(view, "sourceModeAiOnly"), data.expected === "AI_ONLY")
        }

        function test_aPickReplacesTheSelectionWithThatOneSource() {
            bench.answerChildren(0, 3, false)
            bench.restart()
            const view = makeMenu()
            const settings = view.settings.notifier
            settings.updateSourcesFromView("", ["doc2", "doc0"])
            tryVerify(() => findByName(view.menu, "expand_t1") !== null)
            tap(findByName(view.menu, "expand_t1"))
            tryVerify(() => findByName(view.menu, "treeRow_doc1") !== null)
            tap(findByName(view.menu, "treeRow_doc1"))
            compare(view.closed, 1)
            compare(settings.chatMode, "SELECTION")
            compare(settings.selectedResourceIds, ["doc1"])
            verify(!checkShown(view, "sourceModeAll"))
            verify(!checkShown(view, "sourceModeAiOnly"))
        }

        // The all-sources row leads with the signed-in user's initial.
        function test_theAllSourcesRowShowsTheUsersInitial_data() {
            return [
                { tag: "named user", user: ["ada", "Lovelace"], initial: "A" },
                { tag: "last name only", user: ["", "lovelace"], initial: "L" },
                { tag: "user without a name", user: ["", " "], initial: "?" },
                { tag: "no user details", user: null, initial: "U" },
            ]
        }

        function test_theAllSourcesRowShowsTheUsersInitial(data) {
            if (data.user)
                bench.restartSignedInAs(data.user[0], data.user[1])
            else
                bench.restart()
            const view = makeMenu()
            const row = findByName(view.menu, "sourceModeAll")
            compare(row.label, "All sources I can access")
            tryVerify(() => findByName(row, "userAvatar") !== null)
            const avatar = findByName(row, "userAvatar")
            tryCompare(avatar.children[0], "text", data.initial)
        }

        function test_aLongLabelTakesTwoLinesAndIsCut() {
            bench.restart()
            const view = makeMenu()
            const row = findByName(view.menu, "sourceModeAiOnly")
            const label = findByName(row, "modeLabel")
            view.width = 160
            row.label = "Knowledge of the assistant itself, without any of the company's documents at all"
            waitForItemPolished(row)
            tryCompare(label, "lineCount", 2)
            tryVerify(() => label.truncated)
            // The check mark keeps its place at the end of the row.
            const check = findByName(row, "modeCheck")
            verify(check.mapToItem(row, check.width, 0).x <= row.width - 16 + 0.5)
        }
    }
}
