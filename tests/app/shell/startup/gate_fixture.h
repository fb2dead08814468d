#pragma once

#include "../fake_crash_reporter.h"
#include "startup_fakes.h"

#include <dorvo/oidc/secure_store.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/desktop/engine_services.h>
#include <dorvo/shell/downloads/downloads.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/services/service_fakes.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/startup/first_frame.h>
#include <dorvo/shell/startup/text_scale.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app_modules.h"

namespace dorvo::shell::test_startup {

/// The session's identity client as the test holds it: its restore can wait at a gate.
struct SessionControl {
    bool holdRestore = false;
    fakes::FakeUserManager *manager = nullptr;
};

/// How a fixture starts.
struct GateStart {
    /// The session's first restore waits until the test opens it.
    bool holdRestore = false;
    /// The package information (so the user agent) waits until the test opens it.
    bool holdUserAgent = false;
    /// The first connectivity check waits until the test opens it.
    bool holdConnectivity = false;
    /// The user agent fails.
    bool userAgentFails = false;
    /// The desktop's text scale.
    double textScale = 1.0;
    /// The stored language.
    QString language = QStringLiteral("en");
};

/// A QML engine and an app-wide container whose platform, session, analytics, updater, transfer
/// manager and crash reporter are fakes, with the first frame held on a fake binding. QML
/// warnings are collected; a test that prints one fails.
class GateFixture {
public:
    explicit GateFixture(GateStart start, std::vector<state::Override> more = {})
        : platform(std::make_shared<fakes::HeldPlatformInfo>()),
          binding(std::make_shared<fakes::FakeFrameBinding>()),
          reporter(std::make_shared<fakes::FakeCrashReporter>(false)),
          analytics(std::make_shared<FakeAnalyticsClient>()),
          updater(std::make_shared<FakeAutoUpdaterClient>()),
          transfers(std::make_shared<fakes::FakeTransferManagerClient>()),
          textScale(std::make_shared<fakes::FixedTextScale>(start.textScale)),
          session(std::make_shared<SessionControl>()),
          store(std::make_shared<MemoryPreferencesStore>(PreferenceMap{{QStringLiteral("language"), start.language}})),
          cache(test::runTask(PreferencesCache::load(store)))
    {
        if (start.holdUserAgent)
            platform->packageGate.close();
        if (start.holdConnectivity)
            platform->connectivityGate.close();
        platform->packageFails = start.userAgentFails;
        session->holdRestore = start.holdRestore;
        std::vector<state::Override> overrides = defaultOverrides();
        for (state::Override &entry : more)
            overrides.push_back(std::move(entry));
        container = std::make_unique<state::Container>(std::move(overrides));

        dorvo::app::importQmlModules();
        engine.addImportPath(QStringLiteral("qrc:/"));
        warnings = std::make_shared<QStringList>();
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [list = warnings](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                list->append(error.toString());
        });
        state::Container::setForEngine(engine, container.get());
        EngineServices::install(engine, std::make_unique<EngineServices>(nullptr, updater));
        releaseFirstFrame();
        holdFirstFrame(binding);
    }

    ~GateFixture()
    {
        releaseFirstFrame();
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    /// Creates `qml` (its root fills an 1280×800 window) and lets the first turns run.
    void load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/startup_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("width"), 1280}, {QStringLiteral("height"), 800}})));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(1280, 800);
        root->setParentItem(window.contentItem());
        fakes::settle();
    }

    /// The gate (the root, or the item of that name inside it); null before load() has made it.
    QObject *gate() const
    {
        if (!root)
            return nullptr;
        return root->objectName() == QLatin1String("startupGate")
                   ? root.get()
                   : root->findChild<QObject *>(QStringLiteral("startupGate"));
    }
    /// The gate's state object (StartupGate's gateState).
    QObject *gateState() const
    {
        QObject *found = gate();
        return found ? found->property("gateState").value<QObject *>() : nullptr;
    }
    bool ready() const { return gateState() && gateState()->property("ready").toBool(); }
    bool dependenciesReady() const { return gateState()->property("dependenciesReady").toBool(); }
    bool criticalDone() const { return gateState()->property("criticalDone").toBool(); }
    /// The gate's built app, or null.
    QQuickItem *appItem() const
    {
        QObject *found = gate();
        return found ? found->property("appItem").value<QQuickItem *>() : nullptr;
    }

    /// Lets the held session restore finish.
    void finishRestore()
    {
        ASSERT_NE(session->manager, nullptr);
        session->manager->initializeGate.open();
        fakes::settle();
    }

    std::shared_ptr<fakes::HeldPlatformInfo> platform;
    std::shared_ptr<fakes::FakeFrameBinding> binding;
    std::shared_ptr<fakes::FakeCrashReporter> reporter;
    std::shared_ptr<FakeAnalyticsClient> analytics;
    std::shared_ptr<FakeAutoUpdaterClient> updater;
    std::shared_ptr<fakes::FakeTransferManagerClient> transfers;
    std::shared_ptr<fakes::FixedTextScale> textScale;
    std::shared_ptr<SessionControl> session;
    std::shared_ptr<MemoryPreferencesStore> store;
    std::shared_ptr<PreferencesCache> cache;
    std::unique_ptr<state::Container> container;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    std::shared_ptr<QStringList> warnings;

private:
    std::vector<state::Override> defaultOverrides()
    {
        const std::shared_ptr<SessionControl> control = session;
        UserManagerFactory factory = [control](oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> tokens,
                                               std::shared_ptr<oidc::BrowserSession>) -> std::unique_ptr<oidc::UserManager> {
            auto manager = std::make_unique<fakes::FakeUserManager>(std::move(config), std::move(tokens));
            if (control->holdRestore)
                manager->initializeGate.close();
            control->manager = manager.get();
            return manager;
        };
        return {
            preferencesCacheProvider.overrideWithValue(cache),
            platformInfoProvider.overrideWithValue(platform),
            analyticsClientProvider.overrideWithValue(analytics),
            crashReporterProvider.overrideWithValue(reporter),
            transferManagerClientProvider.overrideWithValue(transfers),
            textScaleSourceProvider.overrideWithValue(textScale),
            secureStoreProvider.overrideWithValue(std::make_shared<oidc::MemorySecureStore>()),
            browserSessionProvider.overrideWithValue(std::make_shared<fakes::FakeBrowserSession>()),
            userManagerFactoryProvider.overrideWithValue(factory),
            router::routerProvider.overrideWith(&buildAppRouter),
        };
    }
};

/// The gate alone, holding a plain stand-in for the root view.
inline const QByteArray kGateWithStandIn = R"(
import QtQuick
import Dorvo.Shell.Startup
StartupGate {
    app: Component { Item { objectName: "standInApp" } }
}
)";

}  // namespace dorvo::shell::test_startup
