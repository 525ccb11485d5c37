#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "context/Detection.h"
#include "context/SystemWideElement.h"
#include "folders/FolderInfoContext.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "runtime/SimRuntime.h"
#include "sim/ElementNode.h"
#include "sim/RecordedTree.h"
#include "sim/SimAccessibility.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"

namespace quarrow::test {

/** A fresh simulated Mac with the ports detection reads through built from it (folder names, the system-wide
    element); no scripting port unless a test gives one. Log lines are captured. */
class DetectorFixture : public ::testing::Test {
protected:
    DetectorFixture() { world.logs().addSink(log); }

    Detection::Ports ports()
    {
        const auto& platform = world.platform();
        return {platform.accessibility, platform.workspace, scripting, folderInfo, world.logs(), systemWide};
    }

    /// Runs `work` on a queue of its own, as the router's accessibility queue does, until it is done.
    void onQueue(const std::function<void()>& work)
    {
        bool done = false;
        auto queue = world.runtime().makeQueue("test.ax", QueuePriority::userInitiated);
        queue->async([&] {
            work();
            done = true;
        });
        world.simRuntime()->runUntil([&] { return done; }, seconds(30));
        ASSERT_TRUE(done);
    }

    /// Loads a recording; fails the test when it does not load.
    void load(const nlohmann::json& recording)
    {
        auto error = sim::RecordedTree::load(world, recording);
        ASSERT_EQ(error, std::nullopt) << *error;
    }

    /// A handle to a window of the world.
    AXElement window(std::string_view id)
    {
        auto guard = world.lock();
        auto* node = world.windows().window(id);
        EXPECT_NE(node, nullptr) << id;
        return node ? node->handle() : AXElement();
    }

    /// The node a handle refers to, for checking which element a result names.
    static sim::ElementNode* node(const std::optional<AXElement>& element)
    {
        return element ? sim::ElementNode::from(*element).get() : nullptr;
    }

    sim::World world;
    FolderInfoContext folderInfo{
        world.platform().system, world.platform().volumes, world.platform().localizer, world.runtime().makeLock()};
    SystemWideElement systemWide{world.platform().accessibility, world.runtime()};
    Scripting* scripting = nullptr;
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
};

/// A recording of one application with one window.
inline nlohmann::json oneWindow(const std::string& bundleIdentifier, nlohmann::json window)
{
    return {{"applications",
        nlohmann::json::array({{{"bundleIdentifier", bundleIdentifier}, {"name", "App"},
            {"windows", nlohmann::json::array({std::move(window)})}}})}};
}

} // namespace quarrow::test
