#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Duration.h"

namespace quarrow {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;

struct PlistData {
    std::vector<std::uint8_t> bytes;
    bool operator==(const PlistData&) const = default;
};

struct PlistDate {
    WallTime time;
    bool operator==(const PlistDate&) const = default;
};

/** A property-list value: Boolean, integer, real, text, data, date, array or dictionary. Booleans and numbers stay
    distinct: `true` is never the integer 1. */
class PlistValue {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, PlistData, PlistDate, PlistArray, PlistDict>;

    PlistValue()
        : storage(PlistDict{})
    {
    }
    PlistValue(bool b)
        : storage(b)
    {
    }
    PlistValue(int i)
        : storage(std::int64_t(i))
    {
    }
    PlistValue(std::int64_t i)
        : storage(i)
    {
    }
    PlistValue(double d)
        : storage(d)
    {
    }
    PlistValue(const char* s)
        : storage(std::string(s))
    {
    }
    PlistValue(std::string s)
        : storage(std::move(s))
    {
    }
    PlistValue(PlistData d)
        : storage(std::move(d))
    {
    }
    PlistValue(PlistDate d)
        : storage(d)
    {
    }
    PlistValue(PlistArray a)
        : storage(std::move(a))
    {
    }
    PlistValue(PlistDict d)
        : storage(std::move(d))
    {
    }

    bool isBool() const { return std::holds_alternative<bool>(storage); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(storage); }
    bool isReal() const { return std::holds_alternative<double>(storage); }
    bool isString() const { return std::holds_alternative<std::string>(storage); }
    bool isData() const { return std::holds_alternative<PlistData>(storage); }
    bool isDate() const { return std::holds_alternative<PlistDate>(storage); }
    bool isArray() const { return std::holds_alternative<PlistArray>(storage); }
    bool isDict() const { return std::holds_alternative<PlistDict>(storage); }

    /// Typed views; absent when the value is of another type.
    const bool* asBool() const { return std::get_if<bool>(&storage); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&storage); }
    const double* asReal() const { return std::get_if<double>(&storage); }
    const std::string* asString() const { return std::get_if<std::string>(&storage); }
    const PlistData* asData() const { return std::get_if<PlistData>(&storage); }
    const PlistDate* asDate() const { return std::get_if<PlistDate>(&storage); }
    const PlistArray* asArray() const { return std::get_if<PlistArray>(&storage); }
    const PlistDict* asDict() const { return std::get_if<PlistDict>(&storage); }

    /// An integer or a real as a double; absent for every other type (a Boolean is not a number).
    std::optional<double> number() const;

    const Storage& value() const { return storage; }
    bool operator==(const PlistValue& other) const { return storage == other.storage; }

private:
    Storage storage;
};

/// A short, single-line description for logs and test failures (JSON-like; data as its length).
std::string describe(const PlistValue& value);

} // namespace quarrow
