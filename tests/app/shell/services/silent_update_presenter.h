#pragma once

#include <dorvo/plugins/auto_updater_plugin.h>

namespace dorvo::shell::fakes {

/// Shows nothing; the updater plugin's own tests look at what is shown.
class SilentUpdatePresenter final : public plugins::UpdatePresenter {
public:
    void showUpdateAvailable(const plugins::AppcastItem &, const QString &) override {}
    void showUpToDate(const QString &) override {}
    void showError(const QString &) override {}
};

}  // namespace dorvo::shell::fakes
