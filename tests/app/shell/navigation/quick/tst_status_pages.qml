import QtQuick
import QtTest
import Dorvo.Shell.Navigation
import Dorvo.Shell.Navigation.Testing

Item {
    id: host
    width: 1300
    height: 800

    NavigationFixture { id: fixture }

    Component {
        id: viewComponent
        RouterHost {
            anchors.fill: parent
            router: fixture.router
            texts: fixture.texts
        }
    }

    Component {
        id: resourceComponent
        NotFoundView {
            anchors.fill: parent
            isResource: true
            texts: fixture.texts
        }
    }

    Component {
        id: noConnectionComponent
        NoConnectionPage {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "StatusPages"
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

        function findButtons(item, found) {
            if (item.pressAction !== undefined || item.clicked !== undefined)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findButtons(item.children[i], found)
            return found
        }

        function init() {
            fixture.start(1300)
        }

        function test_unmatchedLocationShowsThePageVariantWhoseButtonGoesToChat_data() {
            return [
                { tag: "en", language: "en", title: "Page not found", button: "Home" },
                { tag: "de", language: "de", title: "Seite nicht gefunden", button: "Startseite" }
            ]
        }

        function test_unmatchedLocationShowsThePageVariantWhoseButtonGoesToChat(data) {
            fixture.start(1300, data.language)
            const view = createTemporaryObject(viewComponent, host)
            fixture.go("/knowlege?id=typo")
            const page = view.currentItem
            // No navigation frame around it.
            compare(page.objectName, "pageNotFound")
            compare(findByName(page, "notFoundTitle").text, data.title)
            const button = findByName(page, "notFoundButton")
            compare(button.text, data.button)
            verify(button.enabled)
            mouseClick(button)
            compare(fixture.router.location, "/chat")
            compare(view.currentItem.objectName, "navigationShell")
        }

        function test_privateSpaceOpensThePersonalSpaceAndStartsTheHistoryAgain_data() {
            return [
                { tag: "from a folder elsewhere", folders: ["a", "b"] },
                { tag: "from a folder of the personal space", folders: ["personal-space", "p1"] }
            ]
        }

        function test_privateSpaceOpensThePersonalSpaceAndStartsTheHistoryAgain(data) {
            for (const folder of data.folders)
                fixture.go("/knowledge?id=" + folder)
            compare(fixture.knowledgeHistory(), data.folders)
            const view = createTemporaryObject(resourceComponent, host)
            compare(findByName(view, "notFoundTitle").text, "Not Found")
            const button = findByName(view, "notFoundButton")
            compare(button.text, "Private space")
            mouseClick(button)
            compare(fixture.router.location, "/knowledge")
            tryVerify(() => fixture.knowledgeHistory().length === 1)
            compare(fixture.knowledgeHistory(), ["personal-space"])
            compare(fixture.knowledgeIndex(), 0)
        }

        function test_noConnectionPageOffersNothingToDo() {
            fixture.start(1300, "de")
            const page = createTemporaryObject(noConnectionComponent, host, { route: { view: { texts: fixture.texts } } })
            compare(findByName(page, "titleAppBarTitle").text, "Keine Internetverbindung")
            compare(findByName(page, "noConnectionMessage").text,
                    "Bitte überprüfe deine Internetverbindung und versuche es erneut.")
            compare(findButtons(page, []).length, 0)
        }
    }
}
