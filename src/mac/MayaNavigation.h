#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "navigation/NavigationPorts.h"

/** Maya's Qt file dialogs, moved by typing a path into their Look-in combo or, failing that, their File name field.
    Every function blocks the calling queue for at most its waits (0.3 s for a field's echo, 0.8 s for the dialog to
    arrive). Log lines go to the category "Maya". Places are not supported. */
namespace quarrow::MayaNavigation {

inline constexpr Duration fieldEchoWait = seconds(0.3);
inline constexpr Duration arrivalWait = seconds(0.8);
/** How long the dialog is given to act on Return before its Look-in field is read: right after Return the field may
    still hold the path just typed into it, whether or not the dialog will go there. */
inline constexpr Duration returnHandlingTime = seconds(0.1);

/** Takes the dialog to the folder of the file URL: through the Look-in field, else through the File name field,
    whose earlier text is put back once the dialog arrived. Does nothing without a window. */
void mayaGoTo(
    const NavigationPorts& ports, std::string_view url, std::int32_t pid, const std::optional<AXElement>& window);

/// Focuses the field, sets its text, waits briefly for it to read back and presses Return. False when the text
/// cannot be set (logged).
bool setFieldAndReturn(const NavigationPorts& ports, std::string_view text, const AXElement& field);

/** Whether the dialog's Look-in field comes to name the folder of the file URL within 0.8 s, read from
    `returnHandlingTime` after Return on. Only an absolute path counts; one trailing "/" either way makes no
    difference. */
bool waitForLookIn(const NavigationPorts& ports, std::string_view url, const AXElement& window);

} // namespace quarrow::MayaNavigation
