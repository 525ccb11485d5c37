#pragma once

namespace quarrow {

class DefaultsSystem;
class LogHub;
class Localizer;
class NotificationCenter;
class Runtime;
class SystemInfo;
class UuidGenerator;
class Volumes;

/** The ports the program runs on, chosen in one place (the executable, a test, a scenario) and handed to the
    core's coordinators. The bundle only refers; whoever builds it owns the implementations and outlives it. */
struct Platform {
    Runtime& runtime;
    DefaultsSystem& defaults;
    NotificationCenter& notifications;
    Localizer& localizer;
    LogHub& logs;
    SystemInfo& system;
    Volumes& volumes;
    UuidGenerator& uuids;
};

} // namespace quarrow
