#pragma once

#include "platform/Workspace.h"

namespace quarrow::sim {

class World;

/** The running applications of a simulated world. */
class SimWorkspace final : public Workspace {
public:
    explicit SimWorkspace(World& world);

    std::vector<RunningApplication> runningApplications() const override;
    std::optional<RunningApplication> application(std::int32_t pid) const override;
    std::optional<RunningApplication> frontmostApplication() const override;
    bool activate(std::int32_t pid) override;
    std::int32_t currentProcessId() const override;

private:
    World& world;
};

} // namespace quarrow::sim
