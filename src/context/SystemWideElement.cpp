/*
 * `get` goes through the run-once guard before it reads the shared `element`, so fetching it and
 * setting its time-out happen together.
 */
#include "context/SystemWideElement.h"

#include "context/Detection.h"

namespace quarrow {

SystemWideElement::SystemWideElement(Accessibility& accessibility, Runtime& runtime)
    : accessibility(accessibility)
    , once(runtime.makeRunOnce())
{
}

AXElement SystemWideElement::get()
{
    once([this] {
        element = accessibility.systemWide();
        accessibility.setMessagingTimeout(element, Detection::messagingTimeout);
    });
    return element;
}

} // namespace quarrow
