// The QML side of the account views' Quick tests: a signed-in session over the stand-in core API
// and a fake identity client, set as the container of the test's QML engine, and a fake desktop.
#include "account_fixture.h"
#include "settings_bench.h"
#include "../desktop/fake_desktop_services.h"

#include <dorvo/shell/settings/memberships.h>
#include <dorvo/shell/texts.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml>

#include <memory>

namespace dorvo::shell {

class AccountBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// The texts the views show (English).
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// Every URL handed to the platform, fully encoded.
    Q_PROPERTY(QStringList openedUrls READ openedUrls)
    /// True while the session has the user's details.
    Q_PROPERTY(bool signedIn READ signedIn)

public:
    explicit AccountBench(QObject *parent = nullptr)
        : QObject(parent), m_texts(new AppTexts(lookupAppLocalizations(QStringLiteral("en")), this))
    {
    }
    ~AccountBench() override { setDesktopServices(nullptr); }

    void classBegin() override {}
    void componentComplete() override
    {
        m_fixture = std::make_unique<test::AccountFixture>(QStringLiteral("https://id.example.invalid"));
        state::Container::setForEngine(*qmlEngine(this), &m_fixture->container());
        setDesktopServices(m_desktop);
    }

    AppTexts *texts() const { return m_texts; }
    QStringList openedUrls() const { return m_desktop->opened; }
    bool signedIn() { return m_fixture->auth()->hasUserDetails(); }

    /// Signs in a user of that name and state.
    Q_INVOKABLE void signIn(const QString &first, const QString &last, bool active)
    {
        m_fixture->signIn(test::userDetails(first.toStdString(), last.toStdString(), active));
    }
    /// Signs out.
    Q_INVOKABLE void signOut() { m_fixture->signOut(); }
    /// Replaces the signed-in user's details (a refresh of the details).
    Q_INVOKABLE void setUser(const QString &first, const QString &last, bool active)
    {
        m_fixture->auth()->updateUserDetails(test::userDetails(first.toStdString(), last.toStdString(), active));
    }
    /// The groups the server lists from now on (names; ids follow the order).
    Q_INVOKABLE void answerGroups(const QStringList &names)
    {
        nlohmann::json groups = nlohmann::json::array();
        for (int i = 0; i < names.size(); ++i)
            groups.push_back(test::groupJson("g" + std::to_string(i), names[i].toStdString()));
        m_fixture->backend().setResponse("GET", "/users/me/groups", test::jsonAnswer(groups));
    }
    /// The spaces the server lists from now on; a status of 500 and more fails the list.
    Q_INVOKABLE void answerSpaces(const QStringList &names, int status = 200)
    {
        nlohmann::json spaces = nlohmann::json::array();
        for (int i = 0; i < names.size(); ++i)
            spaces.push_back(test::spaceJson("s" + std::to_string(i), names[i].toStdString()));
        m_fixture->backend().setResponse("GET", "/spaces", test::jsonAnswer(status >= 500 ? nlohmann::json::object() : spaces, status));
    }
    /// Both lists answer only after `ms` milliseconds (with no groups and no spaces).
    Q_INVOKABLE void delayLists(int ms)
    {
        const auto wait = std::chrono::milliseconds(ms);
        m_fixture->backend().setResponse("GET", "/users/me/groups",
                                         test::CannedResponse::afterDelay(wait, test::jsonAnswer(nlohmann::json::array())));
        m_fixture->backend().setResponse("GET", "/spaces",
                                         test::CannedResponse::afterDelay(wait, test::jsonAnswer(nlohmann::json::array())));
    }
    /// The answer to a rename: the user's details with the new names.
    Q_INVOKABLE void answerRename(const QString &first, const QString &last)
    {
        test::CannedResponse answer;
        answer.body = api::apiJsonSerializers().serialize(test::userDetails(first.toStdString(), last.toStdString())).dump();
        m_fixture->backend().setResponse("PUT", "/users/me/name", answer);
    }
    /// Requests that reached the path so far.
    Q_INVOKABLE int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const auto &request : m_fixture->backend().requests())
            count += request.path == path.toStdString() ? 1 : 0;
        return count;
    }
    /// Loads the groups and spaces again.
    Q_INVOKABLE void reloadLists()
    {
        m_fixture->container().invalidate(userGroupsProvider);
        m_fixture->container().invalidate(spacesProvider);
    }
    /// Whether the groups or the spaces are alive (a page holds them, or their disposal is pending).
    Q_INVOKABLE bool listsAlive() const
    {
        return m_fixture->container().exists(userGroupsProvider) || m_fixture->container().exists(spacesProvider);
    }
    /// The identity client's calls so far.
    Q_INVOKABLE QStringList identityCalls() { return m_fixture->identityCalls(); }

private:
    AppTexts *m_texts;
    std::shared_ptr<fakes::FakeDesktopServices> m_desktop = std::make_shared<fakes::FakeDesktopServices>();
    std::unique_ptr<test::AccountFixture> m_fixture;
};

}  // namespace dorvo::shell

namespace {

void registerAccountBench()
{
    qmlRegisterType<dorvo::shell::AccountBench>("Dorvo.Test.Settings", 1, 0, "AccountBench");
    qmlRegisterType<dorvo::shell::SettingsBench>("Dorvo.Test.Settings", 1, 0, "SettingsBench");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerAccountBench)

#include "account_bench.moc"
