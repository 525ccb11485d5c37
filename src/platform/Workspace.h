#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

/// A running application as the workspace describes it.
struct RunningApplication {
    std::int32_t pid = 0;
    /// Absent for a process without a bundle.
    std::optional<std::string> bundleIdentifier;
    std::string name;
    bool isActive = false;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

/** Posted on the platform's notification center when another application becomes frontmost, with its process id under
    `activatedProcessKey` (an integer). A workspace that cannot tell posts nothing. */
inline constexpr const char* workspaceDidActivateApplication = "NSWorkspaceDidActivateApplicationNotification";
inline constexpr const char* activatedProcessKey = "pid";

/** The running applications and which one is active. Safe to use from any queue. */
class Workspace {
public:
    virtual ~Workspace() = default;
    /// Every running application, in launch order.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    /// The application with that process id; absent when none runs.
    virtual std::optional<RunningApplication> application(std::int32_t pid) const = 0;
    /// The application that receives key events; absent for a moment while none is.
    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    /// Makes the application frontmost, its windows in front; false when it does not run.
    virtual bool activate(std::int32_t pid) = 0;
    /// This process's own id.
    virtual std::int32_t currentProcessId() const = 0;
    /** Opens `url` with the application the system assigns to its scheme (a mail program for "mailto", the system
        settings for their own scheme, a browser for web pages); returns at once. False when none takes it. */
    virtual bool openURL(const std::string& url) = 0;
    /** Shows the files in a window of the file viewer, selected, and brings it to the front; returns at once. False
        when none of them exists. */
    virtual bool selectInFileViewer(const std::vector<std::string>& paths) = 0;
};

} // namespace quarrow
