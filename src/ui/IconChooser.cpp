/*
 * The chosen symbol and tint are not copied here: the getters read them from the defaults on each
 * call, while the choosing methods write them there, post the panel-looks notification and then
 * call `onChange`. The object itself holds only the popover's state and the search text. The grid
 * and swatch lists are built anew on request, so a listener has to ask for them again after
 * `onChange`.
 */
#include "ui/IconChooser.h"

#include "panel/SymbolCatalogue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/AppSettings.h"

namespace quarrow {

IconChooser::IconChooser(Dependencies dependencies, std::string symbolKey, std::string tintKey, std::string standard)
    : ports(dependencies)
    , symbolSetting(std::move(symbolKey))
    , tintSetting(std::move(tintKey))
    , standardSymbol(std::move(standard))
{
}

std::string IconChooser::symbol() const
{
    return IconStyle::fromDefaults(ports.defaults, symbolSetting, tintSetting, standardSymbol).symbol;
}

std::string IconChooser::tint() const
{
    // An absent tint becomes the empty text, the same value `chooseTint` stores for no tint.
    return IconStyle::fromDefaults(ports.defaults, symbolSetting, tintSetting, standardSymbol).tint.value_or("");
}

std::optional<TintColor> IconChooser::faceColor() const
{
    const auto name = tint();
    if (name.empty())
        return std::nullopt;
    return tintColor(std::string_view(name));
}

void IconChooser::toggle()
{
    showing = !showing;
    changed();
}

void IconChooser::close()
{
    // A second close ends here, without calling `onChange` again.
    if (!showing)
        return;
    showing = false;
    changed();
}

void IconChooser::setQuery(std::string text)
{
    if (text == search)
        return;
    search = std::move(text);
    changed();
}

std::vector<std::string> IconChooser::symbols() const
{
    if (search.empty())
        return ports.symbols.curatedSymbols();
    return ports.symbols.searchSymbols(search, SymbolCatalogue::searchLimit);
}

std::vector<IconChooser::Swatch> IconChooser::swatches() const
{
    const auto current = tint();
    std::vector<Swatch> list;
    // The swatch without a name compares as the empty text, so it is the current one when `tint()`
    // is empty.
    for (const auto& entry : tintPalette())
        list.push_back({entry.name, entry.color, entry.name.value_or("") == current});
    return list;
}

void IconChooser::choose(const std::string& name)
{
    store(symbolSetting, name);
    ports.notifications.post(AppSettings::panelLooksChanged);
    changed();
}

void IconChooser::chooseStandard()
{
    store(symbolSetting, standardSymbol);
    // Both settings are written before the one notification, so its observers do not find the
    // standard symbol beside the old tint.
    store(tintSetting, "");
    ports.notifications.post(AppSettings::panelLooksChanged);
    changed();
}

void IconChooser::chooseTint(const std::optional<std::string>& name)
{
    store(tintSetting, name.value_or(""));
    ports.notifications.post(AppSettings::panelLooksChanged);
    changed();
}

void IconChooser::store(const std::string& key, const std::string& value)
{
    ports.defaults.set(key, PlistValue(value));
}

void IconChooser::changed()
{
    if (onChange)
        onChange();
}

} // namespace quarrow
