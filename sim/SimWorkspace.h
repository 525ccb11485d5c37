#pragma once

#include "platform/Workspace.h"

namespace quarrow::sim {

class AppRegistry;

/** The running applications of the simulated Mac, as its application registry knows them. */
class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(AppRegistry& apps);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override;

private:
    AppRegistry& apps;
};

} // namespace quarrow::sim
