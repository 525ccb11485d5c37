/*
 * Lists what is mounted and describes single block devices, from the text files and links that
 * Linux keeps under "/proc", "/sys" and "/dev". The mount table is read whole and handed to
 * parseMountTable, which works on text alone and so needs no real system. A device is described by
 * following its "/sys/class/block" link, while its label comes from a search through the links
 * udev makes. Missing files leave a detail unset instead of failing the whole answer.
 */
#include "host/RealVolumes.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quarrow {
namespace {

namespace fs = std::filesystem;

/// File-system types whose data lives on another machine.
constexpr std::array<std::string_view, 16> remoteTypes{"nfs", "nfs4", "cifs", "smb3", "smbfs", "afs", "ceph",
    "glusterfs", "9p", "sshfs", "fuse.sshfs", "davfs", "fuse.davfs2", "ncpfs", "lustre", "afpfs"};

bool isRemote(std::string_view type)
{
    // The whole name must match, so a type that isn't listed counts as local.
    for (auto remote : remoteTypes)
        if (type == remote)
            return true;
    return false;
}

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

/// Decodes the "\ooo" escapes the kernel writes for spaces, tabs, newlines and backslashes.
std::string unescapeOctal(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits
        // after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// Decodes the "\xHH" escapes udev writes into the names under "/dev/disk/by-label".
std::string unescapeHex(std::string_view name)
{
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // "\x20" gives 2 * 16 + 0 = 32, a space; an incomplete escape is copied unchanged.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0
            && hexValue(name[i + 3]) >= 0) {
            out += char(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3]));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::optional<std::string> firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

class RealVolumes final : public Volumes {
public:
    std::vector<Mount> mountTable() const override
    {
        std::ifstream in("/proc/self/mounts");
        if (!in)
            return {};
        std::stringstream text;
        text << in.rdbuf();
        return parseMountTable(text.str());
    }

    std::optional<DiskDescription> diskDescription(const std::string& bsdName) const override
    {
        // The name becomes one path component below, so a slash or a dot name, which would lead to
        // another folder, is refused.
        if (bsdName.empty() || bsdName.find('/') != std::string::npos || bsdName == "." || bsdName == "..")
            return std::nullopt;
        std::error_code error;
        const fs::path node = fs::path("/sys/class/block") / bsdName;
        // Resolving the link gives the device's real place in the hardware tree, which both the
        // parent folder lookup and the "/usb" test depend on.
        const auto device = fs::canonical(node, error);
        if (error)
            return std::nullopt;
        DiskDescription description;
        // A partition's own folder has no "removable" file; its disk's folder, one level up, has.
        auto removable = firstLine(device / "removable");
        if (!removable)
            removable = firstLine(device.parent_path() / "removable");
        if (removable)
            description.isRemovable = *removable == "1";
        // Only a USB connection settles this; for other devices the field keeps its default.
        if (device.string().find("/usb") != std::string::npos)
            description.isInternal = false;
        description.volumeName = labelOf(bsdName);
        return description;
    }

private:
    static std::optional<std::string> labelOf(const std::string& bsdName)
    {
        std::error_code error;
        const fs::path target = fs::path("/dev") / bsdName;
        // The error codes keep a missing folder, which is normal when no volume has a label, from
        // throwing; the search then finds nothing.
        for (fs::directory_iterator it("/dev/disk/by-label", error), end; !error && it != end; it.increment(error)) {
            std::error_code linkError;
            // Each link is named after a label and points to a device node, so the label is found
            // by comparing targets.
            if (fs::canonical(it->path(), linkError) == target && !linkError)
                return unescapeHex(it->path().filename().string());
        }
        return std::nullopt;
    }
};

} // namespace

// Takes the first three fields of each line: source, mount point and type. The line "/dev/sda1
// /mnt/my\040disk ext4 rw 0 0" gives mount point "/mnt/my disk", source "/dev/sda1", local, type
// "ext4". Lines with fewer fields are skipped.
std::vector<Mount> parseMountTable(std::string_view text)
{
    std::vector<Mount> mounts;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // A last line without a newline uses up the rest of the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        std::vector<std::string_view> fields;
        while (!line.empty() && fields.size() < 3) {
            auto start = line.find_first_not_of(" \t");
            if (start == std::string_view::npos)
                break;
            line.remove_prefix(start);
            auto stop = line.find_first_of(" \t");
            fields.push_back(line.substr(0, stop));
            line.remove_prefix(stop == std::string_view::npos ? line.size() : stop);
        }
        if (fields.size() < 3)
            continue;
        // Escapes are decoded only after splitting, since a decoded space would otherwise break a
        // path into two fields.
        auto type = unescapeOctal(fields[2]);
        mounts.push_back({unescapeOctal(fields[1]), unescapeOctal(fields[0]), !isRemote(type), type});
    }
    return mounts;
}

std::unique_ptr<Volumes> makeRealVolumes()
{
    return std::make_unique<RealVolumes>();
}

} // namespace quarrow
