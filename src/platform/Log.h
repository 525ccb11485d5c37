#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Duration.h"

namespace quarrow {

class Clock;

enum class LogLevel { defaultLevel, info, error };

/// The name of a level as the console prints it: "default", "info", "error".
std::string_view levelName(LogLevel level);

/// One rendered log line.
struct LogRecord {
    std::optional<WallTime> time;
    std::string subsystem;
    std::string category;
    LogLevel level = LogLevel::defaultLevel;
    std::string message;
};

/** Where log lines go. `write` may be called from any queue; implementations guard themselves. */
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
};

/** The process's log: its sinks and whether private values are shown. */
class LogHub final {
public:
    LogHub() = default;
    LogHub(const LogHub&) = delete;
    LogHub& operator=(const LogHub&) = delete;

    void addSink(std::shared_ptr<LogSink> sink);
    void removeSink(const std::shared_ptr<LogSink>& sink);
    /// Private arguments render as "<private>" unless this is on.
    void setShowsPrivate(bool on);
    bool showsPrivate() const;
    /// Time stamps records when set; records carry no time otherwise.
    void setClock(const Clock* clock);
    void emit(LogRecord record);

private:
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool isShowingPrivate = false;
    const Clock* clock = nullptr;
};

/// One argument of a log line.
using LogArg = std::variant<std::string, std::int64_t, std::uint64_t, double, bool>;

template <class T> LogArg toLogArg(const T& value)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>)
        return LogArg(value);
    else if constexpr (std::is_floating_point_v<D>)
        return LogArg(double(value));
    else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>)
        return LogArg(std::int64_t(value));
    else if constexpr (std::is_integral_v<D>)
        return LogArg(std::uint64_t(value));
    else if constexpr (std::is_enum_v<D>)
        return LogArg(std::int64_t(value));
    else
        return LogArg(std::string(std::string_view(value)));
}

/** Renders a format string of the unified-log kind: printf conversions (`%s`, `%d`, `%i`, `%u`, `%x`, `%f`, `%c`,
    `%%`, with flags, width, precision and `.*`) with an optional `{…}` annotation of comma-separated words
    (`public`, `private`, `bool`). Without an annotation strings are private and scalars public. A missing argument
    renders as "<missing>"; it never reads past the arguments. */
std::string formatLogMessage(std::string_view format, const std::vector<LogArg>& args, bool showsPrivate);

/** A logger for one subsystem and category, as `Log(subsystem, category)`. Cheap to copy. */
class Log final {
public:
    Log(LogHub& hub, std::string subsystem, std::string category);

    template <class... A> void notice(std::string_view format, const A&... args) const
    {
        write(LogLevel::defaultLevel, format, {toLogArg(args)...});
    }
    template <class... A> void info(std::string_view format, const A&... args) const
    {
        write(LogLevel::info, format, {toLogArg(args)...});
    }
    template <class... A> void error(std::string_view format, const A&... args) const
    {
        write(LogLevel::error, format, {toLogArg(args)...});
    }
    void write(LogLevel level, std::string_view format, const std::vector<LogArg>& args) const;

    const std::string& subsystem() const { return subsystemName; }
    const std::string& category() const { return categoryName; }

private:
    LogHub* hub;
    std::string subsystemName;
    std::string categoryName;
};

/// Prints each line to standard error as "subsystem[category] level: message".
class StderrLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;

private:
    std::mutex mutex;
};

/// Keeps the newest `capacity` lines (the simulated desktop's console).
class RingBufferLogSink final : public LogSink {
public:
    explicit RingBufferLogSink(std::size_t capacity);
    void write(const LogRecord& record) override;
    std::vector<LogRecord> records() const;

private:
    mutable std::mutex mutex;
    std::size_t capacity;
    std::deque<LogRecord> lines;
};

/// Keeps every line, for tests to assert on line by line.
class CaptureLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;
    std::vector<LogRecord> records() const;
    /// The messages only, optionally of one category.
    std::vector<std::string> messages(std::string_view category = {}) const;
    /// Whether a message of the category (any when empty) contains `text`.
    bool contains(std::string_view text, std::string_view category = {}) const;
    void clear();

private:
    mutable std::mutex mutex;
    std::vector<LogRecord> lines;
};

} // namespace quarrow
