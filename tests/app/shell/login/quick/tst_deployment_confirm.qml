import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Login
import Dorvo.Test.Login

Item {
    id: host
    width: 1300
    height: 800

    LoginTestBed { id: bed }
    ToastLayer { id: layer }

    Component {
        id: screenComponent
        LoginScreen { width: host.width; height: host.height }
    }

    TestCase {
        name: "DeploymentConfirm"
        when: windowShown

        property var screen: null

        function sheet() { return Modals.openSheets[Modals.openSheets.length - 1] }

        // Follows a set-up link as the router's "/setup" redirect does: the value arrives
        // percent-encoded once more than the router decodes.
        function follow(record, language) {
            bed.reset(language || "en")
            screen = createTemporaryObject(screenComponent, host)
            const target = screen.controller.pendingDeployment.applyFromLink(encodeURIComponent(JSON.stringify(record)))
            compare(target, "/login")
        }

        function cleanup() {
            while (Modals.openSheets.length > 0) {
                sheet().close()
                tryVerify(() => Modals.openSheets.length === 0, 2000)
            }
        }

        function test_theLinksServersAreShownBeforeAnythingIsStored() {
            follow({ authIssuer: "https://id.acme.example.invalid/realms/acme", authClientId: "123456789012345678",
                     apiBaseUrl: "https://api.acme.example.invalid/v1" })
            tryVerify(() => Modals.openSheets.length === 1, 5000)
            tryCompare(sheet(), "opened", true)
            const page = sheet().currentPage
            compare(page.title, "Use these servers?")
            compare(findChild(page, "issuerValue").text, "https://id.acme.example.invalid/realms/acme")
            compare(findChild(page, "clientIdValue").text, "123456789012345678")
            compare(findChild(page, "apiUrlValue").text, "https://api.acme.example.invalid/v1")
            compare(bed.stored("apiBaseUrl"), undefined)

            page.actions[1].run()
            tryVerify(() => Modals.openSheets.length === 0, 5000)
            compare(bed.stored("authIssuer"), "https://id.acme.example.invalid/realms/acme")
            compare(bed.stored("authClientId"), "123456789012345678")
            compare(bed.stored("apiBaseUrl"), "https://api.acme.example.invalid/v1")
            compare(bed.switchOffs, 1)
            verify(!screen.controller.pendingDeployment.pending)
            tryVerify(() => {
                for (let i = 0; i < layer.children.length; ++i)
                    if (layer.children[i].message === "Configuration saved successfully") return true
                return false
            })
            tryCompare(findChild(screen, "onPremiseDot"), "visible", true)
        }

        function test_cancelStoresNothing_data() {
            return [ { tag: "cancel button", how: "cancel" }, { tag: "sheet closed", how: "close" } ]
        }

        function test_cancelStoresNothing(data) {
            follow({ apiBaseUrl: "https://api.acme.example.invalid/v1" }, "de")
            tryVerify(() => Modals.openSheets.length === 1, 5000)
            tryCompare(sheet(), "opened", true)
            const page = sheet().currentPage
            compare(page.title, "Diese Server verwenden?")
            if (data.how === "cancel")
                page.actions[0].run()
            else
                sheet().close()
            tryVerify(() => Modals.openSheets.length === 0, 5000)
            tryCompare(screen.controller.pendingDeployment, "pending", false)
            compare(bed.stored("apiBaseUrl"), undefined)
            compare(bed.switchOffs, 0)
            verify(!findChild(screen, "onPremiseDot").visible)
        }

        function test_insecureLinksAreNotOffered() {
            follow({ apiBaseUrl: "http://api.acme.example.invalid/v1" })
            wait(100)
            compare(Modals.openSheets.length, 0)
            verify(!screen.controller.pendingDeployment.pending)
            compare(bed.stored("apiBaseUrl"), undefined)
        }
    }
}
