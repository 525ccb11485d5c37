#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "favorites/ConfigStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"
#include "runtime/NotificationHub.h"
#include "runtime/SimRuntime.h"
#include "sim/SimKnownFolders.h"
#include "sim/SimSystemInfo.h"
#include "sim/SimUuidGenerator.h"
#include "storage/DefaultsStore.h"
#include "storage/HostFiles.h"
#include "storage/MemoryStorage.h"
#include "storage/StoredDefaults.h"

namespace quarrow {

/// Readable values in test failures.
inline void PrintTo(const PlistValue& value, std::ostream* out)
{
    *out << describe(value);
}

} // namespace quarrow

namespace quarrow::test {

inline std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

/** One simulated Mac as the configuration store sees it: virtual-time main queue, defaults in memory, files under a
    root folder on disk (so "/Users/alex/..." is a real folder), and the store itself. Counts the file steps taken
    on each path and can fail any of them. */
class ConfigMac {
public:
    explicit ConfigMac(std::filesystem::path rootFolder, std::string home = "/Users/alex")
        : root(std::move(rootFolder))
        , capture(std::make_shared<CaptureLogSink>())
        , defaultsStore(std::make_unique<MemoryStorage>(), notifications, logs)
        , defaults(defaultsStore)
        , files(root.string())
        , system(home, "Alex's Mac")
        , knownFolders(home)
    {
        std::filesystem::create_directories(root);
        logs.addSink(capture);
        files.setFaultHook([this](FileStep step, const std::string& path) -> std::optional<HostFiles::Fault> {
            ++steps[{step, path}];
            if (failing && failing->first == step)
                return failing->second;
            return std::nullopt;
        });
        restart();
    }

    /// A new store on the same defaults and files, as after the program was quit and opened again.
    void restart()
    {
        store.reset();
        store = std::make_unique<ConfigStore>(ConfigStore::Ports{
            files, defaults, notifications, runtime.mainQueue(), system, knownFolders, uuids, localizer, logs});
    }

    /// Fails every later `step` of any file operation with `message`; a crash stops a write dead.
    void fail(FileStep step, std::string message = "injected failure", bool isCrash = false)
    {
        failing = {step, HostFiles::Fault{std::move(message), isCrash}};
    }
    void stopFailing() { failing.reset(); }

    /// How many times `step` was taken on `path`. A read takes one open; a write one open, write, flush and rename.
    int count(FileStep step, const std::string& path) const
    {
        const auto found = steps.find({step, path});
        return found == steps.end() ? 0 : found->second;
    }
    int reads(const std::string& path) const { return count(FileStep::open, path) - count(FileStep::write, path); }
    int writes(const std::string& path) const { return count(FileStep::rename, path); }

    std::filesystem::path hostPath(const std::string& path) const { return files.hostPath(path); }
    bool exists(const std::string& path) const { return std::filesystem::exists(hostPath(path)); }

    std::string text(const std::string& path) const
    {
        std::ifstream in(hostPath(path), std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

    /// Writes a file as another program would, and gives it a modification date later than any before.
    void edit(const std::string& path, std::string_view content)
    {
        std::filesystem::create_directories(hostPath(path).parent_path());
        {
            std::ofstream out(hostPath(path), std::ios::binary | std::ios::trunc);
            out << content;
        }
        touch(path);
    }

    /** Moves the file's modification date past every date given before. The host's file clock can be coarser than
        the writes of a test, so an outside edit is stamped explicitly. */
    void touch(const std::string& path)
    {
        static std::filesystem::file_time_type latest{};
        auto stamp = std::filesystem::last_write_time(hostPath(path));
        if (stamp <= latest)
            stamp = latest;
        latest = stamp + std::chrono::seconds(1);
        std::filesystem::last_write_time(hostPath(path), latest);
    }

    UserDefaults& standard() { return defaults.standard(); }
    std::optional<PlistValue> stored(const std::string& key) { return standard().object(key); }

    std::string configPath() const
    {
        return system.homeDirectory() + "/Library/Application Support/Quarrow/config.json";
    }

    std::filesystem::path root;
    SimRuntime runtime;
    NotificationHub notifications;
    LogHub logs;
    std::shared_ptr<CaptureLogSink> capture;
    DefaultsStore defaultsStore;
    StoredDefaults defaults;
    HostFiles files;
    sim::SimSystemInfo system;
    sim::SimKnownFolders knownFolders;
    sim::SimUuidGenerator uuids;
    BaseLocalizer localizer;
    std::unique_ptr<ConfigStore> store;

private:
    std::map<std::pair<FileStep, std::string>, int> steps;
    std::optional<std::pair<FileStep, HostFiles::Fault>> failing;
};

} // namespace quarrow::test
