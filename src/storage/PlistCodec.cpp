#include "storage/PlistCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include <utf8proc.h>

namespace quarrow {

namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};
using MallocPtr = std::unique_ptr<char, MallocFree>;

struct BinFree {
    void operator()(char* p) const { plist_to_bin_free(p); }
};
struct XmlFree {
    void operator()(char* p) const { plist_to_xml_free(p); }
};

constexpr std::string_view binaryMagic = "bplist00";

/// Seconds from the Unix epoch to 2001-01-01, the epoch of property-list dates.
constexpr std::int64_t plistEpochOffset = 978307200;

/// The widest WallTime we produce, in microseconds either side of the Unix epoch.
constexpr double wallTimeMicrosecondLimit = 9.2e15;

std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = (value << 8) | bytes[at + i];
    return value;
}

/** Whether a binary property list stays within the nesting and size limits, checked before libplist sees it.

    libplist parses and frees binary lists recursively and copies an object at every reference to it, so a short
    file could otherwise nest deep enough to exhaust the stack or expand exponentially. The walk reads the object
    graph the way the format defines it and refuses anything it cannot read; it uses an explicit stack. */
bool binaryIsWithinLimits(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t headerSize = binaryMagic.size();
    constexpr std::size_t trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize)
        return false;
    const std::size_t trailer = bytes.size() - trailerSize;
    const std::size_t offsetSize = bytes[trailer + 6];
    const std::size_t refSize = bytes[trailer + 7];
    const std::uint64_t objectCount = readBigEndian(bytes, trailer + 8, 8);
    const std::uint64_t root = readBigEndian(bytes, trailer + 16, 8);
    const std::uint64_t offsetTable = readBigEndian(bytes, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return false;
    if (offsetTable < headerSize || offsetTable > trailer)
        return false;
    if (objectCount == 0 || root >= objectCount || objectCount > (trailer - offsetTable) / offsetSize)
        return false;

    // Where the object `index` starts; absent when the offset table points outside the objects.
    auto offsetOf = [&](std::uint64_t index) -> std::optional<std::size_t> {
        const std::uint64_t offset = readBigEndian(bytes, offsetTable + index * offsetSize, offsetSize);
        if (offset < headerSize || offset >= offsetTable)
            return std::nullopt;
        return std::size_t(offset);
    };
    struct Length {
        std::uint64_t count = 0;
        std::size_t contentStart = 0;
    };
    // The element count of the object at `offset` (from its marker, or the integer after it) and where its content
    // starts. Absent when that does not fit before the offset table.
    auto lengthAt = [&](std::size_t offset) -> std::optional<Length> {
        std::uint64_t count = bytes[offset] & 0xF;
        std::size_t position = offset + 1;
        if (count == 0xF) {
            if (position >= offsetTable)
                return std::nullopt;
            const std::uint8_t countMarker = bytes[position];
            if ((countMarker >> 4) != 0x1 || (countMarker & 0xF) > 3)
                return std::nullopt;
            const std::size_t width = std::size_t(1) << (countMarker & 0xF);
            if (offsetTable - position - 1 < width)
                return std::nullopt;
            count = readBigEndian(bytes, position + 1, width);
            position += 1 + width;
        }
        return Length{count, position};
    };
    struct References {
        bool isContainer = false;
        std::size_t first = 0;
        std::uint64_t count = 0;
        /// A dictionary's first references are its keys.
        std::uint64_t keys = 0;
    };
    // The references held by the object at `offset` (an array, set or dictionary); none for any other object.
    // Absent when they do not fit before the offset table.
    auto referencesAt = [&](std::size_t offset) -> std::optional<References> {
        const unsigned type = bytes[offset] >> 4;
        if (type != 0xA && type != 0xC && type != 0xD)
            return References{};
        const auto length = lengthAt(offset);
        if (!length)
            return std::nullopt;
        const std::uint64_t available = (offsetTable - length->contentStart) / refSize;
        if (length->count > available || (type == 0xD && length->count > available / 2))
            return std::nullopt;
        if (type == 0xD)
            return References{true, length->contentStart, length->count * 2, length->count};
        return References{true, length->contentStart, length->count, 0};
    };
    // Whether object `index` can be a dictionary key: ASCII or UTF-16 text without NUL (libplist asserts, and so
    // aborts, when asked for a key that is not text or holds a NUL).
    auto readsAsPlainKey = [&](std::uint64_t index) {
        const auto offset = offsetOf(index);
        if (!offset)
            return false;
        const unsigned type = bytes[*offset] >> 4;
        const std::size_t unit = type == 0x5 ? 1 : type == 0x6 ? 2 : 0;
        const auto length = unit ? lengthAt(*offset) : std::nullopt;
        if (!length || length->count > (offsetTable - length->contentStart) / unit)
            return false;
        for (std::uint64_t i = 0; i < length->count; ++i)
            if (readBigEndian(bytes, length->contentStart + i * unit, unit) == 0)
                return false;
        return true;
    };

    enum class KeyCheck : std::uint8_t { unknown, plain, refused };
    std::vector<KeyCheck> keyChecks(objectCount, KeyCheck::unknown);
    auto isPlainKey = [&](std::uint64_t index) {
        if (keyChecks[index] == KeyCheck::unknown)
            keyChecks[index] = readsAsPlainKey(index) ? KeyCheck::plain : KeyCheck::refused;
        return keyChecks[index] == KeyCheck::plain;
    };

    enum class State : std::uint8_t { unseen, open, done };
    std::vector<State> states(objectCount, State::unseen);
    // Heights count arrays and dictionaries only (a leaf is 0); sizes count every value, saturating.
    std::vector<std::uint32_t> heights(objectCount, 0);
    std::vector<std::uint64_t> sizes(objectCount, 0);
    struct Frame {
        std::uint64_t index;
        References references;
        std::uint64_t next = 0;
        std::uint32_t height = 1;
        std::uint64_t size = 1;
    };
    std::vector<Frame> stack;
    // Each reference followed is an edge the expanded tree holds at least once, so the walk costs no more than the
    // tree it admits.
    std::uint64_t budget = maxPlistValues;

    // Starts on an unseen object: a leaf is finished at once, a container is pushed. False when it is unreadable
    // or nests too deeply.
    auto start = [&](std::uint64_t index) {
        const auto offset = offsetOf(index);
        const auto references = offset ? referencesAt(*offset) : std::nullopt;
        if (!references)
            return false;
        if (!references->isContainer) {
            states[index] = State::done;
            sizes[index] = 1;
            return true;
        }
        states[index] = State::open;
        stack.push_back(Frame{index, *references});
        return stack.size() <= maxPlistDepth;
    };
    auto addToParent = [&](std::uint64_t child) {
        if (stack.empty())
            return;
        Frame& parent = stack.back();
        parent.height = std::max(parent.height, heights[child] + 1);
        parent.size = std::min<std::uint64_t>(parent.size + sizes[child], maxPlistValues + 1);
    };

    if (!start(root))
        return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.size > maxPlistValues)
            return false;
        if (frame.next == frame.references.count) {
            const std::uint64_t index = frame.index;
            states[index] = State::done;
            heights[index] = frame.height;
            sizes[index] = frame.size;
            stack.pop_back();
            addToParent(index);
            continue;
        }
        if (budget == 0)
            return false;
        --budget;
        const std::uint64_t child = readBigEndian(bytes, frame.references.first + frame.next * refSize, refSize);
        ++frame.next;
        if (child >= objectCount || states[child] == State::open)
            return false; // a dangling reference or a cycle
        if (frame.next <= frame.references.keys && !isPlainKey(child))
            return false;
        if (states[child] == State::unseen) {
            if (!start(child))
                return false;
            if (states[child] == State::open)
                continue;
        }
        addToParent(child);
    }
    return heights[root] <= maxPlistDepth && sizes[root] <= maxPlistValues;
}

