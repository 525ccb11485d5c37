#include "sim/scenario/Lexer.h"

#include <optional>

#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

/// The end of the JSON value starting at `at`: past its closing bracket or quote, or at the next space for a bare
/// number or word. Throws when a bracket or string is never closed.
std::size_t endOfJson(std::string_view line, std::size_t at, int lineNumber)
{
    if (at >= line.size())
        return at;
    char first = line[at];
    if (first != '{' && first != '[' && first != '"') {
        while (at < line.size() && !isSpace(line[at]))
            ++at;
        return at;
    }
    int depth = 0;
    bool inString = false;
    for (std::size_t i = at; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return i + 1;
        }
    }
    throw ScenarioError(lineNumber, "the JSON literal is not closed");
}

/// Whether the words so far are a log expectation's name and optional category, so a regular expression may follow.
bool expectsRegex(const std::vector<Token>& tokens)
{
    if (tokens.size() < 2 || tokens.size() > 3 || !tokens[0].isWord("expect")
        || !(tokens[1].isWord("log") || tokens[1].isWord("no-log")))
        return false;
    return tokens.size() == 2 || tokens[2].kind == Token::Kind::word;
}

/// Where a regular expression starting at `at` ends: past the last "/" followed only by spaces or a comment.
std::optional<std::size_t> endOfRegex(std::string_view line, std::size_t at)
{
    for (auto slash = line.size(); slash-- > at + 1;) {
        if (line[slash] != '/')
            continue;
        auto rest = slash + 1;
        while (rest < line.size() && isSpace(line[rest]))
            ++rest;
        if (rest == line.size() || (line[rest] == '#' && rest > slash + 1))
            return slash + 1;
    }
    return std::nullopt;
}

/// The end of a word starting with a bracket when its brackets close right before a space or the line's end.
std::optional<std::size_t> endOfBracketedJson(std::string_view line, std::size_t at)
{
    try {
        auto end = endOfJson(line, at, 0);
        if (end == line.size() || isSpace(line[end]))
            return end;
    } catch (const ScenarioError&) {
    }
    return std::nullopt;
}

} // namespace

std::vector<Token> lexLine(std::string_view line, int lineNumber)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        Token token;
        token.offset = i;
        std::size_t end = i;
        if (line[i] == '"') {
            token.kind = Token::Kind::quoted;
            bool closed = false;
            for (end = i + 1; end < line.size(); ++end) {
                char c = line[end];
                if (c == '\\' && end + 1 < line.size() && (line[end + 1] == '"' || line[end + 1] == '\\')) {
                    token.text += line[++end];
                } else if (c == '"') {
                    closed = true;
                    ++end;
                    break;
                } else {
                    token.text += c;
                }
            }
            if (!closed)
                throw ScenarioError(lineNumber, "the quoted text is not closed");
            if (end < line.size() && !isSpace(line[end]))
                throw ScenarioError(lineNumber, "text follows a closing quote without a space");
        } else if (line[i] == '/' && expectsRegex(tokens) && endOfRegex(line, i)) {
            token.kind = Token::Kind::regex;
            end = *endOfRegex(line, i);
            token.text = std::string(line.substr(i + 1, end - i - 2));
        } else if (line.substr(i).starts_with("json:")) {
            token.kind = Token::Kind::json;
            end = endOfJson(line, i + 5, lineNumber);
            token.text = std::string(line.substr(i + 5, end - i - 5));
            if (end < line.size() && !isSpace(line[end]))
                throw ScenarioError(lineNumber, "text follows a JSON literal without a space");
        } else if ((line[i] == '{' || line[i] == '[') && endOfBracketedJson(line, i)) {
            token.kind = Token::Kind::json;
            end = *endOfBracketedJson(line, i);
            token.text = std::string(line.substr(i, end - i));
        } else {
            while (end < line.size() && !isSpace(line[end]))
                ++end;
            token.text = std::string(line.substr(i, end - i));
        }
        token.raw = std::string(line.substr(i, end - i));
        tokens.push_back(std::move(token));
        i = end;
    }
    return tokens;
}

} // namespace quarrow::sim::scenario
