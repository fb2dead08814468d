import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Chat.Page.Composer
import Dorvo.Test.Composer

Item {
    id: host
    width: 1200
    height: 800

    ComposerBench { id: bench }

    Component {
        id: composerComponent
        ChatComposer {
            windowWidth: 1200
            texts: bench.texts
        }
    }

    TestCase {
        name: "ChatComposer"
        when: windowShown

        function init() {
            bench.reset()
        }

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = findByName(kids[i], name)
                if (found)
                    return found
            }
            return null
        }

        function make(properties) {
            const composer = createTemporaryObject(composerComponent, host, properties || {})
            verify(composer)
            if (!properties || properties.width === undefined)
                composer.width = host.width
            waitForItemPolished(composer)
            return composer
        }

        function sendButton(composer) {
            const button = findByName(composer, "sendButton") || findByName(composer, "stopButton")
            verify(button)
            return button
        }

        // Puts text into the field as typing does (the field's own edit, at the cursor).
        function type(composer, text) {
            composer.field.forceActiveFocus()
            composer.field.cursorPosition = composer.field.length
            composer.field.insert(composer.field.length, text)
        }

        // One row: the controls sit beside the field. Two rows: below it.
        function controlsBelowField(composer) {
            const area = findByName(composer, "composerFieldArea")
            const controls = findByName(composer, "composerControls")
            return controls.y >= area.y + area.height
        }

        function test_fieldTakesFocusWhenShown() {
            const composer = make()
            tryVerify(() => composer.field.activeFocus)
            compare(composer.field.placeholderText, "Ask dorvo AI anything...")
        }

        function test_theHintShowsOnlyWhileTheFieldIsEmpty() {
            const composer = make()
            const hint = findByName(composer.field, "composerPlaceholder")
            verify(hint)
            compare(hint.text, "Ask dorvo AI anything...")
            verify(hint.visible)
            // The empty field is as tall as its hint and paddings.
            verify(composer.field.implicitHeight >= hint.implicitHeight + 16)
            compare(hint.x, composer.field.leftPadding)
            type(composer, "Hi")
            verify(!hint.visible)
            composer.field.clear()
            verify(hint.visible)
        }

        function test_keys_data() {
            return [
                { tag: "Enter sends the trimmed text and empties the field", text: "  What is dorvo? \n",
                  key: Qt.Key_Return, modifiers: Qt.NoModifier, sent: "What is dorvo?", after: "" },
                { tag: "Shift+Enter adds a line break", text: "Hello",
                  key: Qt.Key_Return, modifiers: Qt.ShiftModifier, sent: "", after: "Hello\n" },
                { tag: "the keypad's Enter adds a line break", text: "Hello",
                  key: Qt.Key_Enter, modifiers: Qt.KeypadModifier, sent: "", after: "Hello\n" },
                { tag: "Enter in a blank field adds a line break", text: "  \n ",
                  key: Qt.Key_Return, modifiers: Qt.NoModifier, sent: "", after: "  \n \n" },
                { tag: "Ctrl+Enter sends too", text: "Hi",
                  key: Qt.Key_Return, modifiers: Qt.ControlModifier, sent: "Hi", after: "" },
            ]
        }

        function test_keys(data) {
            const composer = make()
            type(composer, data.text)
            const streamsBefore = bench.streamCount
            keyClick(data.key, data.modifiers)
            if (data.sent !== "") {
                tryCompare(bench, "streamCount", streamsBefore + 1)
                compare(bench.lastQuestion, data.sent)
            } else {
                wait(50)
                compare(bench.streamCount, streamsBefore)
            }
            compare(composer.field.text, data.after)
            compare(bench.draft(""), data.after)
            // The frame after a send clears again; nothing comes back.
            bench.tick()
            compare(composer.field.text, data.after)
            verify(composer.field.activeFocus)
            if (data.sent !== "") {
                bench.endStream()
                tryVerify(() => !composer.isStreaming)
            }
        }

        function test_blankFieldKeepsSendDisabled() {
            const composer = make()
            type(composer, " \n\t ")
            const button = sendButton(composer)
            compare(button.objectName, "sendButton")
            verify(!button.enabled)
            mouseClick(button)
            compare(bench.streamCount, 0)
            type(composer, "x")
            tryVerify(() => button.enabled)
        }

        function test_restoredDraftSendsOnlyOnceEditedOrByEnter() {
            bench.setDraft("t1", "Draft question")
            const composer = make({ threadId: "t1" })
            compare(composer.field.text, "Draft question")
            compare(composer.field.cursorPosition, "Draft question".length)
            verify(!sendButton(composer).enabled)
            // The restored text already asks for two rows.
            verify(composer.compact)

            type(composer, "?")
            tryVerify(() => sendButton(composer).enabled)
            compare(bench.draft("t1"), "Draft question?")
            keyClick(Qt.Key_Return)
            tryCompare(bench, "lastQuestion", "Draft question?")
            compare(bench.draft("t1"), "")
            bench.endStream()
            tryVerify(() => !composer.isStreaming)
        }

        function test_enterSendsARestoredDraftUnedited() {
            bench.setDraft("t2", "Kept from before")
            const composer = make({ threadId: "t2" })
            verify(!sendButton(composer).enabled)
            composer.field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(bench, "lastQuestion", "Kept from before")
            compare(composer.field.text, "")
            bench.endStream()
            tryVerify(() => !composer.isStreaming)
        }

        function test_draftFromOutsideFillsTheFieldAndFocusesIt() {
            const composer = make()
            composer.forceActiveFocus()
            verify(!composer.field.activeFocus)
            bench.setDraft("", "Reused question")
            compare(composer.field.text, "Reused question")
            compare(composer.field.cursorPosition, "Reused question".length)
            tryVerify(() => composer.field.activeFocus)
            verify(sendButton(composer).enabled)
            bench.setDraft("", "")
        }

        function test_twoRowsFromTheFirstNonBlankCharacter() {
            const composer = make()
            verify(!composer.compact)
            verify(!controlsBelowField(composer))
            compare(findByName(composer, "composerBottomGap").height, 16)

            composer.field.forceActiveFocus()
            keyClick(Qt.Key_Space)
            wait(0)
            verify(!composer.compact)

            keyClick(Qt.Key_A)
            tryVerify(() => composer.compact)
            waitForItemPolished(composer)
            verify(controlsBelowField(composer))
            compare(findByName(composer, "composerBottomGap").height, 8)
            // The key that switched the layout landed, and the next one too.
            keyClick(Qt.Key_B)
            compare(composer.field.text, " ab")
            verify(composer.field.activeFocus)

            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            wait(0)
            verify(composer.compact)
            keyClick(Qt.Key_Backspace)
            tryVerify(() => !composer.compact)
            waitForItemPolished(composer)
            verify(!controlsBelowField(composer))
        }

        function test_layoutByWindowWidth_data() {
            return [
                { tag: "wide", windowWidth: 1200, compact: false,
                  disclaimer: "Your chats are not used to improve LLM models." },
                { tag: "tablet", windowWidth: 1000, compact: true, disclaimer: "Please double-check AI responses." },
                { tag: "mobile", windowWidth: 500, compact: true, disclaimer: "Please double-check AI responses." },
            ]
        }

        function test_layoutByWindowWidth(data) {
            const composer = make({ windowWidth: data.windowWidth })
            compare(composer.compact, data.compact)
            compare(controlsBelowField(composer), data.compact)
            const disclaimer = findByName(composer, "chatDisclaimer")
            verify(disclaimer.text.indexOf(data.disclaimer) === 0, disclaimer.text)
            verify(disclaimer.text.indexOf("Privacy policy") > 0)
        }

        function test_boxIsAtMost800WideAnd16FromTheSides_data() {
            return [
                { tag: "wide view", width: 1200, boxWidth: 800 },
                { tag: "narrow view", width: 600, boxWidth: 568 },
            ]
        }

        function test_boxIsAtMost800WideAnd16FromTheSides(data) {
            const composer = make({ width: data.width })
            const box = findByName(composer, "composerInputBox")
            compare(box.width, data.boxWidth)
            const left = box.mapToItem(composer, 0, 0).x
            compare(left, (data.width - data.boxWidth) / 2)
        }

        // The line between the toggles and the source button must be seen on the box's fill.
        function test_dividerStandsOutFromTheInputFill_data() {
            return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }]
        }

        function test_dividerStandsOutFromTheInputFill(data) {
            const before = Theme.mode
            Theme.mode = data.mode
            try {
                compare(Theme.dark, data.mode === "dark")
                // The colours cross-fade into the new theme.
                wait(Theme.changeDurationMs + 100)
                for (const windowWidth of [1200, 500]) {
                    const composer = make({ windowWidth: windowWidth })
                    const box = findByName(composer, "composerInputBox")
                    const line = findByName(composer, "composerDividerLine")
                    verify(line.visible && line.width > 0 && line.height > 0)
                    const luminance = c => 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b
                    const difference = Math.abs(luminance(line.color) - luminance(box.color))
                    verify(difference > 0.03, windowWidth + ": " + line.color + " on " + box.color)
                }
            } finally {
                Theme.mode = before
                wait(Theme.changeDurationMs + 100)
            }
        }

        function test_fieldGrowsThenScrolls() {
            const composer = make()
            const box = findByName(composer, "composerInputBox")
            const oneLine = box.height
            type(composer, "line")
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
            tryVerify(() => box.height > oneLine)
            for (let i = 0; i < 40; ++i)
                keyClick(Qt.Key_Return, Qt.ShiftModifier)
            tryVerify(() => findByName(composer, "composerFieldArea").height === 300)
            verify(box.height <= 400)
        }

        function test_streamEnds_data() {
            return [
                { tag: "stop button", stop: true },
                { tag: "server ends", stop: false },
            ]
        }

        function test_streamEnds(data) {
            bench.answerFocusRoom("Legal team")
            bench.holdSettings("fr1", "")
            tryVerify(() => bench.settingsFocusRoom("fr1", "") === "fr1")
            const composer = make({ focusRoomId: "fr1" })
            type(composer, "Question")
            const send = sendButton(composer)
            waitForItemPolished(send)
            mouseClick(send)
            tryCompare(bench, "lastQuestion", "Question")
            compare(bench.lastFocusRoom, "fr1")
            tryVerify(() => sendButton(composer).objectName === "stopButton")
            const stop = sendButton(composer)
            verify(stop.enabled)

            // Typing goes on, but Enter does not send while the answer streams.
            type(composer, "Next")
            const streams = bench.streamCount
            keyClick(Qt.Key_Return)
            compare(bench.streamCount, streams)
            compare(composer.field.text, "Next\n")

            if (data.stop)
                mouseClick(stop)
            else
                bench.endStream()
            tryVerify(() => sendButton(composer).objectName === "sendButton")
            compare(bench.lastCancelReason === "user_cancelled", data.stop)
            verify(sendButton(composer).enabled)
        }

        function test_welcomeSwitch() {
            const composer = make({ showWelcome: true })
            const on = findByName(composer, "welcome_on")
            const off = findByName(composer, "welcome_off")
            tryVerify(() => on.opacity === 1)
            verify(on)
            compare(findByName(on, "welcomeQuestion").text, "How can I help you today?")
            verify(!off.visible)

            composer.showWelcome = false
            // A cross-fade, not a cut.
            wait(100)
            verify(on.visible && off.visible)
            tryVerify(() => !on.visible)
            compare(off.opacity, 1)
            compare(findByName(composer, "chat_input_welcome_switcher").height, 24)

            composer.showWelcome = true
            tryVerify(() => on.opacity === 1 && !off.visible)
        }

        function test_welcomeBadge_data() {
            return [
                { tag: "no focus room", focusRoomId: "", status: 200, delay: 0, shows: "welcomeLogo" },
                { tag: "focus room loaded", focusRoomId: "fr1", status: 200, delay: 0, shows: "welcomeRoom" },
                { tag: "focus room failed", focusRoomId: "fr1", status: 500, delay: 0, shows: "welcomeLogo" },
                { tag: "focus room loading", focusRoomId: "fr1", status: 200, delay: 3000,
                  shows: "welcomeRoomPlaceholder" },
            ]
        }

        function test_welcomeBadge(data) {
            bench.answerFocusRoom("Legal team", data.status, data.delay)
            const composer = make({ showWelcome: true, focusRoomId: data.focusRoomId })
            const on = findByName(composer, "welcome_on")
            verify(on)
            const names = ["welcomeLogo", "welcomeRoom", "welcomeRoomPlaceholder"]
            tryVerify(() => findByName(on, data.shows).visible, 3000, data.shows)
            for (const name of names) {
                if (name !== data.shows)
                    verify(!findByName(on, name).visible, name)
            }
            if (data.shows === "welcomeRoom")
                compare(findByName(on, "welcomeRoomTitle").text, "Legal team")
            if (data.shows === "welcomeLogo") {
                const logo = findByName(on, "welcomeLogo")
                compare(logo.status, Image.Ready)
                compare(Qt.size(logo.implicitWidth, logo.implicitHeight), Qt.size(80, 80))
            }
            // The way to the focus rooms is offered only where the side panel is hidden.
            verify(!findByName(on, "welcomeManageFocusRooms").visible)
        }

        function test_manageFocusRoomsOnNarrowWindows() {
            const composer = make({ showWelcome: true, windowWidth: 800 })
            const on = findByName(composer, "welcome_on")
            verify(on)
            verify(findByName(on, "welcomeManageFocusRooms").visible)
            verify(!findByName(on, "welcomeManageFocusRooms").selected)
        }

        // Clicks the first point of the disclaimer that lies on its link.
        function clickLink(disclaimer) {
            for (let y = 1; y < disclaimer.height; y += 3) {
                for (let x = 1; x < disclaimer.width; x += 3) {
                    if (disclaimer.linkAt(x, y) !== "") {
                        mouseClick(disclaimer, x, y)
                        return
                    }
                }
            }
            fail("no link in the disclaimer")
        }

        function test_privacyPolicyLink_data() {
            return [
                { tag: "https", url: "https://example.invalid/privacy", opened: "https://example.invalid/privacy" },
                { tag: "mailto", url: "mailto:privacy@example.invalid", opened: "mailto:privacy@example.invalid" },
                { tag: "javascript", url: "javascript:alert(1)", opened: "" },
                { tag: "local file", url: "file:///etc/passwd", opened: "" },
                { tag: "empty", url: "", opened: "" },
            ]
        }

        function test_privacyPolicyLink(data) {
            bench.setPrivacyPolicy(data.url)
            const composer = make()
            const disclaimer = findByName(composer, "chatDisclaimer")
            waitForItemPolished(disclaimer)
            const before = bench.openedUrls.length
            clickLink(disclaimer)
            wait(0)
            const opened = bench.openedUrls
            compare(opened.length, before + (data.opened === "" ? 0 : 1))
            if (data.opened !== "")
                compare(opened[opened.length - 1], data.opened)
        }
    }
}
