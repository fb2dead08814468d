/*
 * Turns the deployment value of a set-up link into server settings in two stages. First the value
 * is percent-decoded, parsed as JSON and its addresses are checked, and the record is offered to
 * the notifier on a later turn of the event loop. There it waits as the single pending record
 * until confirm() takes it out and writes it through the app settings, or refuse() drops it.
 * Reading errors are logged, and the link leads to the same target either way.
 */
#include "dorvo/shell/login/deployment_link.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/server_urls.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/qml_operation.h>

#include <QPointer>
#include <QTimer>

namespace dorvo::shell {

namespace {

// Gives 0 to 15 for a digit in either case, so 'b' and 'B' are both 11, and -1 for any other
// character, which the decoder tests for.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

StackTrace traceOf(const char *function)
{
    return StackTrace{QStringLiteral("dorvo::shell::") + QLatin1String(function)};
}

// The settings and texts are read before the first suspension; after it only values are used.
QCoro::Task<ui_kit::UiResult> storeRecord(AppSettings *settings, DeploymentConfig record,
                                          std::shared_ptr<const AppLocalizations> texts)
{
    try {
        co_await settings->saveServerConfig(record.apiBaseUrl(), record.authClientId(), record.authIssuer());
    } catch (const ServerConfigError &error) {
        appLogger().warning(QStringLiteral("Failed to store deployment config from URL"), LogError(error),
                            traceOf("storeRecord"));
        co_return ui_kit::UiResult::failure(error.kind() == ServerConfigError::Kind::InsecureUrl
                                                ? texts->serverUrlNotSecure()
                                                : texts->configurationNotSaved());
    }
    appLogger().info(QStringLiteral("Deployment config set from URL: ") + record.toString());
    co_return ui_kit::UiResult::success(texts->configurationSaved());
}

// confirm() is a plain function that returns a task, so its empty case needs a task that is
// already settled.
QCoro::Task<ui_kit::UiResult> nothingToStore()
{
    co_return ui_kit::UiResult::cancelled();
}

}  // namespace

QString percentDecodeOnce(const QString &text)
{
    // Escapes stand for UTF-8 bytes, not characters: "%C3%A9" yields two bytes that form one
    // letter only when the whole buffer is converted at the end. The output is not scanned again,
    // so "%2541" becomes "%41" and not "A".
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        // The bounds test keeps both reads inside the buffer: "%4" has size 2, so both digits
        // become -1 and the value is rejected.
        const int high = i + 2 < bytes.size() ? hexValue(bytes[i + 1]) : -1;
        const int low = i + 2 < bytes.size() ? hexValue(bytes[i + 2]) : -1;
        if (high < 0 || low < 0)
            throw DeploymentLinkError("a \"%\" at position " + std::to_string(i) +
                                      " is not followed by two hexadecimal digits");
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The extra step of two, with the loop's own
        // increment, passes all three bytes.
        decoded.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return QString::fromUtf8(decoded);
}

DeploymentConfig deploymentFromLinkValue(const QString &value)
{
    const std::string text = percentDecodeOnce(value).toStdString();
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error &error) {
        throw DeploymentLinkError(std::string("the deployment value is not JSON: ") + error.what());
    }
    // A list or a number is valid JSON too, so it has to be turned away before fields are read by
    // name.
    if (!json.is_object())
        throw DeploymentLinkError("the deployment value is not a JSON object");
    return DeploymentConfig::fromJson(json);
}

// A record still waiting is replaced, so the latest offer is the one the user answers.
void PendingDeploymentNotifier::offer(DeploymentConfig record)
{
    m_record = std::move(record);
    emit stateChanged();
}

QCoro::Task<ui_kit::UiResult> PendingDeploymentNotifier::confirm()
{
    // The exchange leaves m_record empty, while a plain move would leave it holding a moved-from
    // value. A second confirm() during the write therefore settles as cancelled, and a failed
    // write does not bring the record back.
    std::optional<DeploymentConfig> record = std::exchange(m_record, std::nullopt);
    if (!record)
        return nothingToStore();
    emit stateChanged();
    AppSettings *settings = ref().read(appSettingsProvider);
    std::shared_ptr<const AppLocalizations> texts = ref().read(currentTextsProvider)->localizations();
    return storeRecord(settings, std::move(*record), std::move(texts));
}

QCoro::QmlTask PendingDeploymentNotifier::confirmFromView()
{
    return state::qmlOperation(this, confirm());
}

void PendingDeploymentNotifier::refuse()
{
    // Without a waiting record nothing changes, so no signal is sent.
    if (!m_record)
        return;
    m_record.reset();
    emit stateChanged();
}

QString PendingDeploymentNotifier::applyFromLink(const QString &deploymentValue)
{
    return applyDeploymentFromLink(*this, deploymentValue);
}

const state::NotifierProvider<PendingDeploymentNotifier> pendingDeploymentProvider(
    QStringLiteral("pendingDeploymentProvider"), [](state::Ref) { return std::make_unique<PendingDeploymentNotifier>(); },
    state::Lifetime::KeepAlive);

QString applyDeploymentFromLink(PendingDeploymentNotifier &pending, const std::optional<QString> &deploymentValue)
{
    const QString target = QString::fromLatin1(kSetupLinkTarget);
    if (!deploymentValue || deploymentValue->isEmpty()) {
        appLogger().warning(QStringLiteral("No deployment config provided in URL"));
        return target;
    }
    try {
        DeploymentConfig record = deploymentFromLinkValue(*deploymentValue);
        // Both addresses must pass before anything is offered; the first that fails ends the
        // attempt.
        for (const QString &url : {record.apiBaseUrl(), record.authIssuer()}) {
            if (!isAllowedServerUrl(url)) {
                appLogger().warning(QStringLiteral("Refused deployment config from URL: not an https address: ") + url);
                return target;
            }
        }
        // After the router's redirect has finished; a notifier gone by then offers nothing.
        QTimer::singleShot(0, &pending, [notifier = QPointer<PendingDeploymentNotifier>(&pending), record] {
            if (notifier)
                notifier->offer(record);
        });
    } catch (const std::exception &error) {
        appLogger().warning(QStringLiteral("Failed to decode deployment config from URL: "), LogError(error),
                            traceOf("applyDeploymentFromLink"));
    }
    return target;
}

}  // namespace dorvo::shell

#include "dorvo/shell/login/moc_deployment_link.cpp"
