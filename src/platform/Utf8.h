#pragma once

#include <string_view>

namespace quarrow {

/** Whether `text` can go as it is to an interface that takes UTF-8 text (D-Bus, GLib, the accessibility bus):
    well-formed UTF-8 with no surrogate halves, nothing above U+10FFFF and no NUL character. Text that fails this, a
    folder path in another encoding, can only travel percent-encoded, as a URL. */
bool isValidUtf8(std::string_view text);

} // namespace quarrow
