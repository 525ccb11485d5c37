#include "panel/IconStyle.h"

#include "platform/UserDefaults.h"

namespace quarrow {

IconStyle IconStyle::fromDefaults(
    const UserDefaults& defaults, const std::string& symbolKey, const std::string& tintKey, std::string fallback)
{
    IconStyle style;
    auto symbol = defaults.string(symbolKey);
    style.symbol = symbol && !symbol->empty() ? *symbol : std::move(fallback);
    if (auto tint = defaults.string(tintKey); tint && !tint->empty())
        style.tint = *tint;
    return style;
}

} // namespace quarrow
