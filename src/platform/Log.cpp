/*
 * Turns printf-style log calls into records and hands them to sinks. `Log::write` expands the
 * format with its arguments, hiding private values unless the hub shows them, and passes the
 * record to `LogHub::emit`, which stamps the time and calls the sinks. The hub's mutex guards its
 * sink list, privacy switch and clock, while the sinks here lock a mutex of their own. Hiding
 * happens during formatting, so changing the switch later leaves finished records as they are.
 */
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "platform/Runtime.h"

namespace quarrow {

std::string_view levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::defaultLevel:
        return "default";
    case LogLevel::info:
        return "info";
    case LogLevel::error:
        return "error";
    }
    return "default";
}

void LogHub::addSink(std::shared_ptr<LogSink> sink)
{
    std::lock_guard guard(mutex);
    sinks.push_back(std::move(sink));
}

void LogHub::removeSink(const std::shared_ptr<LogSink>& sink)
{
    std::lock_guard guard(mutex);
    // Drops every entry for this sink, even if it was added twice. An `emit` already under way
    // works on its own copy of the list and may still write to it once.
    std::erase(sinks, sink);
}

void LogHub::setShowsPrivate(bool on)
{
    std::lock_guard guard(mutex);
    isShowingPrivate = on;
}

bool LogHub::showsPrivate() const
{
    std::lock_guard guard(mutex);
    return isShowingPrivate;
}

// Only the pointer is kept, so the clock must live until it is replaced here. `emit` reads the
// clock under the same mutex, so once this returns the old one is no longer in use. Null stops the
// stamping.
void LogHub::setClock(const Clock* c)
{
    std::lock_guard guard(mutex);
    clock = c;
}

void LogHub::emit(LogRecord record)
{
    std::vector<std::shared_ptr<LogSink>> targets;
    {
        std::lock_guard guard(mutex);
        // The sinks are called from this copy after the mutex is released, so a slow sink does not
        // block the hub. The shared pointers keep a sink alive that is removed meanwhile.
        targets = sinks;
        if (clock && !record.time)
            record.time = clock->wallNow();
    }
    for (const auto& sink : targets)
        sink->write(record);
}

