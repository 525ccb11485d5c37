#pragma once

#include <cstddef>
#include <string_view>

#include "platform/TextMeasurer.h"

namespace quarrow {

/** Every character `advance` points wide: the measurer of tests and of the headless panel. Counts code points, so a
    title in any script measures by its length. */
class FixedWidthMeasurer final : public TextMeasurer {
public:
    explicit FixedWidthMeasurer(double advance = 7)
        : advance(advance)
    {
    }

    double width(std::string_view text) const override
    {
        std::size_t characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return advance * double(characters);
    }

private:
    double advance;
};

} // namespace quarrow
