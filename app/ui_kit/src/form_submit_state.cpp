/*
 * Runs a form's script handler and keeps a submitting flag raised until the outcome arrives, at
 * once or through a promise. A failure is logged and signalled.
 */
#include "form_submit_state.h"
#include "js_settle.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFormSubmit, "dorvo.ui_kit.forms")

namespace dorvo::ui_kit {

FormSubmitState::FormSubmitState(QObject *parent) : QObject(parent) {}

void FormSubmitState::setHandler(const QJSValue &handler)
{
    m_handler = handler;
    emit handlerChanged();
}

void FormSubmitState::setForm(forms::FormGroup *form)
{
    if (m_form == form)
        return;
    m_form = form;
    emit formChanged();
}

void FormSubmitState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

void FormSubmitState::submit()
{
    if (m_submitting || !m_handler.isCallable())
        return;
    // Marking does not stop the submission: the handler is called for an invalid form too.
    if (m_form && m_form->invalid())
        m_form->markAllAsTouched();
    // Raised before the call, so a handler that triggers submit() again is turned away by the
    // check at the top.
    setSubmitting(true);
    callAndSettle(this, m_handler, {}, [this](bool ok, const QJSValue &value) {
        // One event later, so an Enter key handled in the same turn still sees the submission.
        QTimer::singleShot(0, this, [this] { setSubmitting(false); });
        if (!ok) {
            qCWarning(lcFormSubmit).noquote() << "Submit failed:" << outcomeText(value);
            emit failed(value);
        }
    });
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_form_submit_state.cpp"