namespace {

// One parsed conversion. Length modifiers are not kept, because the argument's own type decides
// how it is read.
struct Spec {
    bool isPrivate = false;
    bool isPublic = false;
    bool isBool = false;
    std::string flags;
    std::string width;
    std::optional<std::string> precision; // "*" when taken from the arguments
    char conversion = 0;
};

// Converts the argument to floating, signed and unsigned form first, then prints the one the
// conversion calls for, so a mismatch between format and argument type never reaches `snprintf`. A
// string has no numeric form and stays 0.
std::string renderNumber(const Spec& spec, int precision, const LogArg& arg)
{
    std::string fmt = "%" + spec.flags + spec.width;
    if (precision >= 0)
        fmt += "." + std::to_string(precision);
    char buffer[512];
    auto print = [&](auto value, const char* length, char conversion) {
        std::string f = fmt + length + conversion;
        std::snprintf(buffer, sizeof buffer, f.c_str(), value);
        return std::string(buffer);
    };
    const char c = spec.conversion;
    const bool isFloating = c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
    double asDouble = 0;
    long long asSigned = 0;
    unsigned long long asUnsigned = 0;
    if (const auto* i = std::get_if<std::int64_t>(&arg)) {
        asDouble = double(*i);
        asSigned = *i;
        asUnsigned = static_cast<unsigned long long>(*i);
    } else if (const auto* u = std::get_if<std::uint64_t>(&arg)) {
        asDouble = double(*u);
        asSigned = static_cast<long long>(*u);
        asUnsigned = *u;
    } else if (const auto* d = std::get_if<double>(&arg)) {
        asDouble = *d;
        asSigned = static_cast<long long>(*d);
        // Going through the signed value makes -1.0 wrap as the integer -1 does; a direct
        // conversion of a negative double to unsigned is undefined.
        asUnsigned = static_cast<unsigned long long>(asSigned);
    } else if (const auto* b = std::get_if<bool>(&arg)) {
        asDouble = *b ? 1 : 0;
        asSigned = asUnsigned = *b ? 1 : 0;
    }
    if (isFloating)
        return print(asDouble, "", c);
    if (c == 'c')
        return std::string(1, char(asSigned));
    // The "ll" matches the 64-bit variables here, so "%hd" prints the full value too.
    if (c == 'd' || c == 'i')
        return print(asSigned, "ll", 'd');
    return print(asUnsigned, "ll", c);
}

std::string renderString(const Spec& spec, int precision, const LogArg& arg)
{
    std::string text;
    if (const auto* s = std::get_if<std::string>(&arg))
        text = *s;
    else if (const auto* b = std::get_if<bool>(&arg))
        text = *b ? "true" : "false";
    else if (const auto* i = std::get_if<std::int64_t>(&arg))
        text = std::to_string(*i);
    else if (const auto* u = std::get_if<std::uint64_t>(&arg))
        text = std::to_string(*u);
    else if (const auto* d = std::get_if<double>(&arg))
        text = std::to_string(*d);
    // Cutting comes before padding, as in printf: "abcdef" under "%8.3s" becomes "abc" with five
    // spaces before it. Both lengths count bytes.
    if (precision >= 0 && std::size_t(precision) < text.size())
        text.resize(std::size_t(precision));
    if (!spec.width.empty()) {
        const std::size_t width = std::size_t(std::stoul(spec.width));
        if (text.size() < width) {
            const bool left = spec.flags.find('-') != std::string::npos;
            text.insert(left ? text.size() : 0, width - text.size(), ' ');
        }
    }
    return text;
}

bool argIsTruthy(const LogArg& arg)
{
    if (const auto* b = std::get_if<bool>(&arg))
        return *b;
    if (const auto* i = std::get_if<std::int64_t>(&arg))
        return *i != 0;
    if (const auto* u = std::get_if<std::uint64_t>(&arg))
        return *u != 0;
    if (const auto* d = std::get_if<double>(&arg))
        return *d != 0;
    // A string is what remains after the tests above; a new alternative of `LogArg` needs its own
    // test, or `std::get` throws.
    return !std::get<std::string>(arg).empty();
}

// Reads the argument behind a "*" precision. Negative values become -1, which means no precision,
// and large ones stop at 64; other types give nothing.
std::optional<int> argAsInt(const LogArg& arg)
{
    if (const auto* i = std::get_if<std::int64_t>(&arg))
        return int(std::clamp<std::int64_t>(*i, -1, 64));
    if (const auto* u = std::get_if<std::uint64_t>(&arg))
        return int(std::min<std::uint64_t>(*u, 64));
    return std::nullopt;
}

/// Parses the conversion starting after '%' at `i`; on success moves `i` past it.
std::optional<Spec> parseSpec(std::string_view format, std::size_t& i)
{
    Spec spec;
    std::size_t p = i;
    if (p < format.size() && format[p] == '{') {
        const std::size_t close = format.find('}', p);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string_view words = format.substr(p + 1, close - p - 1);
        // Takes the comma-separated words one at a time, so "{public, bool}" sets two fields.
        // Unknown words are ignored.
        while (!words.empty()) {
            const std::size_t comma = words.find(',');
            std::string_view word = words.substr(0, comma);
            while (!word.empty() && word.front() == ' ')
                word.remove_prefix(1);
            while (!word.empty() && word.back() == ' ')
                word.remove_suffix(1);
            if (word == "private")
                spec.isPrivate = true;
            else if (word == "public")
                spec.isPublic = true;
            else if (word == "bool" || word == "BOOL")
                spec.isBool = true;
            words = comma == std::string_view::npos ? std::string_view{} : words.substr(comma + 1);
        }
        p = close + 1;
    }
    while (p < format.size() && std::string_view("-+ #0").find(format[p]) != std::string_view::npos)
        spec.flags += format[p++];
    // Three digits at most keep `std::stoul` within range later. In "%1234d" the 4 is left over,
    // is no conversion, and the whole specifier is rejected.
    while (p < format.size() && format[p] >= '0' && format[p] <= '9' && spec.width.size() < 3)
        spec.width += format[p++];
    if (p < format.size() && format[p] == '.') {
        ++p;
        if (p < format.size() && format[p] == '*') {
            spec.precision = "*";
            ++p;
        } else {
            std::string digits;
            while (p < format.size() && format[p] >= '0' && format[p] <= '9' && digits.size() < 2)
                digits += format[p++];
            // A lone dot means precision zero, as in printf.
            spec.precision = digits.empty() ? "0" : digits;
        }
    }
    while (p < format.size() && std::string_view("hlqLjzt").find(format[p]) != std::string_view::npos)
        ++p;
    if (p >= format.size())
        return std::nullopt;
    const char c = format[p];
    // This list bounds what can reach `snprintf`: "%n", which writes through a pointer, is
    // refused.
    if (std::string_view("sdiuxXoFfeEgGc@").find(c) == std::string_view::npos)
        return std::nullopt;
    spec.conversion = c;
    i = p + 1;
    return spec;
}

} // namespace

