#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Result.h"

namespace quarrow {

/// The accessibility interface's result codes, with the platform's numbers.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidUIElement = -25202,
    invalidUIElementObserver = -25203,
    /// The other application did not answer in time, or messaging failed.
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    /// This process is not trusted for accessibility.
    apiDisabled = -25211,
    noValue = -25212,
    parameterizedAttributeUnsupported = -25213,
    notEnoughPrecision = -25214,
};

/// The decimal code of a result, as log lines print it.
constexpr int axErrorCode(AXError error)
{
    return static_cast<int>(error);
}

/** What an element handle refers to. Each implementation of the port derives its own; two references are the same
    element exactly when `isSame` says so. */
class AXElementRef {
public:
    virtual ~AXElementRef() = default;
    virtual bool isSame(const AXElementRef& other) const = 0;
    virtual std::size_t hashValue() const = 0;
};

/** A handle to a user-interface element of some application (or the system-wide element). Cheap to copy.

    Handles compare by what they refer to, never by the handle itself: the same element read twice, by any path,
    gives two equal handles. A default-constructed handle refers to nothing. */
class AXElement {
public:
    AXElement() = default;
    explicit AXElement(std::shared_ptr<const AXElementRef> ref)
        : reference(std::move(ref))
    {
    }

    bool isNull() const { return !reference; }
    explicit operator bool() const { return reference != nullptr; }
    const AXElementRef* ref() const { return reference.get(); }
    std::size_t hashValue() const { return reference ? reference->hashValue() : 0; }

    friend bool operator==(const AXElement& a, const AXElement& b)
    {
        if (!a.reference || !b.reference)
            return !a.reference && !b.reference;
        return a.reference == b.reference || a.reference->isSame(*b.reference);
    }

private:
    std::shared_ptr<const AXElementRef> reference;
};

using AXElementList = std::vector<AXElement>;

/// A URL value, as its absolute text ("file:///Users/alex/Documents/").
struct AXURL {
    std::string text;
    friend bool operator==(const AXURL&, const AXURL&) = default;
};

/** An attribute's value. Texts, Booleans, numbers, one element, a list of elements, a URL, and the geometry of
    positions and sizes. */
using AXValue = std::variant<std::string, bool, double, AXElement, AXElementList, AXURL, Point, Size, Rect>;

/// The text of a value; absent for any other type.
inline std::optional<std::string> axText(const AXValue& v)
{
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    return std::nullopt;
}
inline std::optional<bool> axBool(const AXValue& v)
{
    if (auto p = std::get_if<bool>(&v))
        return *p;
    return std::nullopt;
}
inline std::optional<double> axNumber(const AXValue& v)
{
    if (auto p = std::get_if<double>(&v))
        return *p;
    return std::nullopt;
}
/// The element of a value; absent for any other type and for a null element.
inline std::optional<AXElement> axElement(const AXValue& v)
{
    if (auto p = std::get_if<AXElement>(&v); p && !p->isNull())
        return *p;
    return std::nullopt;
}
inline std::optional<AXElementList> axElements(const AXValue& v)
{
    if (auto p = std::get_if<AXElementList>(&v))
        return *p;
    return std::nullopt;
}
inline std::optional<std::string> axURL(const AXValue& v)
{
    if (auto p = std::get_if<AXURL>(&v))
        return p->text;
    return std::nullopt;
}

/// A value or the code that says why there is none.
template <class T> using AXResult = Result<T, AXError>;

/** The accessibility interface: other applications' windows and elements, read and written through the platform.

    Every call but `isProcessTrusted` messages the application that owns the element and blocks the calling queue
    until it answers or the messaging time-out passes (then `cannotComplete`). Without the accessibility permission
    calls answer `apiDisabled`. Calls never throw. */
class Accessibility {
public:
    virtual ~Accessibility() = default;

    /// The system-wide element: hit tests, the focused application and the focused element of the whole system.
    virtual AXElement systemWide() = 0;
    /// The application element of a process (whether or not it runs; calls on it fail when it does not).
    virtual AXElement application(std::int32_t pid) = 0;
    /** How long calls on `element` wait for an answer; set on the system-wide element it is the process-wide
        default. Zero or less restores the system's default. */
    virtual AXError setMessagingTimeout(const AXElement& element, double seconds) = 0;
    /// The deepest element at a screen point, searched from the system-wide element or an application element.
    virtual AXResult<AXElement> elementAtPosition(const AXElement& root, float x, float y) = 0;
    /// The process that owns the element. Answers without messaging it.
    virtual AXResult<std::int32_t> pid(const AXElement& element) = 0;
    /// An attribute's value; `noValue` when it is supported but empty, `attributeUnsupported` when it is not.
    virtual AXResult<AXValue> copyAttribute(const AXElement& element, const std::string& name) = 0;
    /** The values of several attributes of one element in one round trip, in the order of `names`: each its value or
        its own error (`noValue`, `attributeUnsupported`), as `copyAttribute` would answer it. The call fails as a
        whole, with no values, when the element cannot be messaged (gone, no answer in time, not trusted); an empty
        list of names is `illegalArgument`. Costs what one `copyAttribute` costs. */
    virtual AXResult<std::vector<AXResult<AXValue>>> copyMultipleAttributes(
        const AXElement& element, const std::vector<std::string>& names)
        = 0;
    /// Up to `maxCount` values of a list attribute from `index` on (the first rows of a long list, say).
    virtual AXResult<AXElementList> copyAttributeValues(
        const AXElement& element, const std::string& name, std::size_t index, std::size_t maxCount)
        = 0;
    /// The number of values of a list attribute ("AXWindows", "AXChildren").
    virtual AXResult<std::size_t> attributeCount(const AXElement& element, const std::string& name) = 0;
    virtual AXError setAttribute(const AXElement& element, const std::string& name, const AXValue& value) = 0;
    /// Performs an action such as "AXRaise" or "AXPress".
    virtual AXError performAction(const AXElement& element, const std::string& action) = 0;
    /** Whether this process is trusted for accessibility. With `prompt`, an untrusted process also asks the
        system to show the user the permission prompt; the answer still reflects the state before the user acts. */
    virtual bool isProcessTrusted(bool prompt) = 0;
};

} // namespace quarrow
