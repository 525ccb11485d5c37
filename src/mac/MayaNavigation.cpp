/*
 * Moves a Maya file dialog by typing a path into one of its fields, pressing Return and then
 * watching the Look-in field to see whether the dialog went there. Look-in is tried first and File
 * name second, and both attempts are judged by the same Look-in check. No state is kept between
 * calls.
 */
#include "mac/MayaNavigation.h"

#include "context/AXRead.h"
#include "mac/DialogNavigation.h"
#include "mac/MacDetector.h"
#include "platform/BuildSettings.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "values/FileURL.h"

namespace quarrow::MayaNavigation {
namespace {

Log mayaLog(const NavigationPorts& ports)
{
    return Log(ports.detector.logs, build::bundleIdentifier, "Maya");
}

std::optional<std::string> value(const NavigationPorts& ports, const AXElement& element)
{
    return AXRead::text(ports.detector.accessibility, element, "AXValue");
}

/// The standardized path of a file URL; absent for any other text.
std::optional<std::string> standardPath(std::string_view url)
{
    auto path = FileURL::path(url);
    if (!path)
        return std::nullopt;
    return FileURL::standardizedPath(*path);
}

} // namespace

void mayaGoTo(
    const NavigationPorts& ports, std::string_view url, std::int32_t pid, const std::optional<AXElement>& window)
{
    if (!window)
        return;
    auto path = FileURL::path(url);
    if (!path) {
        mayaLog(ports).error("Not a file URL; not navigating: %{private}s", std::string(url));
        return;
    }
    DialogNavigation::bringAppToFront(ports, pid, window);

    // Failing any of the three steps falls through to the File name field, even after Return was
    // already pressed here. With both fields tried, the field and arrival waits add up to at most
    // 2 × (0.3 + 0.8) = 2.2 s.
    if (auto lookIn = MacDetector::mayaPathField(ports.detector, *window);
        lookIn && setFieldAndReturn(ports, *path, *lookIn) && waitForLookIn(ports, url, *window)) {
        mayaLog(ports).notice("Maya dialog → folder via Look in");
        return;
    }

    auto fileName = MacDetector::childWithIdentifierSuffix(ports.detector, *window, "QFileDialog.fileNameEdit");
    if (!fileName) {
        mayaLog(ports).error("Maya dialog: no Look in or File name field");
        return;
    }
    // Must be read before the path overwrites it. A value that can't be read is put back as empty
    // text, and nothing is put back unless the dialog arrived.
    auto earlier = value(ports, *fileName).value_or(std::string());
    if (!setFieldAndReturn(ports, *path, *fileName))
        return;
    if (!waitForLookIn(ports, url, *window)) {
        mayaLog(ports).error("Maya dialog didn't go to the folder");
        return;
    }
    ports.detector.accessibility.setAttribute(*fileName, "AXValue", earlier);
    mayaLog(ports).notice("Maya dialog → folder via File name");
}

bool setFieldAndReturn(const NavigationPorts& ports, std::string_view text, const AXElement& field)
{
    auto& ax = ports.detector.accessibility;
    ax.setAttribute(field, "AXFocused", true);
    auto error = ax.setAttribute(field, "AXValue", std::string(text));
    if (error != AXError::success) {
        mayaLog(ports).error("Maya dialog: couldn't set field (AXError %d)", axErrorCode(error));
        return false;
    }
    // The result is ignored: Return is pressed even if the text hasn't read back in time. True
    // therefore means only that the text was set, and callers confirm the move with
    // `waitForLookIn`.
    Navigation::pollUntil(ports.clock, fieldEchoWait, [&] { return value(ports, field) == text; });
    DialogNavigation::postKeystroke(ports, keyCode::returnKey, 0);
    return true;
}

bool waitForLookIn(const NavigationPorts& ports, std::string_view url, const AXElement& window)
{
    auto target = standardPath(url);
    if (!target)
        return false;
    // Finds the field again on every poll; a missing field or a relative name counts as not there
    // yet.
    auto arrived = [&] {
        auto field = MacDetector::mayaPathField(ports.detector, window);
        auto shown = field ? value(ports, *field) : std::nullopt;
        if (!shown || !shown->starts_with('/'))
            return false;
        auto path = standardPath(FileURL::fromPath(*shown, true));
        // With the target /proj/scenes, a field showing /proj/scenes/ matches, and so does the
        // reverse; /proj/scenes/old does not.
        return path && (*path == *target || *path == *target + "/" || *path + "/" == *target);
    };
    // The text typed into the Look-in field reads back at once; only what it shows once the dialog acted counts.
    ports.clock.sleepFor(returnHandlingTime);
    // The pause counts toward the limit: 0.8 − 0.1 leaves 0.7 s of polling.
    return Navigation::pollUntil(ports.clock, arrivalWait - returnHandlingTime, arrived);
}

} // namespace quarrow::MayaNavigation
