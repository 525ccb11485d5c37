#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quarrow::sim {

class ElementNode;
class World;

/** Recorded accessibility trees: applications, their windows and element trees written as JSON, loaded into a
    world (which then answers the accessibility port from them) and dumped from any live world in the same form.

    A file:

        {"applications": [{"bundleIdentifier": "com.apple.finder", "name": "Finder", "frontmost": true,
                           "windows": [WINDOW...], "desktop": NODE}]}

    Windows are listed front to back; the first application marked "frontmost" becomes frontmost. "desktop" (for
    Finder only) replaces the desktop's tree. An application already running with that bundle id gets the windows;
    others are started (with "pid" when it is free).

    A NODE is an object with any of: "role", "subrole", "identifier", "title", "description", "document" (text),
    "value" (text, Boolean or number), "url" (text, read as a URL), "selected", "enabled" (Booleans), "frame"
    ([x, y, width, height] in screen points), "focused": true (the focused element of its window), "settable" and
    "actions" (lists of names), "attributes" (any other attribute by its full name: text, Boolean, number, or
    {"url": TEXT}, {"point": [x, y]}, {"size": [w, h]}, {"rect": [x, y, w, h]}), "children" (NODEs, back to front)
    and "rows" ({"count": N, "height": H, "top": T, "template": NODE}: N rows made on demand from the template, in
    whose texts "{index}" and "{number}" stand for the row's index from 0 and from 1, and whose children's frames
    are relative to the row's top-left corner). A WINDOW is a NODE (role "AXWindow" unless given) with "id", "layer",
    "alpha" and "nonActivating" besides.

    Loading is all or nothing: a file that breaks these rules, nests deeper than `maxDepth` or holds more than
    `maxNodes` nodes changes nothing and answers why. */
class RecordedTree final {
public:
    static constexpr int maxDepth = 64;
    static constexpr std::size_t maxNodes = 100'000;

    /// Adds what `recording` describes to the world; the reason when it cannot.
    static std::optional<std::string> load(World& world, const nlohmann::json& recording);
    /// Reads a file on the host and loads it.
    static std::optional<std::string> loadFile(World& world, const std::filesystem::path& file);
    /** A detached tree from one NODE, for application models and tests that build trees from a literal. Throws
        std::invalid_argument with the reason for a node that breaks the rules. */
    static std::shared_ptr<ElementNode> build(const nlohmann::json& node);

    /// Every application of the world with its windows (front to back) and, for Finder, its desktop.
    static nlohmann::json dump(World& world);
    /** One tree. Rows made from a recorded template are written as that template; rows made in code are written
        as their count and height only. */
    static nlohmann::json dumpNode(World& world, ElementNode& node);
};

} // namespace quarrow::sim
