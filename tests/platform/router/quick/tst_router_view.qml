import QtQuick
import QtTest
import Dorvo.Router
import Dorvo.Router.Testing

Item {
    id: host
    width: 800
    height: 600

    property int pagesBuilt: 0

    Component {
        id: shellPage
        Item {
            id: shell
            property var route
            objectName: "shell"
            readonly property Item branchItem: outlet.currentItem
            Component.onCompleted: host.pagesBuilt++
            ShellOutlet {
                id: outlet
                anchors.fill: parent
                anchors.leftMargin: 56
                route: shell.route
            }
        }
    }

    Component {
        id: plainPage
        Item {
            property var route
            objectName: route ? route.name : ""
            Component.onCompleted: host.pagesBuilt++
        }
    }

    Component {
        id: notFound
        Item {
            property var route
            objectName: "notFound"
        }
    }

    Component {
        id: viewComponent
        RouterView {
            anchors.fill: parent
            router: host.fixture ? host.fixture.router : null
            errorPage: notFound
            pages: ({
                main: shellPage,
                chat: plainPage,
                roomChat: plainPage,
                knowledge: plainPage,
                file: plainPage,
                login: Qt.resolvedUrl("LoginPage.qml")
            })
        }
    }

    Component {
        id: fixtureComponent
        TestRouter {}
    }

    property TestRouter fixture: null
    // Turns null when the page it refers to is destroyed.
    property Item tracked: null

    TestCase {
        name: "RouterView"
        when: windowShown

        function init() {
            host.fixture = createTemporaryObject(fixtureComponent, host)
            host.pagesBuilt = 0
        }

        function cleanup() {
            host.fixture = null
        }

        function makeView() {
            const view = createTemporaryObject(viewComponent, host)
            verify(view)
            return view
        }

        function test_shellShowsTheActiveBranchPageInside() {
            const view = makeView()
            const shell = view.currentItem
            compare(shell.objectName, "shell")
            compare(shell.route.branchIndex, 0)
            compare(shell.branchItem.objectName, "chat")
            verify(shell.branchItem.visible)
            compare(shell.branchItem.width, 800 - 56)
            compare(shell.branchItem.route.location, "/chat")
        }

        function test_equalPageKeysUpdateThePageInPlace() {
            const view = makeView()
            const shell = view.currentItem
            const chat = shell.branchItem
            const built = host.pagesBuilt
            host.fixture.router.go("/chat?id=t%201")
            compare(shell.branchItem, chat)
            compare(chat.route.query.id, "t 1")
            host.fixture.router.go("/chat/fr/room%2F1")
            compare(view.currentItem, shell)
            compare(shell.branchItem, chat)
            compare(chat.route.name, "roomChat")
            compare(chat.route.params.frId, "room/1")
            compare(host.pagesBuilt, built)
        }

        function test_branchesKeepTheirPagesAlive() {
            const view = makeView()
            const shell = view.currentItem
            host.fixture.router.go("/knowledge?id=a")
            host.fixture.router.push("/knowledge/file/f1")
            const file = shell.branchItem
            compare(file.objectName, "file")
            compare(file.route.params.fileId, "f1")

            host.fixture.router.go("/chat")
            compare(shell.branchItem.objectName, "chat")
            verify(!file.visible)
            compare(file.route.params.fileId, "f1")  // alive, not rebuilt

            const built = host.pagesBuilt
            host.fixture.router.goBranch("main", 1)
            compare(shell.branchItem, file)
            verify(file.visible)
            compare(host.pagesBuilt, built)

            // Popping removes the pushed page; the knowledge page below shows again.
            host.tracked = file
            host.fixture.router.pop()
            compare(shell.branchItem.objectName, "knowledge")
            compare(shell.branchItem.route.query.id, "a")
            tryCompare(host, "tracked", null)
        }

        function test_errorPageAndGuardRefresh() {
            const view = makeView()
            host.fixture.router.go("/nowhere")
            compare(view.currentItem.objectName, "notFound")
            verify(view.currentItem.route.error.indexOf("/nowhere") >= 0)

            host.fixture.router.go("/knowledge")
            compare(view.currentItem.objectName, "shell")
            host.fixture.signedIn = false
            compare(view.currentItem.objectName, "loginPage")
            compare(view.currentItem.route.location, "/login")
            host.fixture.signedIn = true
            host.fixture.router.go("/knowledge")
            compare(view.currentItem.branchItem.objectName, "knowledge")
        }
    }
}
