/*
 * Turns script text into a tree of statements, and references back into text. `parse` works in two
 * passes: `tokenize` cuts the whole source into tokens, then `Parser` walks them by recursive
 * descent, from blocks through statements, commands and expressions down to single pieces. Both
 * passes report an error by throwing `SyntaxFailure`, which `parse` catches, so no half-built tree
 * gets out. Two values travel down the calls: the nesting depth, which bounds the recursion, and
 * whether the words stand in a tell to Finder, which decides the terms that are known.
 */
#include "sim/ScriptSyntax.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include <utf8proc.h>

namespace quarrow::sim::ScriptSyntax {
namespace {

struct Token {
    enum class Kind { word, text, number, open, close, ampersand, endOfLine, endOfScript, unknown };
    Kind kind = Kind::endOfScript;
    /// The word in lower case, the text without quotes and escapes, the number's digits, the unknown character.
    std::string text;
    // Set for number tokens; 0 for the other kinds.
    double number = 0;
};

/// Stops compiling; caught in `parse`.
struct SyntaxFailure {
    ScriptError error;
};

// Being `[[noreturn]]`, it lets methods that return a value, such as `textAtom`, end in an error
// branch without a return statement.
[[noreturn]] void fail(int number, std::string message)
{
    throw SyntaxFailure{{number, std::move(message), std::nullopt}};
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The unsigned char matters: bytes above 0x7F can be negative as plain char, and `tolower` is
    // undefined for those.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool isWordStart(unsigned char c)
{
    return std::isalpha(c) || c == '_';
}

/// The length of the UTF-8 character starting with `lead`.
std::size_t characterLength(unsigned char lead)
{
    // The high bits of the first byte give the length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is
    // 0xE, so 3; 0xF0 >> 3 is 0x1E, so 4. A byte that can't start a character counts as 1, so the
    // scan still moves on.
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

constexpr std::string_view continuation = "\xC2\xAC"; // ¬

// Scans from left to right, choosing a branch by what stands at `i`; each branch moves `i`
// forward, which is what ends the loop. The order of the branches counts: "(*" has to be tried
// before "(", or a comment would read as a parenthesis. The list closes with `endOfScript`, so it
// has a token even for an empty source, and the parser relies on that.
std::vector<Token> tokenize(std::string_view s)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    auto add = [&](Token::Kind kind, std::string text = {}, double number = 0) {
        tokens.push_back({kind, std::move(text), number});
    };
    auto atLineEnd = [&](std::size_t at) { return at < s.size() && (s[at] == '\n' || s[at] == '\r'); };
    auto skipLineEnd = [&] {
        // Takes "\r\n" as one line end; `i` must already be at a line end.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        ++i;
    };
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (atLineEnd(i)) {
            skipLineEnd();
            add(Token::Kind::endOfLine);
        } else if (s.substr(i, continuation.size()) == continuation) {
            // Swallows the blanks and one line end after the mark without adding an `endOfLine`
            // token, so the parser sees the next line as part of the same statement.
            i += continuation.size();
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
                ++i;
            if (atLineEnd(i))
                skipLineEnd();
        } else if (s.substr(i, 2) == "--" || c == '#') {
            // Stops before the line end, so `activate -- now` still gets the `endOfLine` token
            // that closes its statement.
            while (i < s.size() && !atLineEnd(i))
                ++i;
        } else if (s.substr(i, 2) == "(*") {
            std::size_t depth = 0;
            // Comments nest: "(* a (* b *) c *)" takes the depth through 1, 2, 1 and 0, and only
            // the last step ends it. The test comes after the body because the depth starts at 0
            // and the opening mark itself raises it. Line breaks inside add no token, so a
            // statement may go on after the comment.
            do {
                if (i >= s.size())
                    fail(scriptError::syntaxExpected, "Expected “*)” but found end of script.");
                if (s.substr(i, 2) == "(*") {
                    ++depth;
                    i += 2;
                } else if (s.substr(i, 2) == "*)") {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            } while (depth > 0);
        } else if (c == '"') {
            std::string text;
            // Bytes other than quotes and backslashes are copied as they are, which lets raw line
            // breaks and UTF-8 through. At a backslash the inner `++i` steps to the escaped
            // character and the loop's own `++i` steps past it.
            for (++i;; ++i) {
                if (i >= s.size())
                    fail(scriptError::syntaxExpected, "Expected “\"” but found end of script.");
                if (s[i] == '"')
                    break;
                if (s[i] != '\\') {
                    text += s[i];
                    continue;
                }
                if (++i >= s.size())
                    fail(scriptError::syntaxExpected, "Expected “\"” but found end of script.");
                switch (s[i]) {
                case '"':
                case '\\':
                    text += s[i];
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 't':
                    text += '\t';
                    break;
                case 'r':
                    text += '\r';
                    break;
                default:
                    fail(scriptError::syntaxExpected, "Expected “\"” but found unknown token.");
                }
            }
            ++i;
            add(Token::Kind::text, std::move(text));
        } else if (std::isdigit(c)) {
            std::size_t start = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            // A point belongs to the number only when a digit follows: "1.5" is one token, while
            // "1." is the number 1 and then an unknown token.
            if (i + 1 < s.size() && s[i] == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1])))
                for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));)
                    ++i;
            std::string digits(s.substr(start, i - start));
            add(Token::Kind::number, digits, std::strtod(digits.c_str(), nullptr));
        } else if (isWordStart(c)) {
            std::size_t start = i;
            while (i < s.size()
                && (isWordStart(static_cast<unsigned char>(s[i])) || std::isdigit(static_cast<unsigned char>(s[i]))))
                ++i;
            add(Token::Kind::word, lowered(s.substr(start, i - start)));
        } else if (c == '(') {
            ++i;
            add(Token::Kind::open, "(");
        } else if (c == ')') {
            ++i;
            add(Token::Kind::close, ")");
        } else if (c == '&') {
            ++i;
            add(Token::Kind::ampersand, "&");
        } else {
            // Keeps a multi-byte character together as one token; the minimum stops a character
            // cut off by the end of the source from reaching past it.
            auto length = std::min(characterLength(c), s.size() - i);
            add(Token::Kind::unknown, std::string(s.substr(i, length)));
            i += length;
        }
    }
    add(Token::Kind::endOfScript);
    return tokens;
}

