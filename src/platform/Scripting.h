#pragma once

#include <optional>
#include <string>

#include "platform/Result.h"

namespace quarrow {

/// Script error numbers the program meets, with the platform's values.
namespace scriptError {
/// The script's text does not compile.
inline constexpr int syntax = -2740;
/// The script's text does not compile: something was expected where something else was found.
inline constexpr int syntaxExpected = -2741;
/// The application named by the script does not run.
inline constexpr int applicationNotRunning = -600;
/// A reference names an object that does not exist.
inline constexpr int noSuchObject = -1728;
/// A reference names an element by an index that is out of range.
inline constexpr int invalidIndex = -1719;
/// The application cannot carry out the command with the given values.
inline constexpr int cannotSet = -10006;
/// The user did not let this program send Apple events to the application.
inline constexpr int notAuthorized = -1743;
/// The application did not answer within the script's time-out.
inline constexpr int timedOut = -1712;
} // namespace scriptError

/// Why a script stopped.
struct ScriptError {
    int number = 0;
    /// The full message ("Finder got an error: Can’t get folder "x" of startup disk.").
    std::string message;
    /// The application whose answer was the error; absent for errors of the script itself (syntax).
    std::optional<std::string> applicationName;

    /// The error as one line for the log: the message and the number in parentheses.
    std::string description() const { return message + " (" + std::to_string(number) + ")"; }

    friend bool operator==(const ScriptError&, const ScriptError&) = default;
};

/** What running a script gave: its result's text when the result is text, or the error it stopped with. A script
    that ran to the end has no error; its result may still have no text (a reference, nothing at all). */
using ScriptResult = Result<std::string, ScriptError>;

/** Scripts in the platform's scripting language, compiled and run the way an application runs them.

    `run` blocks the calling queue until the script finishes: commands to other applications wait for their answers,
    each at most as long as the script's time-out for it ("with timeout of N seconds", two minutes without one). Never
    throws; every failure is a `ScriptError`. Safe to call from any queue. */
class Scripting {
public:
    virtual ~Scripting() = default;
    virtual ScriptResult run(const std::string& source) = 0;
};

} // namespace quarrow
