#pragma once

#include "platform/Uuid.h"

#include <memory>

namespace quarrow {

/// Random version-4 UUIDs from the system's entropy source.
std::unique_ptr<UuidGenerator> makeRealUuidGenerator();

} // namespace quarrow
