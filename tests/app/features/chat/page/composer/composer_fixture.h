/*
 * Wires a state container to test doubles, so that chat code reading its providers meets fakes
 * without knowing it. API calls go to a local backend with prepared answers, while opening an
 * answer stream contacts no server: it makes a FakeStream that the test drives by hand and finds
 * in streams. The fakes are shared between the fixture and the container, so a change made through
 * the fixture reaches the code under test. Desktop services are set globally, so the fixture
 * constructed last decides which ones are in use.
 */
#pragma once

// The composer's surroundings for its Quick tests and its viewer: the conversation state over the
// stand-in core API with a fake answer stream, a hand-driven frame clock, a remote configuration
// whose privacy-policy address the test sets, and desktop services that record what they open.
#include "../../state/chat_fixture.h"
#include "../../../../shell/desktop/fake_desktop_services.h"

#include <dorvo/shell/remote_config.h>

#include <memory>

namespace dorvo::chat::testing {

/// A remote configuration whose privacy-policy address is the fixture's.
class FixedConfig final : public shell::ConfigNotifier {
public:
    explicit FixedConfig(std::shared_ptr<QString> privacyPolicy) : m_privacyPolicy(std::move(privacyPolicy)) {}

protected:
    // Reads the address anew on each build. After changing the shared string, invalidate the
    // config provider, or the model built earlier keeps the old address.
    shell::ConfigModel build() override
    {
        shell::ConfigModel model = shell::ConfigModel::defaults();
        shell::UrlConfigModel urls = model.urlConfig->value();
        urls.privacyPolicy = *m_privacyPolicy;
        model.urlConfig = std::make_shared<shell::RemoteConfigEntry<shell::UrlConfigModel>>(model.urlConfig->key(), urls);
        return model;
    }

private:
    std::shared_ptr<QString> m_privacyPolicy;
};

struct ComposerFixture {
    ComposerFixture() : container(overrides())
    {
        // Empty lists and default settings let the views load; a test replaces single answers
        // later.
        backend.setResponse("GET", "/chat/threads", ok(pageJson({}, false, std::nullopt)));
        backend.setResponse("GET", "/chat/settings", ok(settingsJson()));
        backend.setResponse("GET", "/focus-rooms", ok(json::array()));
        backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(json::array()));
        shell::setDesktopServices(desktop);
    }
    // Runs before the members are destroyed, so the pause passes while the backend and the
    // container still exist.
    ~ComposerFixture()
    {
        shell::setDesktopServices(nullptr);
        ChatFixture::pause(std::chrono::milliseconds(100));
    }

    // The lambdas keep this, so the fixture must stay at its address for as long as the container
    // lives.
    std::vector<state::Override> overrides()
    {
        return {shell::apiClientProvider.overrideWith([this](state::Ref) {
                    return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {},
                                                     QStringLiteral("token"));
                }),
                shell::currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
                chatTokenCheckProvider.overrideWithValue([this]() { return ChatFixture::tokenAnswer(tokenValid); }),
                frameClockProvider.overrideWithValue(clock),
                shell::configProvider.overrideWith(
                    [this](state::Ref) { return std::make_unique<FixedConfig>(privacyPolicy); }),
                chatStreamOpenerProvider.overrideWithValue(
                    [this](const api::ApiClient &, std::shared_ptr<ChatStreamCancelHandle> handle,
                           const api::ChatStreamRequestDto &request,
                           ChatStreamListener listener) -> std::unique_ptr<ChatStreamSubscription> {
                        auto stream = std::make_shared<FakeStream>();
                        stream->handle = handle;
                        stream->request = request;
                        stream->listener = std::move(listener);
                        // The outer optional is set once the stream is cancelled; the inner one is
                        // empty if no reason was given.
                        handle->listen([stream](const std::optional<QString> &reason) { stream->cancelReason = reason; });
                        streams.push_back(stream);
                        return std::make_unique<FakeSubscription>(stream);
                    })};
    }

    test::CoreApiBackend backend;
    std::shared_ptr<FakeFrameClock> clock = std::make_shared<FakeFrameClock>();
    std::shared_ptr<QString> privacyPolicy = std::make_shared<QString>(QStringLiteral("https://example.invalid/privacy"));
    std::shared_ptr<shell::fakes::FakeDesktopServices> desktop = std::make_shared<shell::fakes::FakeDesktopServices>();
    // Read at each token check, so a test can change it midway.
    bool tokenValid = true;
    // In the order they were opened, the latest at the back.
    std::vector<std::shared_ptr<FakeStream>> streams;
    // Declared last: overrides() copies the clock, which must exist by then, and the container is
    // destroyed before the fakes it uses.
    state::Container container;
};

}  // namespace dorvo::chat::testing
