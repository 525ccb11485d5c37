#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "panel/IconStyle.h"

namespace quarrow {

/** A row for a favorite folder or special place. `url` is a directory file URL or a place's "quarrow:" URL; an
    absent `icon` means the row shows the standard icon of the folder or place. */
struct PanelFolder {
    std::string id;
    std::string url;
    std::string title;
    std::string tooltip;
    std::optional<IconStyle> icon;

    friend bool operator==(const PanelFolder&, const PanelFolder&) = default;
};

/// A separator line.
struct PanelSeparator {
    std::string id;

    friend bool operator==(const PanelSeparator&, const PanelSeparator&) = default;
};

struct PanelItem;

/// A named group; its children open in a sub-panel.
struct PanelGroup {
    std::string id;
    std::string title;
    std::vector<PanelItem> children;
    std::optional<IconStyle> icon;

    friend bool operator==(const PanelGroup&, const PanelGroup&);
};

/** What one row of the favorites panel shows: a folder, a separator or a group, which carries its own children, so
    one list describes the whole tree. `id` is the entry's id in the favorites tree; every report of the panel names
    entries by it. */
struct PanelItem {
    std::variant<PanelFolder, PanelSeparator, PanelGroup> value;

    static PanelItem folder(PanelFolder folder) { return {std::move(folder)}; }
    static PanelItem separator(std::string id) { return {PanelSeparator{std::move(id)}}; }
    static PanelItem group(PanelGroup group) { return {std::move(group)}; }

    const std::string& id() const
    {
        return std::visit([](const auto& item) -> const std::string& { return item.id; }, value);
    }
    bool isFolder() const { return std::holds_alternative<PanelFolder>(value); }
    bool isSeparator() const { return std::holds_alternative<PanelSeparator>(value); }
    bool isGroup() const { return std::holds_alternative<PanelGroup>(value); }
    const PanelFolder* asFolder() const { return std::get_if<PanelFolder>(&value); }
    const PanelGroup* asGroup() const { return std::get_if<PanelGroup>(&value); }

    friend bool operator==(const PanelItem&, const PanelItem&) = default;
};

inline bool operator==(const PanelGroup& a, const PanelGroup& b)
{
    return a.id == b.id && a.title == b.title && a.children == b.children && a.icon == b.icon;
}

} // namespace quarrow
