#pragma once

#include <string_view>

namespace quarrow {

/** Measures labels as the panel draws them: the width in points of one line of text in the font of the panel's rows
    (the menu font at its standard size). The front end answers with its font metrics; tests and headless runs use a
    fixed width per character. Main queue only; never fails (an empty text is 0 points wide). */
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// The width of `text` (UTF-8) on one line, unclipped.
    virtual double width(std::string_view text) const = 0;
};

} // namespace quarrow
