// The QML side of the composer controls' Quick tests: a container over the stand-in core API
// with the app's router, set for the test's QML engine, and the server's answers the tests choose.
#include "lookup_fixtures.h"
#include "../../../../shell/sample_user.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/focus_rooms/http_tools.h>
#include <dorvo/api.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml>

#include <memory>

namespace dorvo::test {

using namespace fixtures;

namespace {

/// The signed-in user's details as the test chose them.
class BenchUserDetails : public shell::CurrentUserDetailsNotifier {
public:
    explicit BenchUserDetails(std::optional<api::UserDetailsDto> user) : m_user(std::move(user)) {}

protected:
    std::optional<api::UserDetailsDto> build() override { return m_user; }

private:
    std::optional<api::UserDetailsDto> m_user;
};

}  // namespace

class SourcesBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// The texts the views show (English).
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// The router's location.
    Q_PROPERTY(QString location READ location)

public:
    explicit SourcesBench(QObject *parent = nullptr)
        : QObject(parent), m_texts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("en")), this))
    {
        m_backend.setResponse("GET", "/spaces", answer(200, Json::array({space("t1", "Legal"), space("t2", "Marketing")})));
        m_backend.setResponse("GET", "/http-tools", answer(200, Json::array()));
    }
    ~SourcesBench() override
    {
        if (QQmlEngine *engine = qmlEngine(this))
            state::Container::setForEngine(*engine, nullptr);
    }

    void classBegin() override {}
    void componentComplete() override { restart(); }

    shell::AppTexts *texts() const { return m_texts; }
    QString location() const { return m_router ? m_router->location() : QString(); }

    /// A fresh container (and so fresh conversations), set for the engine; nobody's details are known.
    Q_INVOKABLE void restart() { restartWith(std::nullopt); }
    /// restart() with the details of a signed-in user of these names.
    Q_INVOKABLE void restartSignedInAs(const QString &firstName, const QString &lastName)
    {
        restartWith(sampleUser("u1", firstName.toStdString(), lastName.toStdString()));
    }

    void restartWith(std::optional<api::UserDetailsDto> user)
    {
        auto container = std::make_unique<state::Container>(std::vector<state::Override>{
            shell::currentUserDetailsProvider.overrideWith(
                [user](state::Ref) { return std::make_unique<BenchUserDetails>(user); }),
            shell::apiClientProvider.overrideWith([this](state::Ref) {
                return api::createTokenApiClient({m_backend.baseUrl(), QStringLiteral("test-agent")}, {},
                                                 QStringLiteral("token"));
            }),
            router::routerProvider.overrideWith(&shell::buildAppRouter),
            shell::isLoggedInProvider.overrideWithValue(true),
            shell::hasConnectivityProvider.overrideWithValue(true),
            shell::currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
            knowledge::privateSpaceIdProvider.overrideWithValue(QStringLiteral("personal")),
            textsIn(QStringLiteral("en")),
        });
        m_router = container->read(router::routerProvider);
        if (QQmlEngine *engine = qmlEngine(this))
            state::Container::setForEngine(*engine, container.get());
        m_containers.push_back(std::move(container));
    }

    /// True once the new chat's settings stand: the last used ones have been asked for, so they no
    /// longer replace what a test sets.
    Q_INVOKABLE bool settingsSettled() const
    {
        if (m_containers.empty() || !m_containers.back()->exists(chat::lastChatSettingsProvider))
            return false;
        return !m_containers.back()->read(chat::lastChatSettingsProvider)->state().isLoading();
    }
    /// True while the tool list is held or its disposal is pending (a menu that opens then shows
    /// the list it has instead of loading it again).
    Q_INVOKABLE bool toolsAlive() const
    {
        return !m_containers.empty() && m_containers.back()->exists(focus_rooms::httpToolsProvider);
    }
    /// The tools the server lists from now on, each answer `delayMs` late.
    Q_INVOKABLE void answerTools(const QStringList &names, int delayMs = 0)
    {
        Json tools = Json::array();
        for (const QString &name : names)
            tools.push_back(tool(name.toLower().toStdString(), name.toStdString()));
        m_backend.setResponse("GET", "/http-tools",
                              delayMs > 0 ? CannedResponse::afterDelay(std::chrono::milliseconds(delayMs), answer(200, tools))
                                          : answer(200, tools));
    }
    /// The tool list fails with a server error from now on.
    Q_INVOKABLE void failTools()
    {
        m_backend.setResponse("GET", "/http-tools",
                              answer(500, Json{{"messageKey", "unknown.key"}, {"messageFallback", "Server down"}}));
    }
    /// The focus rooms the server lists from now on: "title" or "title@ISO time" of last use.
    Q_INVOKABLE void answerRooms(const QStringList &rooms)
    {
        Json list = Json::array();
        for (const QString &entry : rooms) {
            const QString title = entry.section(QLatin1Char('@'), 0, 0);
            Json room = {{"id", title.toLower().toStdString()}, {"title", title.toStdString()}, {"description", ""},
                         {"instructions", ""},  {"owner", user()},                 {"files", Json::array()},
                         {"isFavorite", false}, {"myPermission", "OWNER"},          {"accessPermissions", noAccess()}};
            if (entry.contains(QLatin1Char('@')))
                room["lastUsedAt"] = entry.section(QLatin1Char('@'), 1).toStdString();
            list.push_back(room);
        }
        m_backend.setResponse("GET", "/focus-rooms", answer(200, list));
    }
    /// The focus-room list fails with a server error from now on.
    Q_INVOKABLE void failRooms()
    {
        m_backend.setResponse("GET", "/focus-rooms",
                              answer(500, Json{{"messageKey", "unknown.key"}, {"messageFallback", "Server down"}}));
    }
    /// The children of every folder from now on: `count` documents numbered from `from`, and a
    /// next page when `hasNext`.
    Q_INVOKABLE void answerChildren(int from, int count, bool hasNext)
    {
        Json items = Json::array();
        for (int i = from; i < from + count; ++i)
            items.push_back(file("doc" + std::to_string(i), "Document " + std::to_string(i)));
        Json page = {{"items", items}, {"hasNextPage", hasNext}, {"hasPreviousPage", from > 0}};
        if (hasNext)
            page["nextPageToken"] = "after" + std::to_string(from + count);
        m_backend.setResponse("GET", "/resources", answer(200, page));
    }
    /// The details of every resource from now on: a document of that name and indexing status.
    Q_INVOKABLE void answerDocument(const QString &name, const QString &status)
    {
        m_backend.setResponse("GET", "/resources/{resourceId}",
                              answer(200, fileDetails("doc", name.toStdString(), status.toStdString())));
    }
    /// The targets (path and query) of the children requests so far.
    Q_INVOKABLE QStringList childRequests() const
    {
        QStringList targets;
        for (const auto &request : m_backend.requests())
            if (request.path == "/resources")
                targets.append(QString::fromStdString(request.target));
        return targets;
    }

private:
    shell::AppTexts *m_texts;
    CoreApiBackend m_backend;
    std::shared_ptr<router::Router> m_router;
    std::vector<std::unique_ptr<state::Container>> m_containers;
};

}  // namespace dorvo::test

namespace {

void registerSourcesBench()
{
    qmlRegisterType<dorvo::test::SourcesBench>("Dorvo.Test.Sources", 1, 0, "SourcesBench");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerSourcesBench)

#include "sources_bench.moc"
