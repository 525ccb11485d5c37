#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/Workspace.h"

namespace quarrow::sim {

class AppRegistry;
}

namespace quarrow {
class Files;
}

namespace quarrow::sim {

/** The running applications of the simulated Mac, as its application registry knows them, and the URLs opened through
    it: every URL with a scheme is taken (and recorded, in order); a text without one is refused. Files shown in the
    file viewer bring Finder to the front and are recorded; the request is refused when none of them exists. */
class SimWorkspace final : public Workspace {
public:
    SimWorkspace(AppRegistry& apps, const Files& files);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override;
    bool openURL(const std::string& url) override;
    bool selectInFileViewer(const std::vector<std::string>& paths) override;

    // Control surface.
    /// The URLs opened so far, oldest first.
    std::vector<std::string> openedURLs() const;
    /// The files shown selected in the file viewer so far, oldest first.
    std::vector<std::string> revealedFiles() const;

private:
    AppRegistry& apps;
    const Files& files;
    std::vector<std::string> revealed;
    mutable std::mutex mutex;
    std::vector<std::string> opened;
};

} // namespace quarrow::sim
