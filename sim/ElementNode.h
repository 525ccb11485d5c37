#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Events.h"
#include "platform/Geometry.h"

namespace quarrow::sim {

class ElementNode;

/** Rows of a list built only when something looks at them, so a list of 10,000 items costs what the rows in view
    cost. Rows are stacked from `top` below the list's top edge, each `rowHeight` tall and as wide as the list;
    row i is made by `makeRow(i, frame)` the first time it is needed and then kept. */
struct RowSource {
    std::size_t count = 0;
    double rowHeight = 20;
    double top = 0;
    std::function<std::shared_ptr<ElementNode>(std::size_t index, Rect frame)> makeRow;
    /// How the rows were described when they came from a recorded tree (its row template as JSON text), so a dump
    /// can write them back the same way; empty for rows made in code.
    std::string recipe;
};

/** One element of a simulated accessibility tree: its attributes, its place in the tree and its frame, plus hooks
    through which an application model reacts to what the program does to it.

    Attributes are a map from the platform's names ("AXRole", "AXTitle", "AXValue", "AXURL"...) to values; the
    world derives the structural ones ("AXParent", "AXChildren", "AXWindow", "AXPosition", "AXSize", "AXFocused",
    the application's windows and focus) from the tree and never stores them here. Frames are in global screen
    points. Children later in the list lie in front of earlier ones where they overlap.

    A node belongs to at most one parent. It is *attached* while its root is a window, an application or the
    desktop of a world; handles to a detached node answer `invalidUIElement`. Mutate a live tree only on the
    world's side of the calls: in a hook, or while holding `World::lock()`. */
class ElementNode final : public std::enable_shared_from_this<ElementNode> {
public:
    enum class Kind { element, window, application, systemWide };

    /** Called before the world applies a write. Answer nothing to let the world apply it (store the value, or its
        built-in meaning for focus, selection and frontmost); answer a code to take the write over: the code is the
        caller's result and the world does nothing more. */
    using SetHook
        = std::function<std::optional<AXError>(ElementNode& node, const std::string& name, const AXValue& value)>;
    /// Called before the world performs an action; answers as `SetHook` does.
    using ActionHook = std::function<std::optional<AXError>(ElementNode& node, const std::string& action)>;
    /** Called for a key event that reached `focused`, on the focused element and then on each ancestor up to the
        application element; the first hook that answers true consumes the event. */
    using KeyHook = std::function<bool(ElementNode& focused, const InputEvent& event)>;
    /// Called for a mouse event delivered to a window, on the deepest element at its location and then upwards.
    using MouseHook = std::function<bool(ElementNode& hit, const InputEvent& event)>;

    explicit ElementNode(std::string role = {}, Rect frame = {});
    ~ElementNode();
    ElementNode(const ElementNode&) = delete;
    ElementNode& operator=(const ElementNode&) = delete;

    static std::shared_ptr<ElementNode> make(std::string role = {}, Rect frame = {});

    /// Unique among every node of the process; what handles compare.
    std::uint64_t id() const { return serial; }
    Kind kind() const { return nodeKind; }
    /// A handle for the accessibility port.
    AXElement handle();
    /// The node a handle of the simulated world refers to; null for another kind of handle or a freed node.
    static std::shared_ptr<ElementNode> from(const AXElement& element);

    // Attributes.

    ElementNode& set(const std::string& name, AXValue value);
    ElementNode& remove(const std::string& name);
    const AXValue* attribute(std::string_view name) const;
    /// The text of an attribute; absent when missing or not text.
    std::optional<std::string> text(std::string_view name) const;
    const std::map<std::string, AXValue, std::less<>>& attributes() const { return values; }

    ElementNode& setRole(std::string role) { return set("AXRole", std::move(role)); }
    ElementNode& setSubrole(std::string subrole) { return set("AXSubrole", std::move(subrole)); }
    ElementNode& setIdentifier(std::string identifier) { return set("AXIdentifier", std::move(identifier)); }
    ElementNode& setTitle(std::string title) { return set("AXTitle", std::move(title)); }
    ElementNode& setDescription(std::string description) { return set("AXDescription", std::move(description)); }
    /// The document a window shows, as URL text.
    ElementNode& setDocument(std::string url) { return set("AXDocument", std::move(url)); }
    ElementNode& setValue(AXValue value) { return set("AXValue", std::move(value)); }
    ElementNode& setURL(std::string url) { return set("AXURL", AXURL{std::move(url)}); }
    ElementNode& setEnabled(bool isEnabled) { return set("AXEnabled", isEnabled); }
    ElementNode& setSelected(bool isSelected) { return set("AXSelected", isSelected); }
    /// "" when the node has no role.
    std::string role() const { return text("AXRole").value_or(std::string()); }

    Rect frame() const { return bounds; }
    ElementNode& setFrame(Rect frame);
    /// Moves the node and everything under it (rows made so far included).
    void moveBy(double dx, double dy);

