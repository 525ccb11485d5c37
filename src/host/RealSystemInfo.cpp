/*
 * Finds the computer's name, the user's home folder and the program's own folder. Each lookup
 * tries its preferred source first and falls back when that is missing or unusable. Nothing is
 * cached, so a later call sees changes to the environment or the files.
 */
#include "host/RealSystemInfo.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace quarrow {
namespace {

/// The value of PRETTY_HOSTNAME in "/etc/machine-info", without quotes; absent when missing or empty.
std::optional<std::string> prettyHostName()
{
    std::ifstream in("/etc/machine-info");
    std::string line;
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        auto value = line.substr(key.size());
        // Needs two characters, so that a lone quote isn't taken as both the opening and the
        // closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (!value.empty())
            return value;
    }
    return std::nullopt;
}

/// The value of an environment variable when it is an absolute path, without trailing slashes; else absent.
std::optional<std::string> absolutePathFrom(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return std::nullopt;
    std::string path = value;
    // "/srv/data//" becomes "/srv/data", while "/" stays as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

class RealSystemInfo final : public SystemInfo {
public:
    std::optional<std::string> computerName() const override
    {
        if (auto pretty = prettyHostName())
            return pretty;
        std::array<char, 256> name{};
        // The last byte is held back and stays zero, so the text always has an end.
        if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0')
            return std::nullopt;
        return std::string(name.data());
    }

    std::string homeDirectory() const override
    {
        if (auto home = absolutePathFrom("HOME"))
            return *home;
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf gives -1 when it has no limit to suggest; 16384 bytes are used then.
        std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
        passwd entry{};
        passwd* result = nullptr;
        std::string home;
        // A user without an entry gives 0 with a null result. The folder's text lies in buffer, so
        // it is copied into home.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
            home = result->pw_dir;
        if (home.empty())
            home = "/";
        while (home.size() > 1 && home.back() == '/')
            home.pop_back();
        return home;
    }

    std::string programFilesDirectory() const override
    {
        auto config = absolutePathFrom("XDG_CONFIG_HOME").value_or(homeDirectory() + "/.config");
        // A root folder is replaced by nothing, giving "/quarrow" rather than "//quarrow".
        return (config == "/" ? "" : config) + "/quarrow";
    }
};

} // namespace

std::unique_ptr<SystemInfo> makeRealSystemInfo()
{
    return std::make_unique<RealSystemInfo>();
}

} // namespace quarrow
