#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Accessibility.h"

namespace quarrow {

/** The attribute reads of one detection or one search: asks for the attributes an element is needed for in one round
    trip, and remembers every answer, so no attribute of an element is asked for twice while the reader lives.

    Like `AXRead`, it never fails: an error, a time-out or a value of the wrong type reads as absent, and an absent
    answer is remembered too (a failed read is never retried). What it remembers may go stale as the other
    application changes: keep a reader for one operation, never across operations. Not thread-safe. */
class AXReader final {
public:
    explicit AXReader(Accessibility& accessibility);
    AXReader(const AXReader&) = delete;
    AXReader& operator=(const AXReader&) = delete;

    /** Asks for those of `names` not yet known about `element`, all in one call; no call when every one is known.
        Reading one attribute costs a plain read, so a single unknown name is asked for alone. */
    void fetch(const AXElement& element, const std::vector<std::string>& names);

    /// A text attribute; read alone when it was not fetched.
    std::optional<std::string> text(const AXElement& element, const std::string& name);
    /// An element attribute; a null element is absent.
    std::optional<AXElement> element(const AXElement& element, const std::string& name);
    /// A URL attribute, as the URL's text.
    std::optional<std::string> url(const AXElement& element, const std::string& name);
    /** The first `limit` "AXChildren" (fewer when there are fewer); empty when they cannot be read. Asked for again
        only when more are wanted than were read and the element may have more. */
    AXElementList children(const AXElement& element, std::size_t limit);

private:
    struct Hash {
        std::size_t operator()(const AXElement& element) const { return element.hashValue(); }
    };
    struct Known {
        /// Every attribute asked for; absent when it could not be read.
        std::map<std::string, std::optional<AXValue>, std::less<>> values;
        std::optional<AXElementList> children;
        std::size_t childrenAsked = 0;
    };

    const std::optional<AXValue>& value(const AXElement& element, const std::string& name);

    Accessibility& accessibility;
    std::unordered_map<AXElement, Known, Hash> known;
};

} // namespace quarrow
