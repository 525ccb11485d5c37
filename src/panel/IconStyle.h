#pragma once

#include <optional>
#include <string>

namespace quarrow {

class UserDefaults;

/** The icon of a favorite or group: a system symbol name and an optional tint name (absent: the symbol's standard
    colour). A plain value. */
struct IconStyle {
    std::string symbol;
    std::optional<std::string> tint;

    /** The default icon stored in the settings: the text of `symbolKey` when present and not empty, else
        `fallback`; the text of `tintKey` when present and not empty, else no tint. */
    static IconStyle fromDefaults(
        const UserDefaults& defaults, const std::string& symbolKey, const std::string& tintKey, std::string fallback);

    friend bool operator==(const IconStyle&, const IconStyle&) = default;
};

} // namespace quarrow
