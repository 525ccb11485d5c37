#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/scenario/Lexer.h"

namespace quarrow::sim::scenario {

/// One statement of a scenario file, as written.
struct Statement {
    /// The 1-based line it starts on.
    int line = 0;
    /// Its words, the `<<WORD` of a multi-line text left out.
    std::vector<Token> words;
    /// The statement as written, without its comment (for reports).
    std::string text;
    /// The multi-line text that followed it, each line ending in "\n"; absent without `<<WORD`.
    std::optional<std::string> body;

    friend bool operator==(const Statement&, const Statement&) = default;
};

/** Splits a scenario file into statements: one per line, blank lines and comments left out. A statement whose last
    word is `<<WORD` takes the lines after it, up to a line holding only WORD, as its multi-line text. Throws
    `ScenarioError` for a line that cannot be split or a multi-line text that never ends. */
std::vector<Statement> parseScript(std::string_view text);

} // namespace quarrow::sim::scenario
