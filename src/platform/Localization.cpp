/*
 * Turns an English text into its translation, or returns it unchanged.
 */
#include "platform/Localization.h"

namespace quarrow {

std::string BaseLocalizer::text(std::string_view english) const
{
    return std::string(english);
}

CatalogueLocalizer::CatalogueLocalizer(std::map<std::string, std::string, std::less<>> entries)
    : entries(std::move(entries))
{
}

std::string CatalogueLocalizer::text(std::string_view english) const
{
    auto it = entries.find(english);
    // An entry with an empty translation counts as missing and yields the key.
    return it == entries.end() || it->second.empty() ? std::string(english) : it->second;
}

} // namespace quarrow
