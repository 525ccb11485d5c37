#pragma once

#include <map>
#include <mutex>

#include "platform/KnownFolders.h"

namespace quarrow::sim {

/** The user's standard folders on the simulated Mac: home + "/Desktop", "/Documents", "/Downloads", "/Movies",
    "/Music" and "/Pictures", as macOS names them, with a control surface to change or withhold one. A new user starts
    with the desktop, documents and downloads folders the system names, then "/Applications", as Finder's sidebar
    does. */
class SimKnownFolders final : public KnownFolders {
public:
    /// `home` without a trailing "/".
    explicit SimKnownFolders(std::string home);

    std::optional<std::string> userFolder(KnownFolder folder) const override;
    std::vector<std::string> starterFolders() const override;

    // Control surface.
    /// Sets the path the system gives for a folder; absent makes it give none.
    void setUserFolder(KnownFolder folder, std::optional<std::string> path);

private:
    mutable std::mutex mutex;
    std::map<KnownFolder, std::optional<std::string>> folders;
};

} // namespace quarrow::sim
