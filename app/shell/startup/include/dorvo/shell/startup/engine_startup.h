#pragma once

#include "dorvo/shell/startup/app_startup.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/engine_api.h>

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace dorvo::shell {

/// The UI binding of the engine's view: its first-frame deferrals, as long as the view lives.
class EngineFrameBinding final : public FrameBinding {
public:
    explicit EngineFrameBinding(engine::EngineApi &api);
    void deferFirstFrame() override;
    void allowFirstFrame() override;

private:
    engine::EngineApi *m_api;
    // The engine's view is a QObject; a binding that outlives it does nothing.
    QPointer<QObject> m_view;
};

/// The start-up over the engine: the plugins behind App's end of the channels, the engine's QML
/// engine, and the root view the view tree runs in (Main.qml's root, whose runViewTree() it calls).
class EngineStartupHost final : public StartupHost {
public:
    EngineStartupHost(engine::EngineApi &api, QQuickItem *rootView);

    std::shared_ptr<FrameBinding> uiBinding() override;
    QCoro::Task<void> initializeWindowManager() override;
    void installErrorHooks() override;
    std::shared_ptr<PreferencesStore> preferencesStore() override;
    void installPreferencesCache(std::shared_ptr<PreferencesCache> cache) override;
    QCoro::Task<bool> startCrashReporting(CrashReportingOptions options) override;
    QCoro::Task<void> startAnalytics(AnalyticsConfig config) override;
    QCoro::Task<void> initializeAnimationRuntime() override;
    void runViewTree() override;

private:
    std::shared_ptr<FrameBinding> m_binding;
    QPointer<engine::BinaryMessenger> m_messenger;
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_rootView;
};

}  // namespace dorvo::shell
