/*
 * Tracks running applications in a vector and the frontmost one by pid, so every query is a linear
 * search under the shared lock. An application enters through launchApp, which also connects its
 * root element to the window server, and leaves through quitApp, which undoes both. Activation has
 * two layers: makeFrontmost changes the pid and calls the hook, and activate adds the raising of
 * windows. Requests from other processes reach activate through requestActivation, at once or
 * after a delay. The lock is recursive because these methods call one another while holding it.
 */
#include "sim/AppRegistry.h"

#include <algorithm>

#include "platform/BuildSettings.h"
#include "platform/Runtime.h"
#include "sim/ElementNode.h"
#include "sim/WindowServer.h"

namespace quarrow::sim {

AppRegistry::AppRegistry(std::recursive_mutex& mutex, WindowServer& windows, Runtime& runtime)
    : mutex(mutex)
    , windows(windows)
    , runtime(runtime)
{
    // No hook can be set yet, so making Finder frontmost here goes unannounced.
    finder = launchApp({"com.apple.finder", "Finder", std::nullopt});
    self = launchApp({build::bundleIdentifier, build::productName, std::nullopt});
    activate(finder);
}

AppRegistry::~AppRegistry()
{
    std::lock_guard guard(mutex);
    // Others may still share ownership of an element, so each is marked detached before the list
    // lets go of it.
    for (auto& app : apps)
        app.element->setOwner(0, false);
    apps.clear();
}

std::int32_t AppRegistry::launchApp(NewApp setup)
{
    std::lock_guard guard(mutex);
    // For an application that already runs, the name and pid in the setup are ignored.
    if (auto running = pidOf(setup.bundleIdentifier))
        return *running;
    auto pid = setup.pid.value_or(0);
    // A requested pid is kept only if it is positive, unused and not the window server's.
    // Otherwise nextPid advances to the first free number: with 300 and 301 running, a request for
    // 300 gets 302, unless that is taken too.
    if (pid <= 0 || appWithPid(pid) || pid == WindowServer::windowServerPid) {
        while (appWithPid(nextPid) || nextPid == WindowServer::windowServerPid)
            ++nextPid;
        pid = nextPid++;
    }
    App app;
    app.pid = pid;
    app.bundleIdentifier = setup.bundleIdentifier;
    app.name = setup.name.empty() ? setup.bundleIdentifier : setup.name;
    app.element = ElementNode::make("AXApplication");
    app.element->setKind(ElementNode::Kind::application);
    app.element->setTitle(app.name);
    app.element->setOwner(pid, true);
    windows.connect(pid, app.element);
    apps.push_back(std::move(app));
    return pid;
}

bool AppRegistry::quitApp(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto it = std::find_if(apps.begin(), apps.end(), [&](const App& app) { return app.pid == pid; });
    if (it == apps.end())
        return false;
    windows.disconnect(pid);
    it->element->setOwner(0, false);
    apps.erase(it);
    // Cleared before the frontmost check below: when Finder itself quits, the lookup of pid 0
    // finds nothing and no application is frontmost. After any other frontmost application quits,
    // Finder takes over if it runs, but its windows are not raised.
    if (pid == finder)
        finder = 0;
    if (frontmost == pid) {
        frontmost = appWithPid(finder) ? finder : 0;
        if (onFrontmostChange)
            onFrontmostChange(frontmost);
    }
    return true;
}

std::optional<std::int32_t> AppRegistry::pidOf(std::string_view bundleIdentifier) const
{
    std::lock_guard guard(mutex);
    // Processes without a bundle id are not findable by it, which is why launchApp starts a new
    // one each time.
    if (bundleIdentifier.empty())
        return std::nullopt;
    for (const auto& app : apps)
        if (app.bundleIdentifier == bundleIdentifier)
            return app.pid;
    return std::nullopt;
}

RunningApplication AppRegistry::describe(const App& app) const
{
    std::optional<std::string> bundle;
    if (!app.bundleIdentifier.empty())
        bundle = app.bundleIdentifier;
    return {app.pid, std::move(bundle), app.name, app.pid == frontmost};
}

std::vector<RunningApplication> AppRegistry::runningApps() const
{
    std::lock_guard guard(mutex);
    std::vector<RunningApplication> out;
    for (const auto& app : apps)
        out.push_back(describe(app));
    return out;
}

std::optional<RunningApplication> AppRegistry::app(std::int32_t pid) const
{
    std::lock_guard guard(mutex);
    if (auto found = appWithPid(pid))
        return describe(*found);
    return std::nullopt;
}

ElementNode* AppRegistry::appElement(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto found = appWithPid(pid);
    return found ? found->element.get() : nullptr;
}

bool AppRegistry::activate(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    // The hook in makeFrontmost runs before the windows are raised, so it sees them in their
    // former order.
    if (!makeFrontmost(pid))
        return false;
    windows.bringForward(pid);
    return true;
}

bool AppRegistry::makeFrontmost(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    if (!appWithPid(pid))
        return false;
    const bool changed = frontmost != pid;
    frontmost = pid;
    if (changed && onFrontmostChange)
        onFrontmostChange(pid);
    return true;
}

bool AppRegistry::requestActivation(std::int32_t pid)
{
    std::lock_guard guard(mutex);
    auto* found = appWithPid(pid);
    if (!found)
        return false;
    // A refusal still answers true, so the caller can't tell it from an activation that is yet to
    // come.
    if (refusesActivation.contains(found->bundleIdentifier))
        return true;
    auto latency = activationLatency;
    // A latency set for the bundle id replaces the general one, even when it is zero.
    if (auto it = activationLatencies.find(found->bundleIdentifier); it != activationLatencies.end())
        latency = it->second;
    if (latency <= Duration{}) {
        activate(pid);
        return true;
    }
    // Only the pid is captured. activate looks it up again when the delay ends, so an application
    // that quit meanwhile is left alone.
    runtime.mainQueue().asyncAfter(latency, lifetime.guard([this, pid] { activate(pid); }));
    return true;
}

void AppRegistry::setActivationLatency(Duration latency, std::optional<std::string> bundleId)
{
    std::lock_guard guard(mutex);
    if (bundleId)
        activationLatencies[*bundleId] = latency;
    else
        activationLatency = latency;
}

void AppRegistry::setActivationRefused(const std::string& bundleId)
{
    std::lock_guard guard(mutex);
    refusesActivation.insert(bundleId);
}

std::int32_t AppRegistry::frontmostPid() const
{
    std::lock_guard guard(mutex);
    return frontmost;
}

std::int32_t AppRegistry::finderPid() const
{
    std::lock_guard guard(mutex);
    return finder;
}

std::int32_t AppRegistry::ownPid() const
{
    std::lock_guard guard(mutex);
    return self;
}

AppRegistry::App* AppRegistry::appWithPid(std::int32_t pid)
{
    for (auto& app : apps)
        if (app.pid == pid)
            return &app;
    return nullptr;
}

const AppRegistry::App* AppRegistry::appWithPid(std::int32_t pid) const
{
    for (const auto& app : apps)
        if (app.pid == pid)
            return &app;
    return nullptr;
}

} // namespace quarrow::sim
