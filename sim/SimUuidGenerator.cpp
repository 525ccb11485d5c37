/*
 * Writes a counter into the last bytes of an otherwise fixed UUID.
 */
#include "sim/SimUuidGenerator.h"

namespace quarrow::sim {

Uuid SimUuidGenerator::randomUuid()
{
    const std::uint64_t n = ++handedOut;
    Uuid uuid;
    uuid.bytes[6] = 0x40;
    uuid.bytes[8] = 0x80;
    // Lowest byte last: 258 gives byte 15 the value 2 and byte 14 the value 1. Only the low 48
    // bits are used.
    for (std::size_t i = 0; i < 6; ++i)
        uuid.bytes[15 - i] = std::uint8_t(n >> (8 * i));
    return uuid;
}

} // namespace quarrow::sim
