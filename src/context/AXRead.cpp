#include "context/AXRead.h"

#include <algorithm>

namespace quarrow::AXRead {

std::optional<std::string> text(Accessibility& ax, const AXElement& element, const std::string& attribute)
{
    auto value = ax.copyAttribute(element, attribute);
    return value ? axText(*value.value) : std::nullopt;
}

std::optional<AXElement> element(Accessibility& ax, const AXElement& element, const std::string& attribute)
{
    auto value = ax.copyAttribute(element, attribute);
    return value ? axElement(*value.value) : std::nullopt;
}

std::optional<std::string> url(Accessibility& ax, const AXElement& element, const std::string& attribute)
{
    auto value = ax.copyAttribute(element, attribute);
    return value ? axURL(*value.value) : std::nullopt;
}

std::optional<bool> boolean(Accessibility& ax, const AXElement& element, const std::string& attribute)
{
    auto value = ax.copyAttribute(element, attribute);
    return value ? axBool(*value.value) : std::nullopt;
}

std::optional<Rect> frame(Accessibility& ax, const AXElement& element)
{
    auto value = ax.copyAttribute(element, "AXFrame");
    if (!value)
        return std::nullopt;
    if (auto* rect = std::get_if<Rect>(&*value.value); rect && rect->size.width > 0 && rect->size.height > 0)
        return *rect;
    return std::nullopt;
}

AXElementList children(Accessibility& ax, const AXElement& element, std::size_t limit)
{
    if (limit == 0)
        return {};
    auto list = ax.copyAttributeValues(element, "AXChildren", 0, limit);
    if (!list)
        return {};
    AXElementList out;
    // Reserves by what arrived, so a very large limit costs no memory.
    out.reserve(std::min(limit, list.value->size()));
    // An implementation may answer more than it was asked for; never hand on more than the limit, nor null handles.
    for (auto& child : *list.value) {
        if (out.size() == limit)
            break;
        // Dropped null handles are not made up for by another read: if three are asked for and one
        // of the three is null, two come back.
        if (!child.isNull())
            out.push_back(std::move(child));
    }
    return out;
}

} // namespace quarrow::AXRead
