#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/Duration.h"
#include "platform/Events.h"
#include "platform/Geometry.h"
#include "platform/PropertyList.h"
#include "sim/Location.h"
#include "sim/scenario/Parser.h"
#include "values/Place.h"

namespace quarrow::sim::scenario {

/// A path of the simulated Mac as written: absolute, or "~" or "~/…" for the home folder.
struct ScenarioPath {
    std::string text;
    friend bool operator==(const ScenarioPath&, const ScenarioPath&) = default;
};

/// A folder or one of Finder's special places (`place:network`, `place:server/NAME`…).
using PathOrPlace = std::variant<ScenarioPath, Place>;

/// The pattern of a log expectation: text a line must contain, or a regular expression it must match.
struct LogPattern {
    std::string text;
    bool isRegex = false;
    friend bool operator==(const LogPattern&, const LogPattern&) = default;
};

/** Reads a statement's words after its name, one typed argument at a time. Every reader throws `ScenarioError` on
    the statement's line with what was expected and what was found. */
class Arguments final {
public:
    Arguments(const Statement& statement, std::size_t first);

    const Statement& statement() const { return source; }
    bool atEnd() const { return next >= source.words.size(); }
    std::size_t remaining() const { return atEnd() ? 0 : source.words.size() - next; }
    /// The word `ahead` places on, or null past the end.
    const Token* peek(std::size_t ahead = 0) const;
    /// Takes the next word when it is the bare word `keyword`.
    bool accept(std::string_view keyword);
    /// Takes the bare word `keyword`, which must come next.
    void require(std::string_view keyword);

    /// Any word, quoted or not.
    std::string text(std::string_view what);
    /// The next word whatever its kind (bare, quoted, a bracketed literal).
    const Token& token(std::string_view what) { return take(what); }
    /// A bare word.
    std::string word(std::string_view what);
    /// Text in double quotes.
    std::string quoted(std::string_view what);
    /// One of `choices`, bare.
    std::string choice(std::string_view what, std::initializer_list<std::string_view> choices);
    std::int64_t integer(std::string_view what);
    /// Any finite number.
    double number(std::string_view what);
    /// Seconds, not negative ("0.5").
    Duration seconds(std::string_view what);
    /// "x,y".
    Point point();
    /// "x,y,w,h" with a positive width and height.
    Rect rect();
    /// A comma-separated list of cmd, shift, option, control, capslock, fn.
    EventFlags flagList();
    ScenarioPath path();
    PathOrPlace pathOrPlace();
    /// A JSON literal: `json:…`, a bracketed literal, a quoted string or a bare number, true, false or null.
    nlohmann::json json(std::string_view what);
    /// A defaults value: true, false, an integer, a real, "text" or json:LITERAL.
    PlistValue defaultsValue();
    /// "TEXT" or /REGEX/.
    LogPattern logPattern();

    /// Throws unless every word was read.
    void finish();
    [[noreturn]] void fail(const std::string& reason) const;

private:
    const Token& take(std::string_view what);

    const Statement& source;
    std::size_t next;
};

/// "~" and "~/…" made absolute under `home`; trailing "/" dropped except for "/" itself.
std::string expandPath(const ScenarioPath& path, const std::string& home);

/// The place `place:REST` names, REST being the path of its favorites URL; absent for anything else.
std::optional<Place> placeFromText(std::string_view text);

/// The simulated Mac's location for a place of the program.
Location locationOf(const Place& place);
/// The program's place for a location of the simulated Mac.
Place placeOf(const Location& location);

} // namespace quarrow::sim::scenario