std::string formatLogMessage(std::string_view format, const std::vector<LogArg>& args, bool showsPrivate)
{
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i++];
        if (ch != '%') {
            out += ch;
            continue;
        }
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t start = i;
        auto spec = parseSpec(format, i);
        if (!spec) {
            // Text that is no conversion stays literal and uses up no argument: "5%, done" comes
            // out unchanged.
            out += '%';
            i = start;
            continue;
        }
        int precision = -1;
        if (spec->precision == "*") {
            if (next >= args.size()) {
                out += "<missing>";
                continue;
            }
            // The precision takes an argument ahead of the value: "%.*f" with 2 and 3.14159 gives
            // "3.14".
            precision = argAsInt(args[next++]).value_or(-1);
        } else if (spec->precision) {
            precision = std::stoi(*spec->precision);
        }
        if (next >= args.size()) {
            out += "<missing>";
            continue;
        }
        const LogArg& arg = args[next++];
        const bool isText = spec->conversion == 's' || spec->conversion == '@';
        // Text is private unless marked public, numbers are public unless marked private, and
        // private wins when both are given.
        const bool isPrivate = spec->isPrivate || (isText && !spec->isPublic);
        // The hidden argument has already been counted in `next`, so later conversions still get
        // their own.
        if (isPrivate && !showsPrivate) {
            out += "<private>";
            continue;
        }
        if (spec->isBool)
            out += argIsTruthy(arg) ? "true" : "false";
        else if (isText)
            out += renderString(*spec, precision, arg);
        else
            out += renderNumber(*spec, precision, arg);
    }
    return out;
}

// Keeps a pointer to the hub, which must therefore outlive this object.
Log::Log(LogHub& hub, std::string subsystem, std::string category)
    : hub(&hub)
    , subsystemName(std::move(subsystem))
    , categoryName(std::move(category))
{
}

void Log::write(LogLevel level, std::string_view format, const std::vector<LogArg>& args) const
{
    LogRecord record;
    record.subsystem = subsystemName;
    record.category = categoryName;
    record.level = level;
    record.message = formatLogMessage(format, args, hub->showsPrivate());
    hub->emit(std::move(record));
}

void StderrLogSink::write(const LogRecord& record)
{
    std::lock_guard guard(mutex);
    std::cerr << record.subsystem << '[' << record.category << "] " << levelName(record.level) << ": " << record.message
              << '\n';
}

// At least one, because with a capacity of zero `write` would pop from an empty queue.
RingBufferLogSink::RingBufferLogSink(std::size_t capacity)
    : capacity(std::max<std::size_t>(capacity, 1))
{
}

void RingBufferLogSink::write(const LogRecord& record)
{
    std::lock_guard guard(mutex);
    // Makes room first, so the oldest record goes and the count never exceeds the capacity.
    if (lines.size() == capacity)
        lines.pop_front();
    lines.push_back(record);
}

std::vector<LogRecord> RingBufferLogSink::records() const
{
    std::lock_guard guard(mutex);
    return {lines.begin(), lines.end()};
}

void CaptureLogSink::write(const LogRecord& record)
{
    std::lock_guard guard(mutex);
    lines.push_back(record);
}

std::vector<LogRecord> CaptureLogSink::records() const
{
    std::lock_guard guard(mutex);
    return lines;
}

// Copies the matching messages in the order written; an empty category matches every record.
std::vector<std::string> CaptureLogSink::messages(std::string_view category) const
{
    std::lock_guard guard(mutex);
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (category.empty() || line.category == category)
            out.push_back(line.message);
    return out;
}

bool CaptureLogSink::contains(std::string_view text, std::string_view category) const
{
    // `messages` does the locking and returns copies, so the search runs on a snapshot without
    // holding the mutex.
    for (const auto& message : messages(category))
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

void CaptureLogSink::clear()
{
    std::lock_guard guard(mutex);
    lines.clear();
}

} // namespace quarrow