/** An upper bound of the element nesting an XML parser can build from `text`; absent when the markup is malformed.

    Comments, CDATA sections, processing instructions and declarations are skipped as XML defines them, but element
    openings inside them still count and closings there never do, so a parser that reads those sections
    differently can only build a shallower tree than the bound. Markup that reads differently with and without
    attention to quotes ('<' in a tag, '>' in a quoted value, an internal DTD subset) is refused, and so is a NUL. */
std::optional<std::size_t> xmlNestingBound(std::string_view text)
{
    // XML has no NUL character; libplist would cut text at one and then trip over the lengths it recorded.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::size_t depth = 0;
    std::size_t deepest = 0;
    auto isNameStart
        = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c & 0x80); };
    auto open = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
    };
    auto countOpenings = [&](std::string_view section) {
        for (std::size_t at = section.find('<'); at != std::string_view::npos; at = section.find('<', at + 1))
            if (at + 1 < section.size() && isNameStart(section[at + 1]))
                open();
    };
    // Skips from `from` past the first `terminator`; false when there is none.
    std::size_t i = 0;
    auto skipPast = [&](std::size_t from, std::string_view terminator) {
        const std::size_t end = text.find(terminator, from);
        if (end == std::string_view::npos)
            return false;
        countOpenings(text.substr(from, end - from));
        i = end + terminator.size();
        return true;
    };
    // Ends a tag started at `from` at its closing '>'; absent when the tag is malformed. Reports whether it ends
    // with "/>".
    auto endOfTag = [&](std::size_t from, bool& selfClosing) -> bool {
        char quote = 0;
        for (std::size_t at = from; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '<')
                return false;
            if (quote) {
                if (c == '>')
                    return false;
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                return false;
            } else if (c == '>') {
                selfClosing = at > from && text[at - 1] == '/';
                i = at + 1;
                return true;
            }
        }
        return false;
    };

    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        bool selfClosing = false;
        if (rest.starts_with("<!--")) {
            if (!skipPast(i + 4, "-->"))
                return std::nullopt;
        } else if (rest.starts_with("<![CDATA[")) {
            if (!skipPast(i + 9, "]]>"))
                return std::nullopt;
        } else if (rest.starts_with("<?")) {
            if (!skipPast(i + 2, "?>"))
                return std::nullopt;
        } else if (rest.starts_with("<!")) {
            if (!endOfTag(i + 2, selfClosing))
                return std::nullopt;
        } else if (rest.starts_with("</")) {
            if (!endOfTag(i + 2, selfClosing))
                return std::nullopt;
            if (depth > 0)
                --depth;
        } else if (rest.size() > 1 && isNameStart(rest[1])) {
            if (!endOfTag(i + 1, selfClosing))
                return std::nullopt;
            if (selfClosing)
                deepest = std::max(deepest, depth + 1);
            else
                open();
        } else {
            return std::nullopt;
        }
    }
    return deepest;
}

