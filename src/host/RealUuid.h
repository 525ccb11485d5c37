#pragma once

#include <memory>

#include "platform/Uuid.h"

namespace quarrow {

/// Random version-4 UUIDs from the system's entropy source.
std::unique_ptr<UuidGenerator> makeRealUuidGenerator();

} // namespace quarrow
