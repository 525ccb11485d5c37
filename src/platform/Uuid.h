#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quarrow {

/// A universally unique identifier: 16 bytes.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    /// The 36-character text: upper-case hexadecimal in groups of 8-4-4-4-12 separated by "-".
    std::string text() const
    {
        static constexpr char digits[] = "0123456789ABCDEF";
        std::string out;
        out.reserve(36);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i == 4 || i == 6 || i == 8 || i == 10)
                out += '-';
            out += digits[bytes[i] >> 4];
            out += digits[bytes[i] & 0x0F];
        }
        return out;
    }

    friend bool operator==(const Uuid&, const Uuid&) = default;
};

/** A source of fresh random (version 4) UUIDs. Safe to use from any queue. */
class UuidGenerator {
public:
    virtual ~UuidGenerator() = default;
    virtual Uuid randomUuid() = 0;
};

} // namespace quarrow
