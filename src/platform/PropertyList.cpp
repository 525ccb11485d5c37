/*
 * Reads numeric property-list values as doubles and renders any value as compact one-line-style
 * text. The rendering picks a form by the type held and calls itself for array elements and
 * dictionary values, so nested data recurses as deep as it nests.
 */
#include "platform/PropertyList.h"

#include <cstdio>

namespace quarrow {

// An integer beyond 2^53 in magnitude may be rounded by the conversion; a value of another type
// gives an absent result.
std::optional<double> PlistValue::number() const
{
    if (const auto* i = asInteger())
        return double(*i);
    if (const auto* d = asReal())
        return *d;
    return std::nullopt;
}

namespace {

// Escapes only quotes and backslashes, so a"b becomes "a\"b"; line breaks and other control
// characters pass through unchanged.
std::string quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string describe(const PlistValue& value)
{
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const
        {
            char buffer[32];
            // Seventeen significant digits tell any two finite doubles apart: 0.1 prints as
            // 0.10000000000000001. A real 1.0 prints as 1, just like the integer.
            std::snprintf(buffer, sizeof buffer, "%.17g", d);
            return buffer;
        }
        std::string operator()(const std::string& s) const { return quoted(s); }
        // Shows the byte count alone, so different data of equal length reads the same.
        std::string operator()(const PlistData& d) const { return "<data " + std::to_string(d.bytes.size()) + ">"; }
        std::string operator()(const PlistDate& d) const
        {
            return "<date " + std::to_string(d.time.time_since_epoch().count()) + ">";
        }
        std::string operator()(const PlistArray& a) const
        {
            std::string out = "[";
            for (std::size_t i = 0; i < a.size(); ++i)
                out += (i ? "," : "") + describe(a[i]);
            return out + "]";
        }
        std::string operator()(const PlistDict& d) const
        {
            std::string out = "{";
            bool first = true;
            for (const auto& [k, v] : d) {
                out += (first ? "" : ",") + quoted(k) + ":" + describe(v);
                first = false;
            }
            return out + "}";
        }
    };
    return std::visit(Visitor{}, value.value());
}

} // namespace quarrow