    /// Whether the program may write the attribute (besides the world's built-in writable ones).
    ElementNode& setSettable(const std::string& name, bool isSettable = true);
    bool isSettable(std::string_view name) const;
    const std::set<std::string, std::less<>>& settableAttributes() const { return settable; }
    ElementNode& addAction(const std::string& action);
    bool hasAction(std::string_view action) const;
    const std::vector<std::string>& actions() const { return actionNames; }

    // The tree.

    /// The parent node: for a window, its application's element; null for a root.
    ElementNode* parent() const { return up; }
    /// Appends `child`, which leaves its former parent, and answers it.
    ElementNode& addChild(std::shared_ptr<ElementNode> child);
    ElementNode& addChild(std::string role, Rect frame = {});
    ElementNode& insertChild(std::size_t index, std::shared_ptr<ElementNode> child);
    /// Detaches `child`; null when it is not a child of this node.
    std::shared_ptr<ElementNode> removeChild(const ElementNode& child);
    void removeAllChildren();
    /// The children added explicitly (rows of a row source excluded).
    const std::vector<std::shared_ptr<ElementNode>>& children() const { return kids; }

    /** Gives the node rows made on demand; they come after the explicit children, which lie in front of them where
        they overlap. Rows made before (of an earlier source) are detached. */
    void setRows(RowSource source);
    void clearRows();
    const RowSource* rowSource() const { return rows ? &*rows : nullptr; }
    /// Explicit children, then the rows.
    std::size_t childCount() const;
    /// The child at `index` in `childCount` order, making a row when needed; null past the end.
    ElementNode* childAt(std::size_t index);
    /// Calls `visit` on each explicit child, then on each row made so far (in no particular order); makes none.
    void forEachMadeChild(const std::function<void(ElementNode&)>& visit);
    /// How many rows have been made so far.
    std::size_t madeRowCount() const { return madeRows.size(); }

    bool isAttached() const { return attached; }
    /// The process that owns the node (0 while detached from any application).
    std::int32_t pid() const { return owner; }
    /// The window this node is in (itself for a window); null outside windows.
    ElementNode* window();

    /** The first node, depth first from this one, that `matches`; explores explicit children and rows made so
        far, never making rows. */
    ElementNode* find(const std::function<bool(const ElementNode&)>& matches);
    ElementNode* findByIdentifier(std::string_view identifier);

    /** The deepest node under this one whose frame holds `p` (this node when no child does; the caller checks this
        node's own frame). Costs one step per level plus one per explicit child tested: rows are found by
        arithmetic. Adds the nodes it looks at to `visited`. */
    ElementNode& deepestAt(Point p, std::uint64_t& visited);

    // Hooks, for application models.
    SetHook onSetAttribute;
    ActionHook onAction;
    KeyHook onKey;
    MouseHook onMouse;

    /// Per-element messaging time-out (set through the accessibility port); absent for the process default.
    std::optional<Duration> messagingTimeout;

    // Roots, for the window server, the application registry and the accessibility port; models never call these.

    /// Makes the node the root of a window, an application or the system-wide element.
    void setKind(Kind kind) { nodeKind = kind; }
    /** Hangs the node below `parent` without making it one of its children (a window below its application's
        element; null to cut it loose), and gives this subtree `pid` and attachment. */
    void adopt(ElementNode* parent, std::int32_t pid, bool isAttached);
    /// Sets owner and attachment on this subtree.
    void setOwner(std::int32_t pid, bool isAttached);

private:
    ElementNode* findBelow(const std::function<bool(const ElementNode&)>& matches, int depth);
    Rect rowFrame(std::size_t index) const;
    ElementNode* makeRow(std::size_t index);

    std::uint64_t serial;
    Kind nodeKind = Kind::element;
    ElementNode* up = nullptr;
    bool attached = false;
    std::int32_t owner = 0;
    Rect bounds;
    std::map<std::string, AXValue, std::less<>> values;
    std::set<std::string, std::less<>> settable;
    std::vector<std::string> actionNames;
    std::vector<std::shared_ptr<ElementNode>> kids;
    std::optional<RowSource> rows;
    std::unordered_map<std::size_t, std::shared_ptr<ElementNode>> madeRows;
};

/** What a handle of the simulated world refers to: a node by its id. Equal ids are the same element, whatever path
    the handle came by. Handles of an application that does not run name its process id instead. */
class SimElementRef final : public AXElementRef {
public:
    SimElementRef(std::weak_ptr<ElementNode> node, std::uint64_t id)
        : node(std::move(node))
        , id(id)
    {
    }
    bool isSame(const AXElementRef& other) const override;
    std::size_t hashValue() const override { return std::hash<std::uint64_t>{}(id); }

    std::weak_ptr<ElementNode> node;
    std::uint64_t id;
};

/// A static text child showing `text`.
ElementNode& addStaticText(ElementNode& parent, Rect frame, std::string text);
/// A button child titled `title` that can be pressed.
ElementNode& addButton(ElementNode& parent, Rect frame, std::string title);

} // namespace quarrow::sim
