#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Duration.h"
#include "platform/Lifetime.h"
#include "platform/Workspace.h"

namespace quarrow {
class Runtime;
}

namespace quarrow::sim {

class ElementNode;
class WindowServer;

/** The running applications of the simulated Mac: which run, which is frontmost, and the root of each one's
    accessibility tree. Every application it launches is connected to the window server, which keeps its windows,
    menu bar and focus.

    A fresh registry runs Finder, frontmost, and this program's own process.

    Thread safety: every method may be called from any queue or from the driver. State is guarded by the world's
    lock, shared with the other rooms. */
class AppRegistry final {
public:
    struct NewApp {
        std::string bundleIdentifier;
        std::string name;
        /// Chosen by the registry when absent or taken.
        std::optional<std::int32_t> pid;
    };

    /// Activations other processes ask for are scheduled on the runtime's main queue.
    AppRegistry(std::recursive_mutex& mutex, WindowServer& windows, Runtime& runtime);
    /// Every application element becomes invalid.
    ~AppRegistry();
    AppRegistry(const AppRegistry&) = delete;
    AppRegistry& operator=(const AppRegistry&) = delete;

    /** Starts an application and answers its pid; an application already running with that bundle id answers its.
        An empty bundle id is a process without a bundle: always a new one, described without a bundle id. */
    std::int32_t launchApp(NewApp setup);
    /// Ends an application: its windows close and its elements become invalid. False when it does not run.
    bool quitApp(std::int32_t pid);
    std::optional<std::int32_t> pidOf(std::string_view bundleIdentifier) const;
    std::vector<RunningApplication> runningApps() const;
    std::optional<RunningApplication> app(std::int32_t pid) const;
    /// The application's accessibility element; hooks set on it see the keys no element of the application took.
    ElementNode* appElement(std::int32_t pid);
    /// Makes the application frontmost and brings its windows in front, keeping their order. False when not running.
    bool activate(std::int32_t pid);
    /// Makes the application frontmost and leaves every window where it is. False when not running.
    bool makeFrontmost(std::int32_t pid);
    /** An activation another process asks for (through accessibility, the workspace or a script): the application
        comes to the front with its windows after its activation latency (at once without one), or never when it
        refuses. False when it does not run. */
    bool requestActivation(std::int32_t pid);
    /// How long activations asked for take; for every application, or one bundle id.
    void setActivationLatency(Duration latency, std::optional<std::string> bundleId = std::nullopt);
    /// Activations asked for by others never bring that application to the front.
    void setActivationRefused(const std::string& bundleId);
    /// 0 when no application is frontmost.
    std::int32_t frontmostPid() const;
    /** Told, under the lock, of each change of the frontmost application (its pid, 0 for none); the hook must not
        wait on anything. */
    std::function<void(std::int32_t)> onFrontmostChange;
    std::int32_t finderPid() const;
    /// This program's own process.
    std::int32_t ownPid() const;

private:
    struct App {
        std::int32_t pid = 0;
        std::string bundleIdentifier;
        std::string name;
        std::shared_ptr<ElementNode> element;
    };

    // Under the lock.
    App* appWithPid(std::int32_t pid);
    const App* appWithPid(std::int32_t pid) const;
    /// How the workspace describes an application.
    RunningApplication describe(const App& app) const;

    std::recursive_mutex& mutex;
    WindowServer& windows;
    Runtime& runtime;
    Duration activationLatency{};
    std::map<std::string, Duration, std::less<>> activationLatencies;
    std::set<std::string, std::less<>> refusesActivation;
    /// Scheduled activations do nothing once the registry is gone.
    Lifetime lifetime;
    std::vector<App> apps;
    std::int32_t nextPid = 300;
    std::int32_t frontmost = 0;
    std::int32_t finder = 0;
    std::int32_t self = 0;
};

} // namespace quarrow::sim
