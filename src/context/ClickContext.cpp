#include "context/ClickContext.h"

namespace quarrow {

std::string_view description(ClickContext context)
{
    switch (context) {
    case ClickContext::finderWindow:
        return "Finder window";
    case ClickContext::fileDialog:
        return "Open/Save dialog";
    case ClickContext::mayaDialog:
        return "Maya file dialog";
    case ClickContext::desktop:
        return "desktop";
    case ClickContext::other:
        break;
    }
    return "other";
}

} // namespace quarrow
