/*
 * Keeps a cache of attribute answers and child lists, one entry per element, in front of the
 * accessibility calls. A fetch fills it for several names at once, value fills it for one name,
 * and the typed getters convert what value finds. Absent answers are stored like present ones, so
 * looking them up again costs no call.
 */
#include "context/AXReader.h"

#include <algorithm>

#include "context/AXRead.h"

namespace quarrow {

AXReader::AXReader(Accessibility& accessibility)
    : accessibility(accessibility)
{
}

void AXReader::fetch(const AXElement& element, const std::vector<std::string>& names)
{
    auto& values = known[element].values;
    std::vector<std::string> missing;
    for (const auto& name : names)
        if (!values.contains(name) && std::find(missing.begin(), missing.end(), name) == missing.end())
            missing.push_back(name);
    if (missing.empty())
        return;
    if (missing.size() == 1) {
        // Called for its side effect: value stores the single answer where later lookups find it.
        value(element, missing.front());
        return;
    }
    // Answers are matched to names by position, so the order of missing must not change before the
    // loop is done.
    auto answer = accessibility.copyMultipleAttributes(element, missing);
    for (std::size_t i = 0; i < missing.size(); ++i) {
        std::optional<AXValue> one;
        // A short answer leaves the rest absent, as a failed call leaves them all.
        if (answer && answer.value && i < answer.value->size() && (*answer.value)[i])
            one = std::move((*answer.value)[i].value);
        values.emplace(std::move(missing[i]), std::move(one));
    }
}

// The returned reference stays valid while the reader lives: stored answers are never erased or
// replaced, and neither map moves its nodes when others are added.
const std::optional<AXValue>& AXReader::value(const AXElement& element, const std::string& name)
{
    auto& values = known[element].values;
    if (auto it = values.find(name); it != values.end())
        return it->second;
    auto answer = accessibility.copyAttribute(element, name);
    return values.emplace(name, answer ? std::move(answer.value) : std::nullopt).first->second;
}

std::optional<std::string> AXReader::text(const AXElement& element, const std::string& name)
{
    const auto& found = value(element, name);
    return found ? axText(*found) : std::nullopt;
}

std::optional<AXElement> AXReader::element(const AXElement& element, const std::string& name)
{
    const auto& found = value(element, name);
    return found ? axElement(*found) : std::nullopt;
}

std::optional<std::string> AXReader::url(const AXElement& element, const std::string& name)
{
    const auto& found = value(element, name);
    return found ? axURL(*found) : std::nullopt;
}

AXElementList AXReader::children(const AXElement& element, std::size_t limit)
{
    auto& entry = known[element];
    // A list shorter than was asked for is the whole list.
    const bool isEnough
        = entry.children && (limit <= entry.childrenAsked || entry.children->size() < entry.childrenAsked);
    // Asked for 100 and got 12: a later limit of 500 is served from memory, as 12 < 100. Asked for
    // 40 and got 40: a limit of 100 reads again from the first child.
    if (!isEnough) {
        entry.children = AXRead::children(accessibility, element, limit);
        entry.childrenAsked = limit;
    }
    auto& list = *entry.children;
    // The remembered list may be longer than this limit, when an earlier call asked for more.
    return AXElementList(list.begin(), list.begin() + std::ptrdiff_t(std::min(limit, list.size())));
}

} // namespace quarrow
