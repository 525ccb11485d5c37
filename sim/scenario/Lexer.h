#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::sim::scenario {

/// One word of a statement.
struct Token {
    enum class Kind {
        /// A bare word: everything up to the next space.
        word,
        /// Text in double quotes, with `\"` and `\\` resolved.
        quoted,
        /** A JSON literal: a word beginning with `json:`, which may hold spaces inside its brackets or quotes, or
            a word beginning with `{` or `[` whose brackets close before the next space. */
        json,
        /// The `/REGEX/` of a log expectation, without its slashes.
        regex,
    };
    Kind kind = Kind::word;
    /// The word; for quoted text its content; for JSON the literal without a `json:` prefix.
    std::string text;
    /// The word exactly as written, quotes and prefix included.
    std::string raw;
    /// Where it starts in its line.
    std::size_t offset = 0;

    bool isWord(std::string_view word) const { return kind == Kind::word && text == word; }
    friend bool operator==(const Token&, const Token&) = default;
};

/** Splits one line into words. Words are separated by spaces and tabs; a `#` at the start of a word begins a comment
    that runs to the end of the line. In `expect log` and `expect no-log`, a word starting with "/" after the
    statement's name (and an optional category) is a regular expression running to the last "/" of the line that
    only spaces or a comment follow, so it may hold spaces, quotes and "#". Throws `ScenarioError` (for `lineNumber`)
   for an unterminated quote or JSON literal, or text glued to a closing quote. */
std::vector<Token> lexLine(std::string_view line, int lineNumber);

} // namespace quarrow::sim::scenario