// Words the "but found" half of an error message; it names the kind of token and not its text, so
// a stray `foo` shows as "identifier".
std::string describe(const Token& token)
{
    switch (token.kind) {
    case Token::Kind::word:
        return "identifier";
    case Token::Kind::text:
        return "string";
    case Token::Kind::number:
        return "number";
    case Token::Kind::open:
        return "“(”";
    case Token::Kind::close:
        return "“)”";
    case Token::Kind::ampersand:
        return "“&”";
    case Token::Kind::endOfLine:
        return "end of line";
    case Token::Kind::endOfScript:
        return "end of script";
    case Token::Kind::unknown:
        break;
    }
    return "unknown token";
}

// Looks one token ahead and does not back up: a method tests the current token and consumes it
// only on a match. Once a word such as `front` is taken, what follows has to fit or the script
// fails to compile.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens)
        : tokens(std::move(tokens))
    {
    }

    Block script() { return block(0, false, false); }

private:
    // `at` stops on the closing `endOfScript`, which can therefore be read again and again without
    // running off the list. The references that `peek` and `take` return stay valid while the
    // parser lives, since `tokens` does not change after construction.
    const Token& peek() const { return tokens[std::min(at, tokens.size() - 1)]; }
    const Token& take()
    {
        const Token& token = peek();
        if (at < tokens.size() - 1)
            ++at;
        return token;
    }
    bool isWord(std::string_view word) const { return peek().kind == Token::Kind::word && peek().text == word; }
    bool takeWord(std::string_view word)
    {
        if (!isWord(word))
            return false;
        take();
        return true;
    }

    [[noreturn]] void expected(std::string_view what) const
    {
        // An unknown token is reported with the other error number, whatever was expected in its
        // place.
        if (peek().kind == Token::Kind::unknown)
            fail(scriptError::syntax, "A unknown token can’t go here.");
        fail(scriptError::syntaxExpected, "Expected " + std::string(what) + " but found " + describe(peek()) + ".");
    }
    void expectWord(std::string_view word)
    {
        if (!takeWord(word))
            expected("“" + std::string(word) + "”");
    }
    void checkNesting(std::size_t depth) const
    {
        // Depth 32 passes and 33 fails. Blocks and parentheses share the count, so a parenthesis
        // inside three blocks is at depth 4. Without the bound, a long run of "(" could exhaust
        // the call stack.
        if (depth > maxNesting)
            fail(scriptError::syntax, "The script is nested too deeply.");
    }

    /// Statements up to the end of the script or, inside a block, up to its `end` (left for the caller).
    Block block(std::size_t depth, bool inFinder, bool isInsideBlock)
    {
        checkNesting(depth);
        Block statements;
        for (;;) {
            // Blank lines and lines holding only a comment come through as bare `endOfLine`
            // tokens.
            while (peek().kind == Token::Kind::endOfLine)
                take();
            if (peek().kind == Token::Kind::endOfScript) {
                if (isInsideBlock)
                    expected("“end”");
                return statements;
            }
            // At the top level `end` has no such meaning: it goes on to `statement` and fails
            // there, as it starts no expression.
            if (isInsideBlock && isWord("end"))
                return statements;
            statements.push_back(statement(depth, inFinder));
            // Catches words left over after a complete statement, as in `activate now`.
            if (peek().kind != Token::Kind::endOfLine && peek().kind != Token::Kind::endOfScript)
                expected("end of line");
        }
    }

    Statement statement(std::size_t depth, bool inFinder)
    {
        Statement out;
        if (takeWord("with")) {
            expectWord("timeout");
            takeWord("of");
            if (peek().kind != Token::Kind::number)
                expected("number");
            out.kind = Statement::Kind::timeout;
            out.seconds = take().number;
            if (!takeWord("seconds"))
                expectWord("second");
            if (peek().kind != Token::Kind::endOfLine)
                expected("end of line");
            // A time-out does not change which application is addressed, so the body keeps the
            // outer `inFinder`.
            out.body = block(depth + 1, inFinder, true);
            expectWord("end");
            takeWord("timeout");
            return out;
        }
        if (takeWord("tell")) {
            if (!takeWord("application"))
                expectWord("app");
            if (peek().kind != Token::Kind::text)
                expected("string");
            out.kind = Statement::Kind::tell;
            out.application = take().text;
            // The name alone decides, in any case, and replaces the outer value: inside a Finder
            // tell, a tell to another application has none of Finder's terms until its block ends.
            bool isFinder = lowered(out.application) == "finder";
            if (takeWord("to")) {
                // The one-line form becomes a body with one statement, so whoever walks the tree
                // can treat both forms alike. Only a command may follow `to`, not another tell or
                // a time-out.
                Statement inner;
                inner.command = command(depth + 1, isFinder);
                out.body.push_back(std::move(inner));
                return out;
            }
            if (peek().kind != Token::Kind::endOfLine)
                expected("“to” or end of line");
            out.body = block(depth + 1, isFinder, true);
            expectWord("end");
            takeWord("tell");
            return out;
        }
        out.command = command(depth, inFinder);
        return out;
    }

    // Tries the leading keywords first and reads anything else as a `get`, whose keyword may be
    // left out. `set` can find its `to` because an expression ends at the first word that doesn't
    // join pieces.
    Command command(std::size_t depth, bool inFinder)
    {
        Command out;
        if (takeWord("activate")) {
            out.kind = Command::Kind::activate;
        } else if (takeWord("set")) {
            out.kind = Command::Kind::set;
            out.subject = expression(depth, inFinder);
            expectWord("to");
            out.value = expression(depth, inFinder);
        } else if (takeWord("make")) {
            expectWord("new");
            if (!inFinder)
                expected("class name");
            expectWord("finder");
            expectWord("window");
            out.kind = Command::Kind::makeFinderWindow;
            if (takeWord("to"))
                out.value = expression(depth, inFinder);
        } else {
            takeWord("get");
            out.kind = Command::Kind::get;
            out.subject = expression(depth, inFinder);
        }
        return out;
    }

    // Collects the pieces into one flat list, so `name of (target of window 1)` and the same words
    // without parentheses both give name, target, window 1. The result has at least one piece,
    // which is why an empty `Command::value` can stand for "none given".
    Expression expression(std::size_t depth, bool inFinder)
    {
        checkNesting(depth);
        Expression pieces;
        do {
            takeWord("the");
            primary(depth, inFinder, pieces);
        } while (takeWord("of") || takeWord("in"));
        return pieces;
    }

    // Takes 2 and 2.0 alike and refuses 1.5. A 0 compiles too, so code that looks up the window
    // must expect it.
    double index()
    {
        if (peek().kind != Token::Kind::number)
            expected("number");
        double number = take().number;
        if (number != std::floor(number))
            fail(scriptError::syntax, "A window index must be a whole number.");
        return number;
    }

    /// A text literal, or a parenthesised concatenation (`textAtom & textAtom …`).
    std::string name(std::size_t depth)
    {
        // The text constants count only within parentheses: `folder ("a" & tab)` compiles, `folder
        // tab` does not.
        if (peek().kind == Token::Kind::open)
            return textAtom(depth);
        if (peek().kind != Token::Kind::text)
            expected("string");
        return take().text;
    }

    // Joins the parts while compiling: `"a" & space & "b"` leaves here as the single text "a b",
    // and the tree holds no trace of the `&`.
    std::string concatenation(std::size_t depth)
    {
        checkNesting(depth);
        auto out = textAtom(depth);
        while (peek().kind == Token::Kind::ampersand) {
            take();
            out += textAtom(depth);
        }
        return out;
    }

    /// A literal, a parenthesised concatenation, a text constant or `character id N`.
    std::string textAtom(std::size_t depth)
    {
        if (peek().kind == Token::Kind::text)
            return take().text;
        if (peek().kind == Token::Kind::open) {
            take();
            auto inner = concatenation(depth + 1);
            if (peek().kind != Token::Kind::close)
                expected("“)”");
            take();
            return inner;
        }
        if (takeWord("linefeed"))
            return "\n";
        if (takeWord("return"))
            return "\r";
        if (takeWord("tab"))
            return "\t";
        if (takeWord("space"))
            return " ";
        if (takeWord("quote"))
            return "\"";
        if (takeWord("character")) {
            expectWord("id");
            if (peek().kind != Token::Kind::number)
                expected("number");
            double id = take().number;
            // Must come before the cast, which is undefined for a double out of range. Surrogates,
            // 0xD800 to 0xDFFF, are refused because they have no UTF-8 form.
            if (id != std::floor(id) || id < 0 || id > 0x10FFFF || (id >= 0xD800 && id <= 0xDFFF))
                fail(scriptError::syntax, "A character id must be a Unicode code point.");
            return utf8(static_cast<char32_t>(id));
        }
        expected("string");
    }

    // `c` must be a code point that `textAtom` has checked; its encoding then takes 1 to 4 bytes
    // and fits the buffer. For example, 233 gives the two bytes 0xC3 0xA9.
    static std::string utf8(char32_t c)
    {
        utf8proc_uint8_t bytes[4];
        auto length = utf8proc_encode_char(utf8proc_int32_t(c), bytes);
        return std::string(reinterpret_cast<const char*>(bytes), std::size_t(length));
    }

    // Appends to `pieces` rather than returning one piece, because a parenthesis can bring in
    // several.
    void primary(std::size_t depth, bool inFinder, Expression& pieces)
    {
        using Kind = Piece::Kind;
        // Refers to this token itself, not to the current position, so `token.text` still belongs
        // to the number after `take` has moved on.
        const Token& token = peek();
        if (token.kind == Token::Kind::open) {
            take();
            auto inner = expression(depth + 1, inFinder);
            if (peek().kind != Token::Kind::close)
                expected("“)”");
            take();
            pieces.insert(pieces.end(), inner.begin(), inner.end());
            return;
        }
        if (token.kind == Token::Kind::text) {
            pieces.push_back({Kind::text, take().text, 0});
            return;
        }
        if (token.kind == Token::Kind::number) {
            pieces.push_back({Kind::number, token.text, take().number});
            return;
        }
        if (takeWord("posix")) {
            expectWord("file");
            pieces.push_back({Kind::posixFile, name(depth + 1), 0});
            return;
        }
        // Literals, parentheses and `POSIX file` are accepted under any application; the words
        // below are Finder's own.
        if (token.kind != Token::Kind::word || !inFinder)
            expected("expression");
        if (takeWord("url")) {
            // The tokenizer has lowered the word, so the property's shown spelling is put back
            // here; `render` writes it out unchanged.
            pieces.push_back({Kind::property, "URL", 0});
        } else if (takeWord("target")) {
            pieces.push_back({Kind::property, "target", 0});
        } else if (takeWord("name")) {
            pieces.push_back({Kind::property, "name", 0});
        } else if (takeWord("finder")) {
            expectWord("window");
            pieces.push_back({Kind::finderWindow, {}, index()});
        } else if (takeWord("window")) {
            pieces.push_back({Kind::finderWindow, {}, index()});
        } else if (takeWord("front")) {
            takeWord("finder");
            expectWord("window");
            // Gives the same piece as `Finder window 1`, so the two forms compare equal.
            pieces.push_back({Kind::finderWindow, {}, 1});
        } else if (takeWord("folder")) {
            pieces.push_back({Kind::folder, name(depth + 1), 0});
        } else if (takeWord("disk")) {
            pieces.push_back({Kind::disk, name(depth + 1), 0});
        } else if (takeWord("startup")) {
            expectWord("disk");
            pieces.push_back({Kind::startupDisk, {}, 0});
        } else if (takeWord("home")) {
            pieces.push_back({Kind::home, {}, 0});
        } else if (takeWord("desktop")) {
            pieces.push_back({Kind::desktop, {}, 0});
        } else {
            expected("expression");
        }
    }

    std::vector<Token> tokens;
    std::size_t at = 0;
};

