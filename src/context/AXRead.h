#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/Accessibility.h"

/** Attribute reads that never fail: an error, a time-out or a value of the wrong type all read as absent. Every
    function makes exactly one call to the accessibility port. */
namespace quarrow::AXRead {

/// A text attribute ("AXRole", "AXSubrole", "AXIdentifier", "AXDescription", "AXTitle", "AXDocument", "AXValue").
std::optional<std::string> text(Accessibility& ax, const AXElement& element, const std::string& attribute);
/// An element attribute ("AXParent", "AXFocusedUIElement", "AXFocusedWindow"); a null element is absent.
std::optional<AXElement> element(Accessibility& ax, const AXElement& element, const std::string& attribute);
/// A URL attribute ("AXURL"), as the URL's text.
std::optional<std::string> url(Accessibility& ax, const AXElement& element, const std::string& attribute);
/// A Boolean attribute ("AXFrontmost").
std::optional<bool> boolean(Accessibility& ax, const AXElement& element, const std::string& attribute);
/// An element's "AXFrame" in global points; absent when unread or empty (no width or no height).
std::optional<Rect> frame(Accessibility& ax, const AXElement& element);
/// The first `limit` "AXChildren" (fewer when there are fewer); empty when they cannot be read.
AXElementList children(Accessibility& ax, const AXElement& element, std::size_t limit);

} // namespace quarrow::AXRead
