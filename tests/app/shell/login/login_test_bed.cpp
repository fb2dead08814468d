/*
 * Gives QML tests of the login views a container with an in-memory store and a fake login session.
 * reset() builds a new set and useContainer() hands it to the QML engine. A login stays open until
 * finishLogin() or a cancel in the browser step answers it, so a test can look at the waiting
 * state in between. Views and tests hear of changes through the `changed` and `containerChanged`
 * signals.
 */
#include "login_test_bed.h"

#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/texts.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QCoroFuture>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace dorvo::shell::testing {

namespace {

class CountingHostedServices final : public HostedServices {
public:
    void switchOff() override { ++switchOffs; }
    int switchOffs = 0;
};

// Turns the future into the task type that login() has to return. The future is taken by value, so
// it lives as long as the coroutine does.
QCoro::Task<ui_kit::UiResult> answerOf(QFuture<ui_kit::UiResult> answer)
{
    co_return co_await answer;
}

}  // namespace

QCoro::Task<QUrl> FakeBrowserSession::authenticate(QUrl url, QString)
{
    co_return url;
}

// Signals real changes only. This also lets finish() call it again after a cancel without a second
// signal.
void FakeBrowserSession::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged();
}

void FakeBrowserSession::cancel()
{
    ++cancels;
    setWaiting(false);
}

QCoro::Task<ui_kit::UiResult> FakeLoginSession::login(std::optional<QString> email, std::optional<QString> redirectUrl)
{
    // A missing argument is noted as "-": an email "ada" without a redirect gives "ada|-".
    calls.append(email.value_or(QStringLiteral("-")) + QLatin1Char('|') + redirectUrl.value_or(QStringLiteral("-")));
    m_answer = std::make_shared<QPromise<ui_kit::UiResult>>();
    m_answer->start();
    // Set before the connection below is made; otherwise this signal would use up the single shot
    // and a later cancel would go unnoticed.
    m_browser->setWaiting(true);
    // A cancel in the browser step ends the sign-in as the session does: cancelled.
    QObject::connect(m_browser.get(), &oidc::BrowserSession::waitingChanged, m_browser.get(), [this] {
        if (!m_browser->waiting() && m_answer)
            finish(ui_kit::UiResult::cancelled());
    }, Qt::SingleShotConnection);
    return answerOf(m_answer->future());
}

void FakeLoginSession::finish(const ui_kit::UiResult &result)
{
    if (!m_answer)
        return;
    // Taken out first because setWaiting(false) runs the handler from login() at once. That
    // handler finds no answer and does nothing; otherwise it would end a successful login as
    // cancelled.
    auto answer = std::exchange(m_answer, nullptr);
    m_browser->setWaiting(false);
    answer->addResult(result);
    answer->finish();
}

LoginTestBed::LoginTestBed(QObject *parent) : QObject(parent)
{
    reset(QStringLiteral("en"));
}

LoginTestBed::~LoginTestBed() = default;

int LoginTestBed::switchOffs() const
{
    // The cast holds because reset() creates the object as this type.
    return static_cast<CountingHostedServices &>(*m_hosted).switchOffs;
}

int LoginTestBed::browserCancels() const
{
    return static_cast<FakeBrowserSession *>(m_session->browserSession())->cancels;
}

void LoginTestBed::reset(const QString &language, const QVariantMap &stored)
{
    PreferenceMap values{{QStringLiteral("language"), language}};
    // Applied after the language, so a "language" entry in `stored` wins. Values are stored as
    // text, so the number 5 becomes "5".
    for (auto it = stored.begin(); it != stored.end(); ++it)
        values[it.key()] = it.value().toString();
    m_store = std::make_shared<MemoryPreferencesStore>(std::move(values));
    m_hosted = std::make_shared<CountingHostedServices>();
    m_session = std::make_shared<FakeLoginSession>();
    auto cache = test::runTask(PreferencesCache::load(m_store));
    auto container = std::make_unique<state::Container>(std::vector<state::Override>{
        preferencesCacheProvider.overrideWithValue(cache),
        hostedServicesProvider.overrideWithValue(m_hosted),
        loginSessionProvider.overrideWithValue(std::static_pointer_cast<LoginSession>(m_session)),
        analyticsClientProvider.overrideWithValue(nullptr)});
    // From here `container` holds the old one, or nothing on the first call from the constructor.
    std::swap(m_container, container);
    // The engine must have the new container before the signals below make views read from it.
    useContainer();
    // Needed on each reset, as the browser session is a new object each time.
    QObject::connect(static_cast<FakeBrowserSession *>(m_session->browserSession()),
                     &oidc::BrowserSession::waitingChanged, this, &LoginTestBed::changed);
    emit containerChanged();
    emit changed();
    // The old container goes after the views let go of it.
    if (container)
        container.release()->deleteLater();
}

// A missing key gives an invalid QVariant, undefined in QML; a value that is not text is read as a
// number.
QVariant LoginTestBed::stored(const QString &key) const
{
    const auto it = m_store->values().find(key);
    if (it == m_store->values().end())
        return {};
    const auto *text = std::get_if<QString>(&it->second);
    return text ? QVariant(*text) : QVariant(std::get<double>(it->second));
}

void LoginTestBed::failWrites(bool fail)
{
    m_store->failWrites(fail);
}

void LoginTestBed::finishLogin(const QString &type, const QString &message)
{
    // A type other than "success" or "error" cancels and drops the message. With no login open,
    // finish() does nothing.
    if (type == QLatin1String("success"))
        m_session->finish(ui_kit::UiResult::success(message));
    else if (type == QLatin1String("error"))
        m_session->finish(ui_kit::UiResult::failure(message));
    else
        m_session->finish(ui_kit::UiResult::cancelled());
    emit changed();
}

// The reset() in the constructor ran before QML had tied this object to an engine, so the
// container is handed over here.
void LoginTestBed::componentComplete()
{
    useContainer();
}

void LoginTestBed::useContainer()
{
    QQmlEngine *engine = qmlEngine(this);
    // No engine yet while the constructor runs; componentComplete() calls again.
    if (!engine)
        return;
    state::Container::setForEngine(*engine, m_container.get());
    // As the root view does: the kit's texts and the validation messages follow the language.
    connectTextsToQml(*engine, *m_container->read(currentTextsProvider));
}

}  // namespace dorvo::shell::testing

namespace {

void registerLoginTestBed()
{
    qmlRegisterType<dorvo::shell::testing::LoginTestBed>("Dorvo.Test.Login", 1, 0, "LoginTestBed");
}

}  // namespace

// Runs when the application object is constructed, so the type is registered before a test loads
// QML that imports it.
Q_COREAPP_STARTUP_FUNCTION(registerLoginTestBed)

#include "moc_login_test_bed.cpp"
