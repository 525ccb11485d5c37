/*
 * Converts JSON to property-list values and compares such values, both by walking arrays and
 * dictionaries recursively.
 */
#include "sim/scenario/PlistJson.h"

namespace quarrow::sim::scenario {

std::optional<PlistValue> plistFromJson(const nlohmann::json& json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return PlistValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return PlistValue(json.get<std::int64_t>());
    // The JSON library stores parsed non-negative integers as unsigned, so a plain 5 arrives here.
    // Up to 9223372036854775807 the value stays an integer; from 9223372036854775808 on it no
    // longer fits the signed type and becomes a real, which may lose digits.
    case nlohmann::json::value_t::number_unsigned:
        if (json.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return PlistValue(json.get<double>());
        return PlistValue(std::int64_t(json.get<std::uint64_t>()));
    case nlohmann::json::value_t::number_float:
        return PlistValue(json.get<double>());
    case nlohmann::json::value_t::string:
        return PlistValue(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        PlistArray array;
        for (const auto& element : json) {
            auto value = plistFromJson(element);
            // One element that cannot be converted, however deep, makes the whole value absent.
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PlistValue(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        PlistDict dict;
        for (const auto& [key, element] : json.items()) {
            auto value = plistFromJson(element);
            if (!value)
                return std::nullopt;
            dict.emplace(key, std::move(*value));
        }
        return PlistValue(std::move(dict));
    }
    default:
        return std::nullopt;
    }
}

bool sameValue(const PlistValue& a, const PlistValue& b)
{
    // Numbers are compared before kinds matter, and the recursion brings the elements of
    // containers through here as well.
    if (auto x = a.number(), y = b.number(); x && y)
        return *x == *y;
    if (auto x = a.asArray(), y = b.asArray(); x && y) {
        if (x->size() != y->size())
            return false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!sameValue((*x)[i], (*y)[i]))
                return false;
        return true;
    }
    if (auto x = a.asDict(), y = b.asDict(); x && y) {
        if (x->size() != y->size())
            return false;
        // The equal sizes checked above keep `j` in range while both dictionaries are walked in
        // step.
        for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j)
            if (i->first != j->first || !sameValue(i->second, j->second))
                return false;
        return true;
    }
    // Reached by values of different kinds and by those that are neither numbers nor containers.
    return a == b;
}

} // namespace quarrow::sim::scenario
