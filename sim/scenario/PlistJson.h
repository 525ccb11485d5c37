#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/PropertyList.h"

namespace quarrow::sim::scenario {

/** The property list a JSON value stands for: objects become dictionaries, arrays arrays, numbers integers or
    reals as written. Absent when the value holds a null, which property lists cannot hold. */
std::optional<PlistValue> plistFromJson(const nlohmann::json& json);

/** Whether two property-list values are the same: numbers compare by value whatever their kind (an integer 1
    equals a real 1.0), everything else by type and value, arrays and dictionaries element by element. */
bool sameValue(const PlistValue& a, const PlistValue& b);

} // namespace quarrow::sim::scenario
