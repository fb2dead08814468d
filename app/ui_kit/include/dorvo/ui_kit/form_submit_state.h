#pragma once

#include <dorvo/forms/form_group.h>

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace dorvo::ui_kit {

/// One submission of a form at a time: `submit()` runs the installed handler unless one is running.
class FormSubmitState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// True while the handler runs (it turns false one event after the handler ends).
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    /// The submit callback the form's submit button installs; may return a task or a promise that
    /// resolves (a failure is a UiResult of type error, never a rejection).
    Q_PROPERTY(QJSValue handler READ handler WRITE setHandler NOTIFY handlerChanged)
    /// The form; an invalid form gets all its controls marked touched when submitted.
    Q_PROPERTY(dorvo::forms::FormGroup *form READ form WRITE setForm NOTIFY formChanged)

public:
    /// Creates an idle state without handler.
    explicit FormSubmitState(QObject *parent = nullptr);

    /// Whether a submission runs.
    bool submitting() const { return m_submitting; }
    /// The installed handler.
    QJSValue handler() const { return m_handler; }
    /// Installs the handler.
    void setHandler(const QJSValue &handler);
    /// The form, if any.
    forms::FormGroup *form() const { return m_form; }
    /// Sets the form.
    void setForm(forms::FormGroup *form);

    /// Runs the handler unless a submission runs or no handler is installed.
    Q_INVOKABLE void submit();

signals:
    /// The submitting flag changed.
    void submittingChanged();
    /// The handler changed.
    void handlerChanged();
    /// The form changed.
    void formChanged();
    /// The handler threw or resolved with a failure; the form stays as it was.
    void failed(const QJSValue &error);

private:
    void setSubmitting(bool submitting);

    bool m_submitting = false;
    QJSValue m_handler;
    QPointer<forms::FormGroup> m_form;
};

}  // namespace dorvo::ui_kit
