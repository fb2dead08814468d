import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Settings
import Dorvo.Test.Settings

Item {
    id: host
    width: 1300
    height: 800

    AccountBench { id: bench }

    Component {
        id: pageComponent
        PersonalSettingsPage { anchors.fill: parent; texts: bench.texts }
    }

    TestCase {
        name: "PersonalSettingsPage"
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

        function makePage(properties) {
            const page = createTemporaryObject(pageComponent, host, properties || {})
            verify(page)
            return page
        }

        function sectionText(page, name) {
            const body = findByName(findByName(page, name), "sectionBodyText")
            return body ? body.text : undefined
        }

        function cleanup() {
            for (const sheet of Modals.openSheets.slice())
                sheet.closeWith(undefined)
            tryVerify(() => Modals.openSheets.length === 0)
        }

        function test_withoutUserDetailsOnlyTheNotice() {
            bench.signOut()
            const page = makePage()
            const notice = findByName(page, "noUserDetails")
            verify(notice.visible)
            compare(notice.text, "No user details available")
        }

        function test_nameWithoutLastNameHasNoTrailingBlank() {
            bench.signIn("Ada", "", true)
            const page = makePage()
            compare(findByName(findByName(page, "nameTile"), "tileBodyText").text, "Ada")
            bench.setUser("Ada", "Lovelace", true)
            tryCompare(findByName(findByName(page, "nameTile"), "tileBodyText"), "text", "Ada Lovelace")
            compare(findByName(findByName(page, "passwordTile"), "tileBodyText").text, "••••••••••••••••••••")
            verify(!findByName(page, "noUserDetails").visible)
        }

        function test_membershipLists_data() {
            return [
                { tag: "two of each", groups: ["Admins", "Sales"], spaces: ["Docs", "Legal"], spaceStatus: 200,
                  groupsText: "Admins, Sales", spacesText: "Docs, Legal" },
                { tag: "none", groups: [], spaces: [], spaceStatus: 200,
                  groupsText: "No groups available", spacesText: "No teamspaces yet" },
                { tag: "spaces fail", groups: ["Admins"], spaces: [], spaceStatus: 500,
                  groupsText: "Admins", spacesText: "An unknown error occurred" },
            ]
        }
        function test_membershipLists(data) {
            bench.signIn("Ada", "Lovelace", true)
            bench.answerGroups(data.groups)
            bench.answerSpaces(data.spaces, data.spaceStatus)
            bench.reloadLists()
            const page = makePage()
            tryVerify(() => sectionText(page, "groupsSection") === data.groupsText, 5000, sectionText(page, "groupsSection"))
            tryVerify(() => sectionText(page, "teamspacesSection") === data.spacesText, 5000, sectionText(page, "teamspacesSection"))
            verify(!findByName(page, "textSkeleton"))
        }

        // A page built hidden (as the router builds its pages) over lists that are loaded already.
        function test_loadedListsStandUnderTheirTitles() {
            bench.signIn("Ada", "Lovelace", true)
            bench.answerGroups(["Admins", "Sales"])
            bench.answerSpaces(["Docs"])
            bench.reloadLists()
            const first = makePage()
            tryVerify(() => sectionText(first, "groupsSection") === "Admins, Sales")
            tryVerify(() => sectionText(first, "teamspacesSection") === "Docs")
            const page = makePage({ visible: false })
            page.visible = true
            waitForRendering(page)
            for (const name of ["groupsSection", "teamspacesSection"]) {
                const section = findByName(page, name)
                const title = section.children[0]
                const body = findByName(section, "sectionBodyText")
                verify(body, name)
                compare(body.mapToItem(section, 0, 0).y, title.height + 6, name)
            }
        }

        function test_listsShowASkeletonWhileTheyLoad() {
            bench.signIn("Ada", "Lovelace", true)
            bench.delayLists(400)
            // Fresh lists: a reload of lists still alive would keep showing their earlier names.
            tryVerify(() => !bench.listsAlive())
            const page = makePage()
            const groupsSection = findByName(page, "groupsSection")
            const skeleton = findByName(groupsSection, "textSkeleton")
            verify(skeleton)
            verify(skeleton.width > 0 && skeleton.height > 0)
            verify(findByName(findByName(page, "teamspacesSection"), "textSkeleton"))
            tryVerify(() => sectionText(page, "groupsSection") === "No groups available")
            verify(!findByName(groupsSection, "textSkeleton"))
        }

        function test_changeNameSpansTheTileUpToTheTabletWidth_data() {
            return [
                { tag: "phone", width: 500, full: true },
                { tag: "tablet edge", width: 1000, full: true },
                { tag: "desktop", width: 1300, full: false },
            ]
        }
        function test_changeNameSpansTheTileUpToTheTabletWidth(data) {
            bench.signIn("Ada", "Lovelace", true)
            const page = makePage({ windowWidth: data.width })
            const tile = findByName(page, "nameTile")
            const button = findByName(tile, "tileAction")
            waitForRendering(page)
            if (data.full) {
                compare(button.width, tile.width)
                verify(button.y > findByName(tile, "tileBody").y)
            } else {
                verify(button.width < tile.width / 2)
                compare(button.x + button.width, tile.width)
            }
        }

        function test_changeNameSheetNeedsAFirstName() {
            bench.signIn("Ada", "Lovelace", true)
            const page = makePage()
            mouseClick(findByName(findByName(page, "nameTile"), "tileAction"))
            tryVerify(() => Modals.openSheets.length === 1)
            tryVerify(() => Modals.openSheets[0].opened)
            const sheet = Modals.openSheets[0].currentPage
            compare(sheet.objectName, "changeNameSheet")
            const first = findByName(sheet, "firstNameField")
            tryVerify(() => first.input.activeFocus)
            compare(first.input.text, "Ada")
            compare(findByName(sheet, "lastNameField").input.text, "Lovelace")

            const before = bench.requestsTo("/users/me/name")
            first.input.selectAll()
            keyClick(Qt.Key_Delete)
            mouseClick(findByName(sheet, "formSubmitButton"))
            wait(50)
            compare(Modals.openSheets.length, 1)
            const error = findByName(first, "fieldError")
            verify(error.visible)
            compare(error.text, "This field is required")
            compare(bench.requestsTo("/users/me/name"), before)
        }

        function test_changeNameSavesAndShowsTheNewName() {
            bench.signIn("Ada", "Lovelace", true)
            bench.answerRename("Grace", "Hopper")
            const page = makePage()
            mouseClick(findByName(findByName(page, "nameTile"), "tileAction"))
            tryVerify(() => Modals.openSheets.length === 1)
            tryVerify(() => Modals.openSheets[0].opened)
            const before = bench.requestsTo("/users/me/name")
            mouseClick(findByName(Modals.openSheets[0].currentPage, "formSubmitButton"))
            tryVerify(() => Modals.openSheets.length === 0)
            compare(bench.requestsTo("/users/me/name"), before + 1)
            tryCompare(findByName(findByName(page, "nameTile"), "tileBodyText"), "text", "Grace Hopper")
        }

        function test_changePasswordOpensTheConsoleWithTheEncodedAddress() {
            bench.signIn("Ada", "Lovelace", true)
            const page = makePage()
            mouseClick(findByName(findByName(page, "passwordTile"), "tileAction"))
            const urls = bench.openedUrls
            compare(urls[urls.length - 1],
                    "https://id.example.invalid/ui/console/users/me?id=security&login_hint=ada%40example.invalid")
        }
    }
}
