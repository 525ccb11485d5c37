/*
 * Edits UTF-8 text in place, one code point at a time.
 */
#include "sim/TypedText.h"

#include <utf8proc.h>

namespace quarrow::sim::TypedText {

void append(std::string& text, char32_t c)
{
    utf8proc_uint8_t bytes[4];
    const auto length = utf8proc_encode_char(utf8proc_int32_t(c), bytes);
    text.append(reinterpret_cast<const char*>(bytes), std::size_t(length));
}

void dropLast(std::string& text)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes are 10xxxxxx, so "é" (C3 A9) loses A9, then the loop stops after lead
        // byte C3.
        if ((byte >> 6) != 0x2)
            break;
    }
}

} // namespace quarrow::sim::TypedText