std::optional<PlistValue> integerValue(plist_t node)
{
    std::uint64_t raw = 0;
    plist_get_uint_val(node, &raw);
    if (raw <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return PlistValue(std::int64_t(raw));
    // The same bits stand for a negative integer or for an unsigned one beyond INT64_MAX; libplist tells them apart
    // only by the stored width (8 or 16 bytes), which its node comparison takes into account.
    const PlistPtr signedProbe(plist_new_uint(raw));
    if (plist_compare_node_value(node, signedProbe.get()))
        return PlistValue(static_cast<std::int64_t>(raw));
    return PlistValue(std::numeric_limits<std::int64_t>::max());
}

/** The date of a node. libplist's date getter truncates to whole seconds toward zero and loses the sign of the
    fraction before 2001, so the exact seconds are read back from the node's binary encoding (one real). */
std::optional<PlistValue> dateValue(plist_t node)
{
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &raw, &length);
    const std::unique_ptr<char, BinFree> encoded(raw);
    constexpr std::size_t dateObject = binaryMagic.size();
    if (!raw || length < dateObject + 9 || std::uint8_t(raw[dateObject]) != 0x33)
        return std::nullopt;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(raw), length);
    const std::uint64_t bits = readBigEndian(bytes, dateObject + 1, 8);
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double micros = std::clamp(
        std::round((seconds + double(plistEpochOffset)) * 1e6), -wallTimeMicrosecondLimit, wallTimeMicrosecondLimit);
    return PlistValue(PlistDate{WallTime(std::chrono::microseconds(std::int64_t(micros)))});
}

