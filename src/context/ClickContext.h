#pragma once

#include <string_view>

namespace quarrow {

/// What a click landed on, raw values 0 to 4 in this order.
enum class ClickContext { finderWindow, fileDialog, mayaDialog, desktop, other };

/** The text every log line that names a context uses: "Finder window", "Open/Save dialog", "Maya file dialog",
    "desktop", "other". */
std::string_view description(ClickContext context);

} // namespace quarrow
