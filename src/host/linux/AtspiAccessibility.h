#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "host/linux/X11Connection.h"
#include "platform/Accessibility.h"
#include "platform/Workspace.h"

namespace quarrow {

/** The accessibility interface over AT-SPI (the accessibility bus of the desktop session).

    Elements are AT-SPI accessibles, the same element whenever they have the same application and object path. The
    attributes keep their names and value types; what each means here:
    - "AXRole": the role in these names ("AXWindow" for a top-level frame or dialog, "AXTextField", "AXComboBox",
      "AXButton", "AXStaticText", "AXList", "AXTable", "AXOutline", "AXRow", "AXCell", "AXScrollArea", "AXGroup",
      "AXMenu", "AXMenuItem", "AXToolbar", "AXImage", "AXApplication", ...); "AXSubrole": "AXDialog" for a
      top-level dialog or file chooser, "AXStandardWindow" for a top-level frame; "AXRoleDescription": AT-SPI's own
      name of the role ("file chooser", "tree table"), which tells apart what the AX names merge.
    - "AXTitle": the accessible name; "AXDescription": its description; "AXIdentifier": the toolkit's accessible id.
    - "AXValue": the whole text of an element with text, else the number of one with a value.
    - "AXParent", "AXChildren", "AXWindows" and "AXFocusedWindow" (of an application), "AXFocusedUIElement" (of the
      system-wide element or an application: the focused element of the active window, searched to a bounded
      depth), "AXFrontmost" (an application with the active window), "AXFocused", "AXEnabled", "AXSelected",
      "AXPosition", "AXSize", "AXFrame" in global points.
    Writes: "AXValue" (text) replaces an editable text (text that is not UTF-8 is `illegalArgument`: the bus cannot
    carry it); "AXFocused" true takes the focus; "AXSelected" true selects
    the element in its parent; "AXFrontmost" true activates the application's front window through the window
    manager. Actions: "AXRaise" activates the application's front window; "AXPress" the first of "click", "press",
    "activate" the element has; any other name is performed when the element has an action of exactly that name.

    The hit test from the system-wide element takes the X window under the point, its process's accessible
    application, that application's top-level element under the point, then the deepest element under the point. A
    GTK 4 application reports its elements' places relative to their window: there the hit is the top-level element
    named like the X window under the point.
    AT-SPI has one time-out for every call: a time-out set on an element applies to the calls on that element, the
    one set on the system-wide element to all others. Calls from several queues are carried out one at a time. */
class AtspiAccessibility final : public Accessibility {
public:
    /** Joins the accessibility bus; null when it cannot (no session bus, no accessibility bus). `x11` locates windows
        and activates them; it must outlive this object. */
    static std::unique_ptr<AtspiAccessibility> open(X11Connection& x11);
    /** On a Wayland session `x11` is XWayland's display, which shows the program's own windows only: there the
        active window is the top-level the bus marks active, the hit test from the system-wide element looks in its
        application, and "AXRaise" or "AXFrontmost" succeed only for the application that has it already (no client
        raises another's window there). */
    static std::unique_ptr<AtspiAccessibility> openOnWayland(X11Connection& x11);
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    AXElement systemWide() override;
    AXElement application(std::int32_t pid) override;
    AXError setMessagingTimeout(const AXElement& element, double seconds) override;
    AXResult<AXElement> elementAtPosition(const AXElement& root, float x, float y) override;
    AXResult<std::int32_t> pid(const AXElement& element) override;
    AXResult<AXValue> copyAttribute(const AXElement& element, const std::string& name) override;
    /// Reads the attributes one after another: costs one round trip per name.
    AXResult<std::vector<AXResult<AXValue>>> copyMultipleAttributes(
        const AXElement& element, const std::vector<std::string>& names) override;
    AXResult<AXElementList> copyAttributeValues(
        const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount) override;
    AXResult<std::size_t> attributeCount(const AXElement& element, const std::string& name) override;
    AXError setAttribute(const AXElement& element, const std::string& name, const AXValue& value) override;
    AXError performAction(const AXElement& element, const std::string& action) override;
    /// Whether the accessibility bus answers; `prompt` changes nothing.
    bool isProcessTrusted(bool prompt) override;

    /// The process whose top-level the bus marks active; absent while none is.
    std::optional<std::int32_t> activeProcess();
    /// The applications on the bus, in the bus's order, each with its process and accessible name.
    std::vector<RunningApplication> applications();

    class Impl;

private:
    explicit AtspiAccessibility(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace quarrow
