#pragma once

#include <dorvo/api/client/connection_error_state.h>
#include <dorvo/api/client/shell_services.h>
#include <dorvo/api/model/company.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <variant>

namespace dorvo::shell {

class AppLocalizations;

/// The user's personal space could not be loaded; the client cannot work without it.
struct PersonalSpaceError {
    /// Where the failure arose, when that was at hand.
    std::optional<QString> stackTrace;
    /// "Your personal space could not be loaded. …"
    static QString message(const AppLocalizations &texts);
    bool operator==(const PersonalSpaceError &) const = default;
};

/// A critical error of unknown cause (the error page without a stored error, the developer page).
struct UnknownCriticalError {
    /// "An unknown error occurred"
    static QString message(const AppLocalizations &texts);
    bool operator==(const UnknownCriticalError &) const = default;
};

/// An error without which the client cannot work; the first one sends the views to the error page.
class CriticalError {
public:
    using Kind = std::variant<api::ConnectionErrorState, PersonalSpaceError, UnknownCriticalError>;

    CriticalError(api::ConnectionErrorState state) : m_kind(std::move(state)) {}
    CriticalError(PersonalSpaceError error) : m_kind(std::move(error)) {}
    CriticalError(UnknownCriticalError error) : m_kind(error) {}

    /// Which error it is, with its own data.
    const Kind &kind() const { return m_kind; }
    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(m_kind);
    }
    /// The kind's name: "ConnectionErrorState", "PersonalSpaceError" or "UnknownCriticalError".
    QString typeName() const;
    /// The message in the language of `texts`.
    QString message(const AppLocalizations &texts) const;
    /// The message in the language of `context` (the API client's form of a language).
    QString message(const api::MessageContext &context) const;

    /// Same kind and the same data (a connection error by its origin).
    bool operator==(const CriticalError &other) const;

private:
    Kind m_kind;
};

/// The first critical error until it is cleared. Views show it on the error page.
class ConnectionErrorNotifier
    : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<std::optional<CriticalError>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ConnectionErrorHandle")
    /// True while an error is stored.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    /// The stored error's kind name, or empty.
    Q_PROPERTY(QString errorType READ errorType NOTIFY stateChanged)

public:
    using Notifier::Notifier;

    /// Stores `error` unless one is stored already: the first error wins until cleared.
    void report(CriticalError error);
    /// Forgets the stored error.
    Q_INVOKABLE void clear();

    bool hasError() const { return state().has_value(); }
    QString errorType() const { return state() ? state()->typeName() : QString(); }
    /// The stored error's message in the language named `localeName` ("en", "de"); the unknown
    /// error's message while none is stored. Bindings pass the texts' localeName, so they follow
    /// a change of language.
    Q_INVOKABLE QString messageFor(const QString &localeName) const;

protected:
    std::optional<CriticalError> build() override { return std::nullopt; }
};

/// The first critical error, or none; lives for the whole run.
extern const state::NotifierProvider<ConnectionErrorNotifier> connectionErrorProvider;

/// The API client's reporter of connection failures: stores them as critical errors.
class ConnectionErrorReporterAdapter final : public api::ConnectionErrorReporter {
public:
    explicit ConnectionErrorReporterAdapter(ConnectionErrorNotifier *notifier) : m_notifier(notifier) {}
    void report(const api::ConnectionErrorState &state) override;

private:
    QPointer<ConnectionErrorNotifier> m_notifier;
};

/// The signed-in user's private space, loaded at every sign-in and token refresh.
class PersonalSpaceNotifier : public state::Notifier<std::optional<api::SpaceDto>> {
public:
    using Notifier::Notifier;

    /// Loads "/spaces/private" with `accessToken`. Never throws: a failure is logged and stored
    /// as a PersonalSpaceError in connectionErrorProvider, and the previous space stays.
    QCoro::Task<void> load(QString accessToken);

protected:
    std::optional<api::SpaceDto> build() override { return std::nullopt; }

private:
    http::RequestScope m_scope;
};

/// The personal space, or none; lives for the whole run.
extern const state::NotifierProvider<PersonalSpaceNotifier> personalSpaceProvider;

/// A view's typed hold on the first critical error.
class ConnectionErrorHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<ConnectionErrorNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held notifier, or null.
    Q_PROPERTY(dorvo::shell::ConnectionErrorNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit ConnectionErrorHandle(QObject *parent = nullptr) : NotifierHandle(connectionErrorProvider, parent) {}
};

}  // namespace dorvo::shell
