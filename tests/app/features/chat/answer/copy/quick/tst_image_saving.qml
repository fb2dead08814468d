import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Chat.Answer.Copy
import Dorvo.Test.Copy

Item {
    id: host
    width: 400
    height: 300

    CopyBench { id: bench }
    Component { id: savingComponent; AnswerImageSaving {} }
    SignalSpy { id: toasts; target: Toasts; signalName: "presented" }

    TestCase {
        name: "AnswerImageSaving"
        when: windowShown

        function settle(task) {
            const box = { done: false, result: null }
            task.then(result => { box.done = true; box.result = result })
            tryVerify(() => box.done, 5000)
            return box.result
        }

        function test_aDataUrlIsRefusedWithoutADialog() {
            const saving = createTemporaryObject(savingComponent, host)
            const dialogsBefore = bench.dialogs
            const result = settle(saving.save("data:image/png;base64,aGk="))
            compare(result.ok, false)
            compare(result.message, "File download not supported on this platform.")
            compare(bench.dialogs, dialogsBefore)
            toasts.clear()
            saving.show(result)
            tryCompare(toasts, "count", 1, 8000)
            compare(toasts.signalArguments[0][1], "File download not supported on this platform.")
            compare(toasts.signalArguments[0][2], "error")
        }

        function test_aCancelledDialogSettlesAsCancelled() {
            const saving = createTemporaryObject(savingComponent, host)
            const dialogsBefore = bench.dialogs
            const result = settle(saving.save("https://pictures.example.invalid/chart.png"))
            compare(bench.dialogs, dialogsBefore + 1)
            compare(result.cancelled, true)
            compare(result.message, "File download cancelled.")
            compare(result.actionLabel, "")
        }
    }
}
