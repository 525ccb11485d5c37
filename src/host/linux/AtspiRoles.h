#pragma once

#include <string>

#include <atspi/atspi.h>

namespace quarrow {

/// AT-SPI's roles in the names the program reads ("AXWindow", "AXTextField", ...).
namespace AtspiRoles {

/// The role's name, from AT-SPI's role and whether the element is top-level (a child of its application) and a
/// single line of text. "AXUnknown" for a role with no counterpart.
std::string roleName(AtspiRole role, bool isTopLevel, bool isSingleLine);

/// Whether the role is one of a window: a frame, window, dialog, alert, file chooser or desktop frame.
bool isWindowRole(AtspiRole role);

} // namespace AtspiRoles

} // namespace quarrow
