#pragma once

#include <dorvo/shell/deployment_config.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stdexcept>

namespace dorvo::shell {

/// The location every set-up link leads to.
inline constexpr const char *kSetupLinkTarget = "/login";

/// A set-up link's value that cannot be read.
class DeploymentLinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Resolves every "%" followed by two hexadecimal digits into its byte and reads the bytes as
/// UTF-8; "+" stays "+". A "%" without two hexadecimal digits throws DeploymentLinkError.
QString percentDecodeOnce(const QString &text);

/// Reads a set-up link's "deployment" value (percent-encoded once more than the router decodes):
/// the JSON object of a deployment record. Throws DeploymentLinkError or DeploymentConfigError.
DeploymentConfig deploymentFromLinkValue(const QString &value);

/// A set-up link's servers, shown to the user before anything is stored: anyone can send such a
/// link, and the servers it names would receive the user's sign-in. Confirming stores them as
/// the on-premise configuration does; refusing, or a newer link, drops them.
class PendingDeploymentNotifier : public state::NotifierBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PendingDeploymentNotifier comes from pendingDeploymentProvider")
    /// Whether a link's servers wait for the user's answer.
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    /// The identity server the link names.
    Q_PROPERTY(QString authIssuer READ authIssuer NOTIFY stateChanged)
    /// The client id the link names.
    Q_PROPERTY(QString authClientId READ authClientId NOTIFY stateChanged)
    /// The API address the link names.
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl NOTIFY stateChanged)

public:
    using NotifierBase::NotifierBase;

    bool pending() const { return m_record.has_value(); }
    QString authIssuer() const { return m_record ? m_record->authIssuer() : QString(); }
    QString authClientId() const { return m_record ? m_record->authClientId() : QString(); }
    QString apiBaseUrl() const { return m_record ? m_record->apiBaseUrl() : QString(); }
    /// The record waiting for an answer.
    const std::optional<DeploymentConfig> &record() const { return m_record; }

    /// Holds `record` for the user's answer, in place of any earlier one.
    void offer(DeploymentConfig record);
    /// Stores the waiting record's three server values through the settings and logs them; the
    /// record is dropped whatever the outcome. Success carries "Configuration saved successfully".
    QCoro::Task<ui_kit::UiResult> confirm();
    /// confirm() for views.
    Q_INVOKABLE QCoro::QmlTask confirmFromView();
    /// Drops the waiting record: nothing is stored.
    Q_INVOKABLE void refuse();
    /// The link entry for views: applyDeploymentFromLink() with this notifier.
    Q_INVOKABLE QString applyFromLink(const QString &deploymentValue);

private:
    std::optional<DeploymentConfig> m_record;
};

/// The set-up link's servers waiting for the user's answer; lives for the whole run.
extern const state::NotifierProvider<PendingDeploymentNotifier> pendingDeploymentProvider;

/// The redirect of the set-up route: reads the "deployment" value and, on the next turn of the
/// event loop (after the router has finished its redirect), hands the record to `pending` for the
/// user's confirmation. A missing, unreadable or non-https (loopback hosts excepted) value is
/// logged as a warning and nothing is offered. Always returns "/login".
QString applyDeploymentFromLink(PendingDeploymentNotifier &pending, const std::optional<QString> &deploymentValue);

}  // namespace dorvo::shell