// The stream's default format writes 1.0 as "1" and 1.5 as "1.5", so a window index shows without
// a decimal point.
std::string numberText(double number)
{
    std::ostringstream out;
    out << number;
    return out.str();
}

} // namespace

// The whole source is tokenized first, so an unclosed text on the last line is reported ahead of a
// grammar error on the first. The tree owns copies of its texts, so `source` has to last only for
// the call.
std::variant<Block, ScriptError> parse(std::string_view source)
{
    try {
        return Parser(tokenize(source)).script();
    } catch (const SyntaxFailure& failure) {
        return failure.error;
    }
}

// Works in one pass, so an added backslash is not escaped again: a"b becomes "a\"b". Line breaks
// stay raw, which `tokenize` accepts, so the literal reads back as the same text.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Leaves out the pieces before `from`: for URL, target, Finder window 1, a `from` of 1 gives
// "target of Finder window 1". A `from` at or past the end gives an empty string.
std::string render(const Expression& expression, std::size_t from)
{
    std::string out;
    for (std::size_t i = from; i < expression.size(); ++i) {
        const auto& piece = expression[i];
        if (!out.empty())
            out += " of ";
        switch (piece.kind) {
        case Piece::Kind::property:
            out += piece.name;
            break;
        case Piece::Kind::finderWindow:
            out += "Finder window " + numberText(piece.number);
            break;
        case Piece::Kind::folder:
            out += "folder " + quoted(piece.name);
            break;
        case Piece::Kind::disk:
            out += "disk " + quoted(piece.name);
            break;
        case Piece::Kind::startupDisk:
            out += "startup disk";
            break;
        case Piece::Kind::home:
            out += "home";
            break;
        case Piece::Kind::desktop:
            out += "desktop";
            break;
        case Piece::Kind::posixFile:
            out += "POSIX file " + quoted(piece.name);
            break;
        case Piece::Kind::text:
            out += quoted(piece.name);
            break;
        case Piece::Kind::number:
            out += numberText(piece.number);
            break;
        }
    }
    return out;
}

} // namespace quarrow::sim::ScriptSyntax
