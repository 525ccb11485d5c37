#pragma once

#include <string>

namespace quarrow::sim {

/** How a text field of the simulated Mac edits its UTF-8 text as keys are typed into it. */
namespace TypedText {

/// Appends `c`, encoded as UTF-8.
void append(std::string& text, char32_t c);
/// Drops the last character (all its bytes); nothing for empty text.
void dropLast(std::string& text);

} // namespace TypedText
} // namespace quarrow::sim
