/*
 * Cuts a scenario text into lines, lexes each one and gathers the words into statements in file
 * order. Lines taken as multi-line text are kept as written and not lexed. Errors carry the line
 * on which the statement starts.
 */
#include "sim/scenario/Parser.h"

#include "sim/scenario/ScenarioError.h"

namespace quarrow::sim::scenario {
namespace {

std::string_view trimmed(std::string_view text)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The lines are views into `text`, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives a and b.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

std::vector<Statement> parseScript(std::string_view text)
{
    auto lines = splitLines(text);
    std::vector<Statement> statements;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int lineNumber = int(i) + 1;
        auto words = lexLine(lines[i], lineNumber);
        if (words.empty())
            continue;
        Statement statement;
        statement.line = lineNumber;
        const auto& last = words.back();
        auto first = words.front().offset;
        // Runs from the first word to the end of the last, dropping indentation and any comment.
        // With the first word at 2 and a last word of 5 characters at 8, 11 characters are taken.
        statement.text = std::string(lines[i].substr(first, last.offset + last.raw.size() - first));
        if (last.kind == Token::Kind::word && last.text.starts_with("<<")) {
            // Copied out, because `pop_back` below removes the token that `last` refers to.
            auto terminator = last.text.substr(2);
            if (terminator.empty())
                throw ScenarioError(lineNumber, "\"<<\" needs the word that ends the text");
            words.pop_back();
            std::string body;
            bool ended = false;
            // Moves the outer loop's index along, so parsing resumes after the terminator line.
            for (++i; i < lines.size(); ++i) {
                // The terminator may be indented; body lines keep their own indentation.
                if (trimmed(lines[i]) == terminator) {
                    ended = true;
                    break;
                }
                auto bodyLine = lines[i];
                if (bodyLine.ends_with('\r'))
                    bodyLine.remove_suffix(1);
                body += bodyLine;
                body += '\n';
            }
            if (!ended)
                throw ScenarioError(lineNumber, "no line holding only \"" + terminator + "\" ends the text");
            statement.body = std::move(body);
        }
        statement.words = std::move(words);
        statements.push_back(std::move(statement));
    }
    return statements;
}

} // namespace quarrow::sim::scenario
