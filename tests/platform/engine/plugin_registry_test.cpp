/*
 * Checks that the plugin registry gives out one registrar per key and owns the plugins added
 * through it. RecordingPlugin writes its name to a list when destroyed, which makes the order of
 * release visible.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/plugin_registry.h>

#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dorvo::engine {
namespace {

class RecordingPlugin : public Plugin {
public:
    RecordingPlugin(std::vector<QString> &destroyed, QString name)
        : m_destroyed(destroyed), m_name(std::move(name))
    {
    }
    ~RecordingPlugin() override { m_destroyed.push_back(m_name); }

private:
    // A reference to the test's list, which has to outlive the plugin because the destructor
    // writes to it.
    std::vector<QString> &m_destroyed;
    QString m_name;
};

TEST(PluginRegistry, OneRegistrarPerKeyHandingOutTheEnginesMessengerAndView)
{
    BinaryMessenger messenger;
    QWindow view;
    EnginePluginRegistry registry(&messenger, &view);

    PluginRegistrar *first = registry.registrarForPlugin("FirstPlugin");
    PluginRegistrar *second = registry.registrarForPlugin("SecondPlugin");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->messenger(), &messenger);
    EXPECT_EQ(first->view(), &view);

    // A key can be claimed once; a repeated request yields null instead of the existing registrar,
    // and the key is not listed twice.
    EXPECT_EQ(registry.registrarForPlugin("FirstPlugin"), nullptr);
    EXPECT_EQ(registry.pluginKeys(), (QStringList{"FirstPlugin", "SecondPlugin"}));
}

TEST(PluginRegistry, OwnsPluginsAndReleasesThemInReverseOrder)
{
    // Declared outside the scope below, so it is still there when the registry's destruction
    // releases the plugins.
    std::vector<QString> destroyed;
    {
        BinaryMessenger messenger;
        EnginePluginRegistry registry(&messenger, nullptr);
        registry.registrarForPlugin("A")->addPlugin(std::make_unique<RecordingPlugin>(destroyed, "a1"));
        PluginRegistrar *b = registry.registrarForPlugin("B");
        b->addPlugin(std::make_unique<RecordingPlugin>(destroyed, "b1"));
        b->addPlugin(std::make_unique<RecordingPlugin>(destroyed, "b2"));
        EXPECT_TRUE(destroyed.empty());
    }
    // The reversal covers registrars as well as plugins: B goes before A, and within B the later
    // b2 before b1.
    EXPECT_EQ(destroyed, (std::vector<QString>{"b2", "b1", "a1"}));
}

}  // namespace
}  // namespace dorvo::engine
