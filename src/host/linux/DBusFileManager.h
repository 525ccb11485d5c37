#pragma once

#include <memory>

#include "platform/FileManagerService.h"

namespace quarrow {

class LogHub;

/** The file manager of the desktop session through `org.freedesktop.FileManager1` on the session bus, which the bus
    starts on first use when a file manager provides it (Thunar does). Folders go as whole D-Bus arguments, never
    through a shell. */
class DBusFileManager final : public FileManagerService {
public:
    /// How long a request waits for the file manager's answer, its start included.
    static constexpr int replyTimeoutMs = 10000;

    /// Joins the session bus; null without one. `logs` must outlive the object.
    static std::unique_ptr<DBusFileManager> open(LogHub& logs);
    ~DBusFileManager() override;
    DBusFileManager(const DBusFileManager&) = delete;
    DBusFileManager& operator=(const DBusFileManager&) = delete;

    /// Calls `ShowFolders` with the URLs and an empty startup id, and waits for the answer.
    bool showFolders(const std::vector<std::string>& folderURLs) override;
    /// Calls `ShowItems` with the URLs and an empty startup id, and waits for the answer.
    bool showItems(const std::vector<std::string>& fileURLs) override;

    class Impl;

private:
    explicit DBusFileManager(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace quarrow