std::optional<PlistValue> convert(plist_t node, std::size_t depth);

std::optional<PlistValue> convertArray(plist_t node, std::size_t depth)
{
    PlistArray items;
    items.reserve(plist_array_get_size(node));
    plist_array_iter rawIterator = nullptr;
    plist_array_new_iter(node, &rawIterator);
    const std::unique_ptr<void, MallocFree> iterator(rawIterator);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator.get(), &item);
        if (!item)
            return PlistValue(std::move(items));
        auto value = convert(item, depth + 1);
        if (!value)
            return std::nullopt;
        items.push_back(std::move(*value));
    }
}

std::optional<PlistValue> convertDict(plist_t node, std::size_t depth)
{
    PlistDict entries;
    plist_dict_iter rawIterator = nullptr;
    plist_dict_new_iter(node, &rawIterator);
    const std::unique_ptr<void, MallocFree> iterator(rawIterator);
    for (;;) {
        // The key is looked up apart: libplist asserts (and aborts) when asked for the key of an entry whose key
        // is not text, which a binary list can hold.
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator.get(), nullptr, &item);
        if (!item)
            return PlistValue(std::move(entries));
        const plist_t keyNode = plist_dict_item_get_key(item);
        if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY)
            return std::nullopt;
        char* rawKey = nullptr;
        plist_get_key_val(keyNode, &rawKey);
        const MallocPtr key(rawKey);
        auto value = convert(item, depth + 1);
        if (!key || !value)
            return std::nullopt;
        entries.insert_or_assign(std::string(key.get()), std::move(*value));
    }
}

/// `depth` is the nesting of `node` itself: 1 for the root.
std::optional<PlistValue> convert(plist_t node, std::size_t depth)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT:
        return integerValue(node);
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return PlistValue(d);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return PlistValue(text ? std::string(text, length) : std::string());
    }
    case PLIST_KEY: {
        char* raw = nullptr;
        plist_get_key_val(node, &raw);
        const MallocPtr key(raw);
        return PlistValue(key ? std::string(key.get()) : std::string());
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
        PlistData data;
        if (bytes)
            data.bytes.assign(bytes, bytes + length);
        return PlistValue(std::move(data));
    }
    case PLIST_DATE:
        return dateValue(node);
    case PLIST_ARRAY:
        return depth > maxPlistDepth ? std::nullopt : convertArray(node, depth);
    case PLIST_DICT:
        return depth > maxPlistDepth ? std::nullopt : convertDict(node, depth);
    case PLIST_UID:
    case PLIST_NONE:
        break;
    }
    return std::nullopt;
}

/** `text` as valid UTF-8: each byte that starts no valid sequence becomes U+FFFD. libplist encodes text for the
    binary format as ASCII or UTF-16 and writes a list it cannot read back when the text is not UTF-8. */
std::string validUtf8(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = utf8proc_ssize_t(text.size());
    std::string repaired;
    utf8proc_ssize_t validFrom = 0;
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t codepoint = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &codepoint);
        if (length > 0) {
            at += length;
            continue;
        }
        repaired.append(text, std::size_t(validFrom), std::size_t(at - validFrom));
        repaired += "\xEF\xBF\xBD";
        validFrom = ++at;
    }
    if (validFrom == 0)
        return text;
    return repaired.append(text, std::size_t(validFrom));
}

