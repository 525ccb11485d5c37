#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace quarrow::sim {

class AppRegistry;

/** The running applications of the simulated Mac, as its application registry knows them, and the URLs opened through
    it: every URL with a scheme is taken (and recorded, in order); a text without one is refused. */
class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(AppRegistry& apps);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override;
    bool openURL(const std::string& url) override;

    // Control surface.
    /// The URLs opened so far, oldest first.
    std::vector<std::string> openedURLs() const;

private:
    AppRegistry& apps;
    mutable std::mutex mutex;
    std::vector<std::string> opened;
};

} // namespace quarrow::sim
