#include "sim/SimWorkspace.h"

#include <algorithm>
#include <cctype>

#include "sim/AppRegistry.h"

namespace quarrow::sim {

SimWorkspace::SimWorkspace(AppRegistry& apps)
    : apps(apps)
{
}

std::vector<RunningApplication> SimWorkspace::runningApplications() const
{
    return apps.runningApps();
}

std::optional<RunningApplication> SimWorkspace::application(std::int32_t pid) const
{
    return apps.app(pid);
}

std::optional<RunningApplication> SimWorkspace::frontmostApplication() const
{
    return apps.app(apps.frontmostPid());
}

bool SimWorkspace::activate(std::int32_t pid)
{
    return apps.requestActivation(pid);
}

std::int32_t SimWorkspace::currentProcessId() const
{
    return apps.ownPid();
}

bool SimWorkspace::openURL(const std::string& url)
{
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    const bool isScheme = std::all_of(url.begin(), url.begin() + std::ptrdiff_t(colon),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
    if (!isScheme)
        return false;
    std::lock_guard guard(mutex);
    opened.push_back(url);
    return true;
}

std::vector<std::string> SimWorkspace::openedURLs() const
{
    std::lock_guard guard(mutex);
    return opened;
}

} // namespace quarrow::sim
