#pragma once

#include <memory>

namespace dorvo::state {

/// Tells a waiting operation whether its owner (a notifier or a build) still lives. Copy it into
/// the coroutine before the first co_await and check it after every co_await before touching
/// the owner: the owner may be gone, so the check must not go through it.
class AliveToken {
public:
    AliveToken() = default;
    explicit AliveToken(std::shared_ptr<const bool> flag) : m_flag(std::move(flag)) {}

    /// True while the owner lives.
    bool alive() const { return m_flag && *m_flag; }
    explicit operator bool() const { return alive(); }

private:
    std::shared_ptr<const bool> m_flag;
};

}  // namespace dorvo::state
