#include "sim/scenario/Lexer.h"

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
        } else if (line.substr(i).starts_with("json:") || line[i] == '{' || line[i] == '[') {
            token.kind = Token::Kind::json;
            auto start = line[i] == 'j' ? i + 5 : i;
            end = endOfJson(line, start, lineNumber);
            token.text = std::string(line.substr(start, end - start));
            if (end < line.size() && !isSpace(line[end]))
                throw ScenarioError(lineNumber, "text follows a JSON literal without a space");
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
