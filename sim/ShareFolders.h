#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Volumes.h"

namespace quarrow::sim {

class SimNetwork;

/** The folders of the servers' shares. Each share of a server keeps one folder tree of its own, kept on the host
    outside the simulated disk, and shows it wherever it is mounted: mounting a share puts its tree at the mount
    point (a folder made there for it, as the system does under /Volumes), and unmounting takes that folder away
    while the tree stays with the server. A share mounted by the server's name and one mounted by its address show
    the same tree.

    Safe to use from any queue; the network must outlive it. */
class ShareFolders final {
public:
    /// `simulatedRoot` stands for "/"; `store` holds a folder per server and share.
    ShareFolders(std::filesystem::path simulatedRoot, std::filesystem::path store, const SimNetwork& network);

    /** Shows the share a network mount names at its mount point. False, with nothing changed, for a local mount, a
        source that names no share of a known server, or a mount point that holds a folder with something in it. */
    bool show(const Mount& mount) const;
    /// Takes the share's folder away from a mount point; anything else there stays.
    void hide(const std::string& mountPoint) const;
    /// The host folder of a share of a server; absent when the server or share is unknown.
    std::optional<std::filesystem::path> folderOf(const std::string& host, const std::string& share) const;

private:
    std::filesystem::path hostPath(const std::string& path) const;

    std::filesystem::path root;
    std::filesystem::path store;
    const SimNetwork& network;
};

} // namespace quarrow::sim