plist_t newDate(const PlistDate& date)
{
    using namespace std::chrono;
    const std::int64_t micros = floor<microseconds>(date.time).time_since_epoch().count();
    const std::int64_t sincePlistEpoch = micros - plistEpochOffset * 1'000'000;
    std::int64_t seconds = sincePlistEpoch / 1'000'000;
    std::int64_t fraction = sincePlistEpoch % 1'000'000;
    if (fraction < 0) {
        seconds -= 1;
        fraction += 1'000'000;
    }
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    if (seconds < lowest || seconds > highest) {
        seconds = std::clamp(seconds, lowest, highest);
        fraction = 0;
    }
    return plist_new_date(std::int32_t(seconds), std::int32_t(fraction));
}

PlistPtr build(const PlistValue& value, std::size_t depth)
{
    struct Visitor {
        std::size_t depth;
        PlistPtr operator()(bool b) const { return PlistPtr(plist_new_bool(b)); }
        PlistPtr operator()(std::int64_t i) const { return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(i))); }
        PlistPtr operator()(double d) const { return PlistPtr(plist_new_real(d)); }
        PlistPtr operator()(const std::string& s) const { return PlistPtr(plist_new_string(validUtf8(s).c_str())); }
        PlistPtr operator()(const PlistData& d) const
        {
            return PlistPtr(plist_new_data(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size()));
        }
        PlistPtr operator()(const PlistDate& d) const { return PlistPtr(newDate(d)); }
        PlistPtr operator()(const PlistArray& items) const
        {
            if (depth > maxPlistDepth)
                return nullptr;
            PlistPtr array(plist_new_array());
            for (const auto& item : items) {
                PlistPtr child = build(item, depth + 1);
                if (!child)
                    return nullptr;
                plist_array_append_item(array.get(), child.release());
            }
            return array;
        }
        PlistPtr operator()(const PlistDict& entries) const
        {
            if (depth > maxPlistDepth)
                return nullptr;
            PlistPtr dict(plist_new_dict());
            for (const auto& [key, item] : entries) {
                PlistPtr child = build(item, depth + 1);
                if (!child)
                    return nullptr;
                plist_dict_set_item(dict.get(), validUtf8(key).c_str(), child.release());
            }
            return dict;
        }
    };
    return std::visit(Visitor{depth}, value.value());
}

} // namespace

std::optional<PlistValue> fromLibplist(plist_t node)
{
    if (!node)
        return std::nullopt;
    return convert(node, 1);
}

plist_t toLibplist(const PlistValue& value)
{
    return build(value, 1).release();
}

std::optional<PlistValue> readPlist(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    const auto length = std::uint32_t(bytes.size());
    plist_t raw = nullptr;
    if (std::string_view(data, length).starts_with(binaryMagic)) {
        if (!binaryIsWithinLimits(bytes))
            return std::nullopt;
        plist_from_bin(data, length, &raw);
    } else {
        const auto bound = xmlNestingBound(std::string_view(data, length));
        // The bound counts the <plist> element and the leaf elements inside the deepest container too.
        if (!bound || *bound > maxPlistDepth + 2)
            return std::nullopt;
        plist_from_xml(data, length, &raw);
    }
    const PlistPtr root(raw);
    return fromLibplist(root.get());
}

std::vector<std::uint8_t> writePlist(const PlistValue& value, PlistFormat format)
{
    const PlistPtr root = build(value, 1);
    if (!root)
        return {};
    char* raw = nullptr;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> out;
    if (format == PlistFormat::binary) {
        plist_to_bin(root.get(), &raw, &length);
        const std::unique_ptr<char, BinFree> encoded(raw);
        if (raw)
            out.assign(raw, raw + length);
    } else {
        plist_to_xml(root.get(), &raw, &length);
        const std::unique_ptr<char, XmlFree> encoded(raw);
        if (raw)
            out.assign(raw, raw + length);
    }
    return out;
}

} // namespace quarrow
