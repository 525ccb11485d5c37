/*
 * Answers workspace queries by handing each to the application registry, and simulates opening
 * URLs and revealing files by writing them to two lists. Nothing is launched; callers read the
 * lists back as copies. One mutex guards both lists, and the application queries do not take it.
 */
#include "sim/SimWorkspace.h"

#include <algorithm>
#include <cctype>

#include "platform/Files.h"
#include "sim/AppRegistry.h"

namespace quarrow::sim {

SimWorkspace::SimWorkspace(AppRegistry& apps, const Files& files)
    : apps(apps)
    , files(files)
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

// For example, "mailto:a" is recorded, while "9p:a", ":a" and "a b:c" are refused.
bool SimWorkspace::openURL(const std::string& url)
{
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    const auto colon = url.find(':');
    // An empty text has no colon, so url[0] is not read for it. The cast is needed because
    // std::isalpha is undefined for negative char values.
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

bool SimWorkspace::selectInFileViewer(const std::vector<std::string>& paths)
{
    std::vector<std::string> shown;
    for (const auto& path : paths)
        if (files.exists(path))
            shown.push_back(path);
    if (shown.empty())
        return false;
    {
        // The block ends the lock before Finder is activated, so no registry code runs while this
        // mutex is held.
        std::lock_guard guard(mutex);
        revealed.insert(revealed.end(), shown.begin(), shown.end());
    }
    // Without a running Finder the files still count as shown.
    if (const auto finder = apps.pidOf("com.apple.finder"))
        apps.requestActivation(*finder);
    return true;
}

std::vector<std::string> SimWorkspace::revealedFiles() const
{
    std::lock_guard guard(mutex);
    return revealed;
}

std::vector<std::string> SimWorkspace::openedURLs() const
{
    std::lock_guard guard(mutex);
    return opened;
}

} // namespace quarrow::sim
