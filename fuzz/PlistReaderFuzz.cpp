// Feeds arbitrary bytes to the property-list reader, then writes back whatever it accepts.

#include <cstddef>
#include <cstdint>
#include <span>

#include "storage/PlistCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarrow;
    const auto value = readPlist(std::span(data, size));
    if (!value)
        return 0;
    // Whatever was read must be writable again, in both formats, and the binary form readable.
    const auto binary = writePlist(*value, PlistFormat::binary);
    const auto xml = writePlist(*value, PlistFormat::xml);
    if (binary.empty() || xml.empty() || !readPlist(binary))
        __builtin_trap();
    return 0;
}
