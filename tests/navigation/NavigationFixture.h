#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/MacStrategy.h"
#include "context/ContextDetector.h"
#include "navigation/NavigationPorts.h"
#include "navigation/Navigator.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "runtime/SimRuntime.h"
#include "sim/Editor.h"
#include "sim/ElementNode.h"
#include "sim/Finder.h"
#include "sim/Maya.h"
#include "sim/SimAccessibility.h"
#include "sim/SimEvents.h"
#include "sim/SimScripting.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimVolumes.h"
#include "sim/SimWorkspace.h"
#include "sim/World.h"
#include "values/FileURL.h"

namespace quarrow::test {

/** A fresh simulated Mac with Finder scripting, an editor with Open/Save dialogs, Maya, and a `MacNavigator` on its
    ports. Work runs on an accessibility queue of its own in virtual time; log lines are captured with private
    values shown. */
class NavigationFixture : public ::testing::Test {
protected:
    NavigationFixture()
    {
        world.logs().addSink(log);
        world.logs().setShowsPrivate(true);
    }

    const ContextDetector::Ports& detectorPorts() const { return strategy.detector(); }

    NavigationPorts ports() { return {detectorPorts(), world.events(), world.runtime().clock()}; }

    /// Runs `work` on the accessibility queue until it is done; answers the virtual time it took.
    Duration onQueue(const std::function<void()>& work)
    {
        bool done = false;
        Duration took{};
        axQueue->async([&] {
            auto start = world.runtime().clock().now();
            work();
            took = world.runtime().clock().now() - start;
            done = true;
        });
        world.simRuntime()->runUntil([&] { return done; }, seconds(60));
        EXPECT_TRUE(done);
        return took;
    }

    /// Navigates to a folder as the router does, then lets the applications answer what was posted.
    Duration goTo(const std::string& path, const ContextDetector::Result& target)
    {
        auto took = onQueue([&] { navigator.navigateToFolder(FileURL::fromPath(path, true), target); });
        world.advance(seconds(1));
        return took;
    }

    Duration goTo(const Place& place, const ContextDetector::Result& target)
    {
        auto took = onQueue([&] { navigator.navigateToPlace(place, target); });
        world.advance(seconds(1));
        return took;
    }

    /// A target for a window of the world (its root) or a given element, owned by `pid`.
    ContextDetector::Result target(ClickContext context, std::optional<AXElement> window, std::int32_t pid)
    {
        ContextDetector::Result result;
        result.context = context;
        result.details = "test";
        result.window = std::move(window);
        result.pid = pid;
        return result;
    }

    ContextDetector::Result windowTarget(ClickContext context, std::string_view id)
    {
        auto guard = world.lock();
        auto* node = world.windows().window(id);
        EXPECT_NE(node, nullptr) << id;
        return target(
            context, node ? std::optional(node->handle()) : std::nullopt, world.windows().windowSetup(id)->pid);
    }

    ContextDetector::Result desktopTarget()
    {
        return target(ClickContext::desktop, std::nullopt, world.apps().finderPid());
    }

    void makeFolder(const std::string& path) { world.files().createDirectories(path); }

    /// The messages of a category, in order.
    std::vector<std::string> lines(std::string_view category = "Navigate") const { return log->messages(category); }

    /// Whether some message of the category starts with `prefix`.
    bool hasLine(std::string_view prefix, std::string_view category = "Navigate") const
    {
        auto all = lines(category);
        return std::any_of(all.begin(), all.end(), [&](const std::string& line) { return line.starts_with(prefix); });
    }

    /** The keys a window (or an application's bundle id) received since the last look: "/", "return",
        "cmd-shift-g". */
    std::vector<std::string> keysTo(std::string_view target)
    {
        std::vector<std::string> names;
        for (const auto& delivery : world.events().takeDeliveries(target))
            if (delivery.name.starts_with("key:"))
                names.push_back((delivery.event.flags == (eventFlag::command | eventFlag::shift) ? "cmd-shift-"
                                        : delivery.event.flags                                   ? "flags-"
                                                                                                 : "")
                    + delivery.name.substr(4));
        return names;
    }

    sim::World world;
    std::string home = world.homeFolder();
    sim::Finder finder{world};
    sim::SimScripting scripting{world, finder};
    sim::Editor editor{world};
    sim::Maya maya{world};
    MacStrategy strategy{world.platform()};
    std::shared_ptr<CaptureLogSink> log = std::make_shared<CaptureLogSink>();
    std::shared_ptr<Queue> axQueue = world.runtime().makeQueue("test.ax", QueuePriority::userInitiated);
    Navigator& navigator = strategy.navigator();
};

} // namespace quarrow::test
