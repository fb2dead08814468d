/*
 * Gives QML view tests a fresh PageFixture for each start() and installs its container in the QML
 * engine. Later calls go to the newest fixture: navigation to its router, canned answers to its
 * backend, and width queries to its cache and store. The calls that drive or query a fixture need
 * an earlier start(), which componentComplete() makes once QML has finished creating the bench.
 */
#include "page_bench.h"

#include "page_fixture.h"

#include <dorvo/shell/texts.h>

#include <QQmlEngine>

namespace dorvo::chat::testing {

namespace {

test::CannedResponse answer(int status, const json &body, int delayMs)
{
    // With a status other than 200 the body is dropped and an error is answered: 404 carries
    // not_found, the rest internal_error.
    test::CannedResponse response = status == 200 ? ok(body) : apiError(status, status == 404 ? "not_found" : "internal_error");
    if (delayMs > 0) {
        response.fault = test::CannedResponse::Fault::SlowHeaders;
        response.delay = std::chrono::milliseconds(delayMs);
    }
    return response;
}

}  // namespace

PageBench::PageBench(QObject *parent) : QObject(parent) {}

PageBench::~PageBench()
{
    // The engine must let go of the container before m_fixtures is destroyed, which happens right
    // after this body. A bench made outside QML has no engine.
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, nullptr);
}

router::Router *PageBench::router() const
{
    // Bindings can read the property before the first start().
    if (m_fixtures.empty())
        return nullptr;
    return m_fixtures.back()->container.read(router::routerProvider).get();
}

void PageBench::componentComplete() { start(); }

void PageBench::start(double chatWidth, const QString &language)
{
    shell::PreferenceMap preferences{{QStringLiteral("language"), language}};
    if (chatWidth >= 0)
        preferences.emplace(QStringLiteral("chatWidth"), chatWidth);
    auto fixture = std::make_unique<PageFixture>(preferences);
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, &fixture->container);
    // Moving the unique_ptr leaves the fixture where it is, so the engine's pointer stays good.
    // router() reads the last entry, so this has to come before the connect.
    m_fixtures.push_back(std::move(fixture));
    connect(router(), &router::Router::locationChanged, this, &PageBench::locationChanged);
    if (m_texts)
        m_texts->deleteLater();
    m_texts = new shell::AppTexts(shell::lookupAppLocalizations(language), this);
    ChatFixture::settle();
    // Sent last, so bindings on router and texts read the new objects.
    emit started();
}

void PageBench::go(const QString &location) { m_fixtures.back()->go(location); }

QString PageBench::location() const { return m_fixtures.back()->location(); }

void PageBench::answerThread(int status, const QString &title, int delayMs)
{
    // The thread is t1 whatever id the request names.
    m_fixtures.back()->backend.setResponse("GET", "/chat/threads/{chatThreadId}",
                                           answer(status, threadJson("t1", title.toStdString()), delayMs));
}

void PageBench::answerHistory(int status, int messages, int delayMs)
{
    // With messages at 2 the list holds Question 0 and Question 1; with 0 it is empty.
    json list = json::array();
    for (int i = 0; i < messages; ++i)
        list.push_back({{"role", "USER"}, {"content", "Question " + std::to_string(i)},
                        {"createdAt", "2024-03-07T10:00:00.000Z"},
                        {"metadata", {{"sources", json::array()}}}});
    m_fixtures.back()->backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", answer(status, list, delayMs));
}

void PageBench::answerFocusRoom(int status, const QString &title, int delayMs)
{
    m_fixtures.back()->backend.setResponse("GET", "/focus-rooms/{focusRoomId}",
                                           answer(status, focusRoomJson("r1", title.toStdString()), delayMs));
}

double PageBench::storedChatWidth() const
{
    // Reads the cache, while chatWidthWrites() counts at the store behind it.
    return m_fixtures.back()->cache->getDouble(QStringLiteral("chatWidth")).value_or(-1);
}

}  // namespace dorvo::chat::testing

namespace dorvo::chat::testing {

int PageBench::chatWidthWrites() const
{
    int count = 0;
    for (const auto &write : m_fixtures.back()->store->writes())
        count += write.key == QStringLiteral("chatWidth") ? 1 : 0;
    return count;
}

}  // namespace dorvo::chat::testing

#include "moc_page_bench.cpp"
