#pragma once

#include <dorvo/plugins/keychain_backend.h>

#include <QHash>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>

namespace dorvo::test {

/// A keyring in memory that answers each call after a delay of its kind and applies the call
/// only when it answers, as a keyring over D-Bus does. It records the calls and how many ran at
/// once; scripted outcomes replace the next answers.
class FakeKeychain final : public plugins::KeychainBackend {
public:
    struct State {
        QHash<QString, QString> values;
        QStringList calls;
        int running = 0;
        int mostRunning = 0;
        /// Delay in ms per call kind ("read", "write", "delete"); 0 by default.
        std::map<QString, int> delays;
        /// Outcomes for the next calls, in order; a call without one behaves like a keyring.
        std::deque<Outcome> scripted;
    };

    explicit FakeKeychain(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    void read(const QString &key, Callback done) override
    {
        run(QStringLiteral("read"), key, [state = m_state, key]() -> Answer {
            const auto found = state->values.constFind(key);
            if (found == state->values.cend())
                return {Outcome::NotFound, {}, {}};
            return {Outcome::Done, *found, {}};
        }, std::move(done));
    }

    void write(const QString &key, const QString &value, Callback done) override
    {
        run(QStringLiteral("write"), key, [state = m_state, key, value]() -> Answer {
            state->values.insert(key, value);
            return {};
        }, std::move(done));
    }

    void remove(const QString &key, Callback done) override
    {
        run(QStringLiteral("delete"), key, [state = m_state, key]() -> Answer {
            return {state->values.remove(key) ? Outcome::Done : Outcome::NotFound, {}, {}};
        }, std::move(done));
    }

private:
    template <typename Apply>
    void run(const QString &kind, const QString &key, Apply apply, Callback done)
    {
        m_state->calls.append(kind + QLatin1Char(' ') + key);
        m_state->mostRunning = std::max(m_state->mostRunning, ++m_state->running);
        const auto delay = m_state->delays.find(kind);
        QTimer::singleShot(delay == m_state->delays.end() ? 0 : delay->second,
                           [state = m_state, apply = std::move(apply), done = std::move(done)] {
                               --state->running;
                               if (!state->scripted.empty()) {
                                   const Outcome outcome = state->scripted.front();
                                   state->scripted.pop_front();
                                   done({outcome, {}, QStringLiteral("scripted")});
                                   return;
                               }
                               done(apply());
                           });
    }

    std::shared_ptr<State> m_state;
};

}  // namespace dorvo::test
