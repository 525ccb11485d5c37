#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Scripting.h"

/** The part of the platform's scripting language the simulated Mac understands, compiled into a small tree.

    Statements, one per line ("¬" continues a line; "--", "#" and "(* *)" start comments):
    - `with timeout [of] N second[s]` … `end [timeout]`
    - `tell application|app "NAME" to COMMAND`, or `tell application|app "NAME"` … `end [tell]`
    - commands: `activate`; `get EXPRESSION` or the expression alone; `set EXPRESSION to EXPRESSION`;
      `make new Finder window [to EXPRESSION]`.
    Expressions are references read from the outside in and joined by `of` or `in`, with parentheses and an optional
    `the`: the properties `URL`, `target` and `name`; `Finder window N`, `window N`, `front [Finder] window`;
    `folder "NAME"`, `disk "NAME"`, `startup disk`, `home`, `desktop`; `POSIX file "PATH"`; texts and numbers.
    A NAME or PATH may also be a parenthesised concatenation with `&` of texts and the constants `linefeed`,
    `return`, `tab`, `space`, `quote` and `character id N`. Finder's terms are known only inside a tell to Finder.
    Keywords are case-insensitive; texts take the escapes \", \\, \n, \t and \r, and may hold raw line breaks
    and other characters as they are, as the language's texts may.

    Anything else is a syntax error (-2741 when something was expected and something else found, -2740
    otherwise), reported before any of the script runs. Nesting of parentheses and blocks is bounded. */
namespace quarrow::sim::ScriptSyntax {

/// One piece of a reference.
struct Piece {
    enum class Kind {
        /// A property: `name` is "URL", "target" or "name".
        property,
        /// A Finder window by its index in Finder's window order (1 is the frontmost).
        finderWindow,
        folder,
        disk,
        startupDisk,
        home,
        desktop,
        /// A file given by its POSIX path (`name`).
        posixFile,
        text,
        number,
    };
    Kind kind = Kind::text;
    /// The property, folder or disk name, the path or the text.
    std::string name;
    /// The window index or the number.
    double number = 0;

    friend bool operator==(const Piece&, const Piece&) = default;
};

/// A reference, outermost piece first: "URL of target of Finder window 1" is URL, target, Finder window 1.
using Expression = std::vector<Piece>;

struct Command {
    enum class Kind { activate, get, set, makeFinderWindow };
    Kind kind = Kind::get;
    /// What `get` reads, what `set` changes.
    Expression subject;
    /// The new value of `set`, the place of a new window (empty when the command names none).
    Expression value;
};

struct Statement;
using Block = std::vector<Statement>;

struct Statement {
    enum class Kind { command, tell, timeout };
    Kind kind = Kind::command;
    Command command;
    /// The application a tell addresses.
    std::string application;
    /// The time-out a timeout block sets.
    double seconds = 0;
    /// The statements of a tell or timeout block (a one-line tell holds one).
    Block body;
};

/// The deepest nesting of parentheses and of blocks a script may have.
inline constexpr std::size_t maxNesting = 32;

/// The script as statements, or the syntax error that stops it from compiling.
std::variant<Block, ScriptError> parse(std::string_view source);

/// A reference written back the way the language shows it: `folder "a" of disk "B"`.
std::string render(const Expression& expression, std::size_t from = 0);
/// A text as a quoted literal, with `"` and `\` escaped.
std::string quoted(std::string_view text);

} // namespace quarrow::sim::ScriptSyntax
