#pragma once

// Identifiers and addresses fixed at build time.
namespace quarrow::build {

inline constexpr const char* productName = "Quarrow";
inline constexpr const char* version = "0.1.0";
/// The build number, which every release raises.
inline constexpr const char* buildVersion = "1";
/// The bundle identifier: the standard defaults domain, the log subsystem and the queue-label prefix.
inline constexpr const char* bundleIdentifier = "app.quarrow.Quarrow";
/// The identifier the application shipped under before; its defaults are taken over once.
inline constexpr const char* formerBundleIdentifier = "app.quarrow.QuarrowMenu";
/// The preferences domain of the predecessor product, read once for its favorites.
inline constexpr const char* predecessorDefaultsDomain = "app.quarrow.FolderHop";
inline constexpr const char* feedbackAddress = "feedback@quarrow.app";
inline constexpr const char* helpPageURL = "https://quarrow.app/help";

} // namespace quarrow::build
