#pragma once

#include "platform/Accessibility.h"

#include <functional>
#include <memory>

namespace quarrow::sim {

class ElementNode;
class World;

/** The accessibility interface of a simulated world.

    Structural attributes come from the world: "AXParent", "AXChildren", "AXWindow", "AXTopLevelUIElement",
    "AXPosition", "AXSize", "AXFrame" and "AXFocused" of every element; "AXWindows", "AXFocusedWindow",
    "AXMainWindow", "AXFocusedUIElement", "AXFrontmost", "AXMenuBar" and "AXTitle" of an application; "AXMain"
    of a window; "AXFocusedApplication" and "AXFocusedUIElement" of the system-wide element. Every other attribute
    is what the element's node stores.

    Writes go to the node's `onSetAttribute` hook first. Without one (or when it lets the write through), the world
    gives "AXFocused" (true moves the focus), "AXMain" (raises the window), "AXFrontmost" (activates the
    application), "AXSelected" and "AXSelectedRows" (kept consistent between a list and its rows) their meaning,
    and stores any other attribute the node declares settable (text fields, text areas, combo boxes and search
    fields may always be given a value). A value of the wrong type is `illegalArgument`, a write the element does not
    take `attributeUnsupported`. Actions go to `onAction` first; "AXRaise" raises a window; other actions the node
    lists succeed without effect; the rest are `actionUnsupported`. */
class SimAccessibility final : public Accessibility {
public:
    explicit SimAccessibility(World& world);

    AXElement systemWide() override;
    AXElement application(std::int32_t pid) override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult<AXElement> elementAtPosition(const AXElement& root, float x, float y) override;
    AXResult<std::int32_t> pid(const AXElement& element) override;
    AXResult<AXValue> copyAttribute(const AXElement& element, const std::string& name) override;
    AXResult<AXElementList> copyAttributeValues(
        const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount) override;
    AXResult<std::size_t> attributeCount(const AXElement& element, const std::string& name) override;
    AXError setAttribute(const AXElement& element, const std::string& name, const AXValue& value) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    bool isProcessTrusted(bool prompt) override;

private:
    /// The element a handle refers to while it is live, or why it is not.
    struct Target {
        std::shared_ptr<ElementNode> node;
        std::int32_t pid = 0;
        AXError error = AXError::success;
    };
    Target resolve(const AXElement& element) const;
    /** Resolves the element, spends the owning application's latency (without the lock) and, when the call goes
        through, runs `answer` under the lock with the node, which is checked again after the wait. */
    AXError message(const AXElement& element, const std::function<AXError(ElementNode& node)>& answer);
    /// Spends what a call to `pid` costs; the call's error when it fails or times out.
    AXError spend(std::int32_t pid, const std::shared_ptr<ElementNode>& node);

    std::optional<AXValue> read(ElementNode& node, const std::string& name, AXError& error);
    /// The values of a list attribute from `index`, at most `maxCount`; null when the attribute is not a list.
    std::optional<AXElementList> readList(
        ElementNode& node, const std::string& name, std::size_t index, std::size_t maxCount, AXError& error);
    std::optional<std::size_t> countList(ElementNode& node, const std::string& name);
    AXError write(ElementNode& node, const std::string& name, const AXValue& value);
    AXError act(ElementNode& node, const std::string& action);

    World& world;
};

} // namespace quarrow::sim
