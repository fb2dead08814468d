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
        name: "OnPremiseSheet"
        when: windowShown

        property var screen: null

        function sheet() { return Modals.openSheets[Modals.openSheets.length - 1] }

        function openSheet(language, stored) {
            bed.reset(language || "en", stored || {})
            screen = createTemporaryObject(screenComponent, host)
            // Not a click: a toast of an earlier test may lie over the footer.
            screen.openOnPremiseConfig()
            tryVerify(() => Modals.openSheets.length === 1, 5000)
            tryCompare(sheet(), "opened", true)
            return sheet().currentPage
        }

        function fill(page, clientId, issuer, apiBaseUrl) {
            page.form.control("authClientId").value = clientId
            page.form.control("authIssuer").value = issuer
            page.form.control("apiBaseUrl").value = apiBaseUrl
        }

        // The submit as the button and Enter start it (a toast may lie over the button).
        function save(page) {
            page.submitState.submit()
        }

        function toastsWith(message) {
            let found = []
            for (let i = 0; i < layer.children.length; ++i)
                if (layer.children[i].message === message)
                    found.push(layer.children[i])
            return found
        }

        function fieldError(page, name) {
            return findChild(findChild(page, name), "fieldError")
        }

        function cleanup() {
            while (Modals.openSheets.length > 0) {
                sheet().close()
                tryVerify(() => Modals.openSheets.length === 0, 2000)
            }
        }

        function test_builtInShowsEmptyFieldsAndCustomValuesComeBack() {
            let page = openSheet("en")
            compare(page.title, "On-Premise Config")
            compare(page.form.control("authClientId").value, "")
            compare(page.form.control("authIssuer").value, "")
            compare(page.form.control("apiBaseUrl").value, "")
            compare(findChild(page, "clientIdField").label, "Auth Client ID")
            compare(findChild(page, "issuerField").hint, "e.g. https://auth.example.com/realms/company")
            compare(findChild(page, "onPremiseWarning").text,
                    "Warning: Incorrect configuration details may prevent you from logging in or cause the app to malfunction.")
            compare(page.actions.length, 2)
            compare(page.actions[0].objectName, "onPremiseResetButton")
            compare(page.actions[1].text, "Save")
            fill(page, "123456789012345678", "https://id.acme.example.invalid/realms/acme", "https://api.acme.example.invalid/v1")
            save(page)
            tryVerify(() => Modals.openSheets.length === 0, 5000)
            compare(bed.stored("authClientId"), "123456789012345678")
            compare(bed.stored("authIssuer"), "https://id.acme.example.invalid/realms/acme")
            compare(bed.stored("apiBaseUrl"), "https://api.acme.example.invalid/v1")
            tryVerify(() => toastsWith("Configuration saved successfully").length > 0)
            // Another company's servers: the maker's analytics and crash reporting stop at once,
            // and the footer shows the on-premise dot.
            compare(bed.switchOffs, 1)
            verify(findChild(screen, "onPremiseDot").visible)

            // Not a click: a toast of an earlier test may lie over the footer.
            screen.openOnPremiseConfig()
            tryVerify(() => Modals.openSheets.length === 1, 5000)
            page = sheet().currentPage
            compare(page.form.control("authClientId").value, "123456789012345678")
            compare(page.form.control("authIssuer").value, "https://id.acme.example.invalid/realms/acme")
            compare(page.form.control("apiBaseUrl").value, "https://api.acme.example.invalid/v1")
        }

        function test_allEmptyClosesWithoutSaving() {
            const page = openSheet("en")
            const toastsBefore = layer.children.length
            save(page)
            tryVerify(() => Modals.openSheets.length === 0, 5000)
            compare(bed.stored("apiBaseUrl"), undefined)
            compare(bed.stored("authClientId"), undefined)
            wait(50)
            compare(layer.children.length, toastsBefore, "no toast")
        }

        function test_blanksCountAsEmpty() {
            const page = openSheet("en")
            fill(page, "  ", " ", "")
            save(page)
            tryVerify(() => Modals.openSheets.length === 0, 5000)
            compare(bed.stored("authClientId"), undefined)
        }

        function test_partialShowsWhatIsMissing() {
            const page = openSheet("de")
            page.form.control("authClientId").value = "123456789012345678"
            save(page)
            wait(50)
            compare(Modals.openSheets.length, 1, "the sheet stays open")
            verify(!fieldError(page, "clientIdField").visible)
            tryCompare(fieldError(page, "issuerField"), "visible", true)
            compare(fieldError(page, "issuerField").text, "Dieses Feld ist erforderlich")
            verify(fieldError(page, "apiUrlField").visible)
            compare(bed.stored("authClientId"), undefined)
        }

        function test_builtInValuesKeepTheHostedServices() {
            const page = openSheet("en")
            fill(page, screen.controller.authClientId, screen.controller.authIssuer, screen.controller.apiBaseUrl)
            save(page)
            tryVerify(() => Modals.openSheets.length === 0, 5000)
            compare(bed.stored("authIssuer"), screen.controller.authIssuer)
            compare(bed.switchOffs, 0)
            verify(!findChild(screen, "onPremiseDot").visible)
        }

        function test_insecureAddressesAreRefusedInTheForm_data() {
            return [
                { tag: "http API URL", issuer: "https://id.acme.example.invalid", api: "http://api.acme.example.invalid", refused: true },
                { tag: "http issuer", issuer: "http://id.acme.example.invalid", api: "https://api.acme.example.invalid", refused: true },
                { tag: "not a URL", issuer: "id.acme.example.invalid", api: "https://api.acme.example.invalid", refused: true },
                { tag: "http on this computer", issuer: "http://localhost:8081", api: "http://127.0.0.1:8080/api", refused: false }
            ]
        }

        function test_insecureAddressesAreRefusedInTheForm(data) {
            const page = openSheet("en")
            fill(page, "client", data.issuer, data.api)
            save(page)
            if (data.refused) {
                const problem = findChild(page, "urlProblem")
                tryCompare(problem, "visible", true)
                compare(problem.text, "Server addresses must start with https:// (http:// only for this computer).")
                compare(Modals.openSheets.length, 1)
                compare(bed.stored("apiBaseUrl"), undefined)
                compare(bed.switchOffs, 0)
            } else {
                tryVerify(() => Modals.openSheets.length === 0, 5000)
                compare(bed.stored("apiBaseUrl"), data.api)
            }
        }

        function test_resetClearsStaysOpenAndConfirms() {
            const page = openSheet("en", { authClientId: "acme", authIssuer: "https://id.acme.example.invalid",
                                           apiBaseUrl: "https://api.acme.example.invalid" })
            compare(page.form.control("authClientId").value, "acme")
            verify(findChild(screen, "onPremiseDot").visible)
            page.actions[0].run()
            tryCompare(page.form.control("authClientId"), "value", "")
            compare(page.form.control("authIssuer").value, "")
            compare(page.form.control("apiBaseUrl").value, "")
            verify(!page.form.control("authIssuer").touched)
            verify(!fieldError(page, "issuerField").visible)
            compare(bed.stored("authClientId"), undefined)
            compare(bed.stored("apiBaseUrl"), undefined)
            tryVerify(() => toastsWith("Configuration saved successfully").length > 0)
            compare(Modals.openSheets.length, 1, "the sheet stays open")
            tryCompare(findChild(screen, "onPremiseDot"), "visible", false)
            compare(bed.switchOffs, 0)
        }

        function test_aFailedWriteShowsAnErrorAndKeepsTheSheet() {
            const page = openSheet("en")
            bed.failWrites(true)
            fill(page, "client", "https://id.acme.example.invalid", "https://api.acme.example.invalid")
            save(page)
            tryVerify(() => toastsWith("The configuration could not be saved. Please try again.").length > 0)
            compare(toastsWith("The configuration could not be saved. Please try again.")[0].kind, "error")
            compare(Modals.openSheets.length, 1)
            tryCompare(page.submitState, "submitting", false)
        }

        function test_germanTexts() {
            const page = openSheet("de")
            compare(page.title, "On-Premise Setup")
            compare(page.actions[1].text, "Speichern")
            compare(findChild(page, "apiUrlField").hint, "z.B. https://api.example.com/api/v1")
        }
    }
}
