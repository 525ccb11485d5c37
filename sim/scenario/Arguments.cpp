/*
 * Reads a statement's words from left to right and turns them into typed values. `next` marks the
 * first unread word: `peek` looks without moving it, `accept` moves it on a match, and `take`
 * moves it past whatever word is there. The typed readers build on `take` and throw through `fail`
 * when a word does not fit, so a failed read is not retried. The free functions at the end expand
 * paths and convert between places and locations.
 */
#include "sim/scenario/Arguments.h"

#include <charconv>
#include <cmath>
#include <regex>
#include <vector>

#include "sim/scenario/PlistJson.h"
#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {
namespace {

std::string quote(const Token& token)
{
    return token.raw;
}

std::optional<double> parseNumber(std::string_view text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be used up, so "12px" fails because parsing ends at "p". `from_chars`
    // also reads "inf" and "nan", which `isfinite` turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> parseInteger(std::string_view text)
{
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "3.0" is no integer, as parsing stops at the point. A value beyond 64 bits sets `error` and
    // is refused as well.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> splitCommas(std::string_view text)
{
    // Empty parts are kept: "1,,2" gives three parts and an empty text gives one, so counting the
    // parts exposes stray commas. The views point into the caller's text and are valid only as
    // long as it is.
    std::vector<std::string_view> parts;
    for (;;) {
        auto comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

/// Percent-encodes what may not stand in a URL's path as written (spaces, quotes, non-ASCII), keeping "%" escapes.
std::string encodeForURL(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The byte is unsigned so that `c >> 4` stays within 0 to 15 for non-ASCII bytes. A space,
    // 0x20, becomes "%20", and "é" in UTF-8, 0xC3 0xA9, becomes "%C3%A9". "%" itself passes
    // unchanged, so an escape is not encoded twice.
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' || c == '{'
            || c == '|' || c == '}' || c == '#' || c == '?') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += char(c);
        }
    }
    return out;
}

bool looksLikePath(std::string_view text)
{
    // "~name" is not taken as a path, because `expandPath` can only replace a "~" that stands
    // alone or before a slash.
    return text.starts_with('/') || text == "~" || text.starts_with("~/");
}

} // namespace

Arguments::Arguments(const Statement& statement, std::size_t first)
    : source(statement)
    , next(first)
{
}

const Token* Arguments::peek(std::size_t ahead) const
{
    // Gives null past the last word, so callers test the pointer before they use it.
    return next + ahead < source.words.size() ? &source.words[next + ahead] : nullptr;
}

bool Arguments::accept(std::string_view keyword)
{
    // A word that does not match stays unread, which lets parsers try one optional keyword after
    // another.
    if (auto token = peek(); token && token->isWord(keyword)) {
        ++next;
        return true;
    }
    return false;
}

void Arguments::require(std::string_view keyword)
{
    // `peek` is dereferenced only in the branch where a word is left.
    if (!accept(keyword))
        fail(atEnd() ? "expected \"" + std::string(keyword) + "\" at the end"
                     : "expected \"" + std::string(keyword) + "\", found " + quote(*peek()));
}

const Token& Arguments::take(std::string_view what)
{
    // `fail` throws, so the line after it is never reached with `next` past the end.
    if (atEnd())
        fail("missing " + std::string(what));
    return source.words[next++];
}

// Takes a bare or a quoted word, so quotes are needed only where the text calls for them. `word`
// and `quoted` each insist on one form.
std::string Arguments::text(std::string_view what)
{
    const auto& token = take(what);
    if (token.kind != Token::Kind::word && token.kind != Token::Kind::quoted)
        fail("expected " + std::string(what) + ", found " + quote(token));
    return token.text;
}

std::string Arguments::word(std::string_view what)
{
    const auto& token = take(what);
    if (token.kind != Token::Kind::word)
        fail("expected " + std::string(what) + " as a bare word, found " + quote(token));
    return token.text;
}

std::string Arguments::quoted(std::string_view what)
{
    const auto& token = take(what);
    if (token.kind != Token::Kind::quoted)
        fail("expected " + std::string(what) + " in double quotes, found " + quote(token));
    return token.text;
}

std::string Arguments::choice(std::string_view what, std::initializer_list<std::string_view> choices)
{
    const auto& token = take(what);
    for (auto choice : choices)
        if (token.isWord(choice))
            return token.text;
    // Builds the list for the message, for example "left|right|middle"; it is needed only once no
    // choice has matched.
    std::string list;
    for (auto choice : choices)
        list += (list.empty() ? "" : "|") + std::string(choice);
    fail("expected " + std::string(what) + " (" + list + "), found " + quote(token));
}

std::int64_t Arguments::integer(std::string_view what)
{
    const auto& token = take(what);
    // Only bare words count as numbers, so a quoted "5" is refused here and in `number`.
    auto value = token.kind == Token::Kind::word ? parseInteger(token.text) : std::nullopt;
    if (!value)
        fail("expected " + std::string(what) + " as an integer, found " + quote(token));
    return *value;
}

double Arguments::number(std::string_view what)
{
    const auto& token = take(what);
    auto value = token.kind == Token::Kind::word ? parseNumber(token.text) : std::nullopt;
    if (!value)
        fail("expected " + std::string(what) + " as a number, found " + quote(token));
    return *value;
}

Duration Arguments::seconds(std::string_view what)
{
    const auto& token = take(what);
    auto value = token.kind == Token::Kind::word ? parseNumber(token.text) : std::nullopt;
    // Negative times and times above a million seconds are refused along with text that is no
    // number.
    if (!value || *value < 0 || *value > 1e6)
        fail("expected " + std::string(what) + " in seconds, found " + quote(token));
    // The namespace is spelled out because plain `seconds` would find this method.
    return quarrow::seconds(*value);
}

Point Arguments::point()
{
    const auto& token = take("a point x,y");
    auto parts = splitCommas(token.text);
    std::optional<double> x, y;
    // "3,4" gives (3, 4), while "3,4,5" splits into three parts, leaves `x` and `y` empty and
    // fails below.
    if (token.kind == Token::Kind::word && parts.size() == 2) {
        x = parseNumber(parts[0]);
        y = parseNumber(parts[1]);
    }
    if (!x || !y)
        fail("expected a point x,y, found " + quote(token));
    return {*x, *y};
}

Rect Arguments::rect()
{
    const auto& token = take("a rectangle x,y,w,h");
    auto parts = splitCommas(token.text);
    // A part that is not a number is left out, so the count falls short of four and one test
    // covers both a wrong number of parts and a bad part.
    std::vector<double> numbers;
    if (token.kind == Token::Kind::word && parts.size() == 4)
        for (auto part : parts)
            if (auto number = parseNumber(part))
                numbers.push_back(*number);
    if (numbers.size() != 4)
        fail("expected a rectangle x,y,w,h, found " + quote(token));
    // "0,0,100,0" has four valid numbers but no height, so it is refused here. The origin may be
    // negative, as only width and height are tested.
    if (numbers[2] <= 0 || numbers[3] <= 0)
        fail("the rectangle " + quote(token) + " has no area");
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

EventFlags Arguments::flagList()
{
    const auto& token = take("a list of flags");
    EventFlags flags = 0;
    // "cmd,shift" sets both bits, and a repeated name changes nothing. A trailing comma yields an
    // empty name, which ends as an unknown flag.
    for (auto name : splitCommas(token.text)) {
        if (name == "cmd")
            flags |= eventFlag::command;
        else if (name == "shift")
            flags |= eventFlag::shift;
        else if (name == "option")
            flags |= eventFlag::option;
        else if (name == "control")
            flags |= eventFlag::control;
        else if (name == "capslock")
            flags |= eventFlag::capsLock;
        else if (name == "fn")
            flags |= eventFlag::function;
        else
            fail("unknown flag \"" + std::string(name) + "\" (cmd, shift, option, control, capslock, fn)");
    }
    return flags;
}

ScenarioPath Arguments::path()
{
    const auto& token = take("a path");
    bool isText = token.kind == Token::Kind::word || token.kind == Token::Kind::quoted;
    if (!isText || !looksLikePath(token.text))
        fail("expected an absolute path or one starting with ~, found " + quote(token));
    // The text is kept as written, with "~" in place; `expandPath` replaces it once a home folder
    // is known.
    return {token.text};
}

PathOrPlace Arguments::pathOrPlace()
{
    // Only looks at the word, so that one without the "place:" prefix is still unread when `path`
    // takes it. At the end of the statement `path` also reports the missing word.
    const auto* token = peek();
    if (token && (token->kind == Token::Kind::word || token->kind == Token::Kind::quoted)
        && token->text.starts_with("place:")) {
        auto place = placeFromText(token->text);
        if (!place)
            fail("unknown place " + quote(*token));
        ++next;
        return *place;
    }
    return path();
}

nlohmann::json Arguments::json(std::string_view what)
{
    const auto& token = take(what);
    // Tokens of other kinds are parsed from their raw form, so a bare 5 or true is accepted as
    // JSON too.
    auto literal = token.kind == Token::Kind::json ? token.text : token.raw;
    // With exceptions switched off, a syntax error comes back as a discarded value, which is
    // reported with the statement's line.
    auto value = nlohmann::json::parse(literal, nullptr, false);
    if (value.is_discarded())
        fail("expected " + std::string(what) + " as a JSON literal, found " + quote(token));
    return value;
}

PlistValue Arguments::defaultsValue()
{
    const auto& token = take("a value");
    switch (token.kind) {
    // Quotes settle the type: "5" or "true" in quotes is stored as text and never reaches the
    // number and boolean tests below.
    case Token::Kind::quoted:
        return PlistValue(token.text);
    case Token::Kind::json: {
        auto value = nlohmann::json::parse(token.text, nullptr, false);
        if (value.is_discarded())
            fail("the JSON literal " + quote(token) + " cannot be read");
        // JSON null has no counterpart in a property list, so the conversion can come back empty.
        auto plist = plistFromJson(value);
        if (!plist)
            fail("the JSON literal " + quote(token) + " holds null, which defaults cannot store");
        return *plist;
    }
    case Token::Kind::regex:
        fail("expected a value (true, false, a number, \"text\" or json:…), found " + quote(token));
    case Token::Kind::word:
        break;
    }
    if (token.text == "true")
        return PlistValue(true);
    if (token.text == "false")
        return PlistValue(false);
    // Integers are tried before reals, so 3 is stored as an integer and 3.0 as a real. A whole
    // number too large for 64 bits fails the first test and becomes a real.
    if (auto integer = parseInteger(token.text))
        return PlistValue(*integer);
    if (auto real = parseNumber(token.text))
        return PlistValue(*real);
    fail("expected a value (true, false, a number, \"text\" or json:…), found " + quote(token));
}

LogPattern Arguments::logPattern()
{
    const auto& token = take("\"TEXT\" or /REGEX/");
    if (token.kind == Token::Kind::quoted)
        return {token.text, false};
    if (token.kind != Token::Kind::regex)
        fail("expected \"TEXT\" or /REGEX/, found " + quote(token));
    try {
        // Compiled only to find errors while the statement is read; the pattern is handed on as
        // text, with the flag true marking it as a regular expression.
        std::regex check(token.text);
    } catch (const std::regex_error& error) {
        fail("the regular expression " + token.raw + " is not valid: " + error.what());
    }
    return {token.text, true};
}

void Arguments::finish()
{
    // To be called once a parser has read all it knows, so that leftover or misplaced words are
    // reported and not ignored.
    if (!atEnd())
        fail("unexpected " + quote(*peek()));
}

void Arguments::fail(const std::string& reason) const
{
    // Each error carries the line of its statement, which is why the readers report through here.
    throw ScenarioError(source.line, reason);
}

// With the home "/Users/me", "~/Docs/" becomes "/Users/me/Docs". Text with no leading "~" keeps
// its start, and a relative path is not made absolute.
std::string expandPath(const ScenarioPath& path, const std::string& home)
{
    std::string text = path.text;
    if (text == "~")
        text = home;
    else if (text.starts_with("~/"))
        text = home + text.substr(1);
    // Removes all trailing slashes, so two spellings of one folder compare equal; the size test
    // keeps "/" from becoming empty.
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

std::optional<Place> placeFromText(std::string_view text)
{
    if (!text.starts_with("place:"))
        return std::nullopt;
    // Drops the six characters of "place:" and reads the rest as a favorites URL: "place:a b" is
    // parsed as "quarrow:a%20b". The result is empty when `fromURL` does not recognize it.
    return Place::fromURL("quarrow:" + encodeForURL(text.substr(6)));
}

Location locationOf(const Place& place)
{
    // There is no default case, so a compiler can warn when a kind is added but not handled. The
    // return after the switch serves only values outside the enumeration.
    switch (place.kind) {
    case Place::Kind::server:
        return Location::server(place.name);
    case Place::Kind::tag:
        return Location::tag(place.name);
    case Place::Kind::network:
        return Location::network();
    case Place::Kind::recents:
        return Location::recents();
    case Place::Kind::shared:
        return Location::shared();
    case Place::Kind::airDrop:
        return Location::airDrop();
    case Place::Kind::computer:
        return Location::computer();
    }
    return Location::network();
}

// The reverse of `locationOf`, kind by kind; only servers and tags carry a name across. A new kind
// has to be added to both functions.
Place placeOf(const Location& location)
{
    switch (location.kind) {
    case Location::Kind::server:
        return Place::server(location.name);
    case Location::Kind::tag:
        return Place::tag(location.name);
    case Location::Kind::network:
        return Place::network();
    case Location::Kind::recents:
        return Place::recents();
    case Location::Kind::shared:
        return Place::shared();
    case Location::Kind::airDrop:
        return Place::airDrop();
    case Location::Kind::computer:
        return Place::computer();
    }
    return Place::network();
}

} // namespace quarrow::sim::scenario
