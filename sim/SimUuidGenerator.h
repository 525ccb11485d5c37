#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Uuid.h"

namespace quarrow::sim {

/** Version-4 shaped UUIDs from a counter, so that a scripted run gives the same ids every time:
    "00000000-0000-4000-8000-000000000001", then ...0002 and so on. */
class SimUuidGenerator final : public UuidGenerator {
public:
    Uuid randomUuid() override;

    // Control surface.
    /// How many UUIDs were handed out.
    std::uint64_t count() const { return handedOut; }

private:
    std::atomic<std::uint64_t> handedOut{0};
};

} // namespace quarrow::sim
