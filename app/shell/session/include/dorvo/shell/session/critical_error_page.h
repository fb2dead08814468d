#pragma once

#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::shell {

/// The operations of the critical error page. Its state says whether feedback can be sent: only
/// while crash reporting runs, since otherwise it would go nowhere.
class CriticalErrorPageNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<bool>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through CriticalErrorPageHandle")
    /// True while crash reporting runs, so that written feedback reaches it.
    Q_PROPERTY(bool feedbackAvailable READ feedbackAvailable NOTIFY stateChanged)

public:
    using Notifier::Notifier;

    bool feedbackAvailable() const { return state(); }

    /// Forgets the stored critical error (the page's "Retry").
    Q_INVOKABLE void clearError();
    /// Signs out, then forgets the stored critical error; settles with the sign-out's result.
    Q_INVOKABLE QCoro::QmlTask logout();
    /// Sends `text`, trimmed, with the signed-in user's e-mail address and name to crash
    /// reporting; settles with the message to show. Text of only blanks sends nothing.
    Q_INVOKABLE QCoro::QmlTask sendFeedback(const QString &text);

    /// The same operations for C++ callers.
    QCoro::Task<ui_kit::UiResult> logoutForPage();
    QCoro::Task<ui_kit::UiResult> sendFeedbackForPage(QString text);

protected:
    bool build() override;
};

/// The critical error page's operations, while a page shows them.
extern const state::NotifierProvider<CriticalErrorPageNotifier> criticalErrorPageProvider;

/// The page's typed hold on its operations.
class CriticalErrorPageHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<CriticalErrorPageNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held notifier, or null.
    Q_PROPERTY(dorvo::shell::CriticalErrorPageNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit CriticalErrorPageHandle(QObject *parent = nullptr) : NotifierHandle(criticalErrorPageProvider, parent) {}
};

}  // namespace dorvo::shell
