/*
 * Each set() stacks the variable's earlier state, and the destructor unwinds that stack.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace dorvo::test {

/// Sets environment variables for one test and restores them (or their absence) afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const char *name, const QByteArray &value) { set(name, value); }
    ~ScopedEnvironment()
    {
        // Newest first, so a variable set twice ends on its oldest saved value, not on the one
        // from the first set().
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    void set(const char *name, const QByteArray &value)
    {
        m_saved.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value);
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name's characters must outlive this object; a string
        // literal does.
        const char *name;
        bool had;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

}  // namespace dorvo::test
