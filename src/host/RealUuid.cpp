/*
 * Makes UUIDs by filling their bytes from one shared random engine and then overwriting the six
 * bits that the format fixes.
 */
#include "host/RealUuid.h"

#include <mutex>
#include <random>

namespace quarrow {
namespace {

/// A 64-bit Mersenne Twister seeded once from the system's entropy source; safe to share between queues.
class RealUuidGenerator final : public UuidGenerator {
public:
    RealUuidGenerator()
    {
        std::random_device device;
        // A single 32-bit value could start the engine in at most 2^32 ways, so eight are mixed.
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        engine.seed(seed);
    }

    Uuid randomUuid() override
    {
        Uuid uuid;
        {
            // Each draw changes the engine, so concurrent calls take turns; the bit changes below
            // touch only a local value.
            std::lock_guard guard(mutex);
            for (std::size_t i = 0; i < uuid.bytes.size(); i += 8) {
                std::uint64_t word = engine();
                for (std::size_t j = 0; j < 8; ++j)
                    uuid.bytes[i + j] = std::uint8_t(word >> (8 * j));
            }
        }
        // Keeps the low four bits: 0xAB becomes 0x4B.
        uuid.bytes[6] = std::uint8_t((uuid.bytes[6] & 0x0F) | 0x40); // version 4
        uuid.bytes[8] = std::uint8_t((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
        return uuid;
    }

private:
    std::mutex mutex;
    std::mt19937_64 engine;
};

} // namespace

std::unique_ptr<UuidGenerator> makeRealUuidGenerator()
{
    return std::make_unique<RealUuidGenerator>();
}

} // namespace quarrow
