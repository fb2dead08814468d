/*
 * Parses a failure handed over as a QVariant into a LoadError and derives from it, together with
 * the online flag, the message key that is shown. setError stores the parsed result, and
 * messageKey classifies it anew at each read, so setOnline only has to store the flag and signal.
 * retry holds m_retrying while a timer and then the callback run; finishRetry ends the attempt and
 * counts it whatever the outcome.
 */
#include "load_error.h"
#include "js_settle.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLoadError, "dorvo.ui_kit.load_error")

namespace dorvo::ui_kit {

// Nested "first" and "second" values are parsed by recursion. A value that gives no map entries,
// such as a plain string, becomes the description alone and leaves the family at its default.
LoadError LoadError::fromVariant(const QVariant &value)
{
    LoadError error;
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) {
        error.description = value.toString();
        return error;
    }
    const QString family = map.value(QStringLiteral("family")).toString();
    // A missing or unknown family ends as other, which classifyLoadError reports as not
    // recognised.
    error.family = family == QLatin1String("network")    ? Family::network
                   : family == QLatin1String("identity") ? Family::identity
                                                          : Family::other;
    error.description = map.value(QStringLiteral("message")).toString();
    error.stackTrace = map.value(QStringLiteral("stack")).toString();
    if (map.value(QStringLiteral("first")).isValid())
        error.first = std::make_shared<LoadError>(fromVariant(map.value(QStringLiteral("first"))));
    if (map.value(QStringLiteral("second")).isValid())
        error.second = std::make_shared<LoadError>(fromVariant(map.value(QStringLiteral("second"))));
    return error;
}

// Looks one level down only, and first wins over second; the wrapper's own family is then ignored.
// The reference points into the argument or a node it owns, so it must not outlive the argument.
const LoadError &errorToClassify(const LoadError &error)
{
    if (error.first)
        return *error.first;
    if (error.second)
        return *error.second;
    return error;
}

// An identity failure gives "noInternet" while offline and "loadFailed" while online, both
// recognised. Family other gives "loadFailed" either way and is not recognised, which makes
// setError log it.
LoadErrorClassification classifyLoadError(const LoadError &error, bool online)
{
    const LoadError &target = errorToClassify(error);
    if (target.family == LoadError::Family::network || target.family == LoadError::Family::identity)
        return {online ? QStringLiteral("loadFailed") : QStringLiteral("noInternet"), true};
    return {QStringLiteral("loadFailed"), false};
}

LoadErrorState::LoadErrorState(QObject *parent) : QObject(parent) {}

namespace {

// What a view binds while nothing failed (null, undefined, "" or {}) is no error: it must not
// be classified, or every view that is built before any failure would log an empty warning.
bool isAnError(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::QVariantMap)
        return !value.toMap().isEmpty();
    if (value.metaType().id() == QMetaType::QString)
        return !value.toString().isEmpty();
    // Other types count as an error whatever they hold, even the number 0.
    return true;
}

}  // namespace

// QVariant holds int 1 equal to double 1.0, so the type has to match as well before a value counts
// as unchanged.
void LoadErrorState::setError(const QVariant &error)
{
    // A binding that hands over the same failure again is still the one failure, logged once.
    if (error == m_error && error.metaType() == m_error.metaType())
        return;
    m_error = error;
    const bool present = isAnError(error);
    m_parsed = present ? LoadError::fromVariant(error) : LoadError{};
    const LoadErrorClassification result = classifyLoadError(m_parsed, m_online);
    if (present && !result.recognised) {
        const LoadError &target = errorToClassify(m_parsed);
        qCWarning(lcLoadError).noquote() << "Unhandled error in ErrorHandler" << target.description
                                         << target.stackTrace;
    }
    emit errorChanged();
    emit messageKeyChanged();
}

void LoadErrorState::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    emit messageKeyChanged();
}

QString LoadErrorState::messageKey() const { return classifyLoadError(m_parsed, m_online).messageKey; }

void LoadErrorState::setRetryAction(const QJSValue &callback)
{
    m_retryAction = callback;
    emit retryActionChanged();
}

void LoadErrorState::setShowMessageImmediately(bool show)
{
    if (m_showImmediately == show)
        return;
    m_showImmediately = show;
    emit showMessageChanged();
}

void LoadErrorState::setRetriesBeforeMessage(int count)
{
    if (m_retriesBeforeMessage == count)
        return;
    m_retriesBeforeMessage = count;
    emit showMessageChanged();
}

void LoadErrorState::retry()
{
    // Further calls are dropped from here until finishRetry clears the flag, so attempts do not
    // overlap.
    if (m_retrying)
        return;
    m_retrying = true;
    emit retryingChanged();
    // The spinner stays at least this long, so a quick failure still reads as an attempt.
    QTimer::singleShot(250, this, &LoadErrorState::runRetry);
}

void LoadErrorState::runRetry()
{
    // Checked only now, so a callback set during the delay is the one that runs. Without a
    // callable one the attempt still ends and counts.
    if (!m_retryAction.isCallable()) {
        finishRetry();
        return;
    }
    callAndSettle(this, m_retryAction, {}, [this](bool ok, const QJSValue &value) {
        if (!ok)
            qCWarning(lcLoadError).noquote() << "Retry failed" << value.toString();
        finishRetry();
    });
}

void LoadErrorState::finishRetry()
{
    m_retrying = false;
    // Raised before the signals go out, so their handlers already read the new count.
    ++m_retryCount;
    emit retryingChanged();
    emit showMessageChanged();
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_load_error.cpp"
