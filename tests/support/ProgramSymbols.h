#pragma once

#include <set>
#include <string>

#include "folders/FolderInfo.h"
#include "panel/SymbolCatalogue.h"
#include "sim/SimSystemInfo.h"
#include "values/Place.h"

namespace quarrow::test {

/** Every symbol name the program draws: the curated list, the special folders, the drive kinds, the places, and the
    fixed symbols of the panel, the picker and the windows. */
inline std::set<std::string> programSymbolNames()
{
    std::set<std::string> names;
    for (auto name : SymbolCatalogue::curatedNames())
        names.emplace(name);
    for (const auto& [path, symbol] : FolderInfo::specialFolderSymbols("/Users/alex"))
        names.insert(symbol);
    using Kind = FolderInfo::DriveKind;
    for (auto kind : {Kind::builtIn, Kind::external, Kind::removable, Kind::network})
        names.emplace(FolderInfo::driveKindSymbol(kind));
    for (const auto& computer : {"Alex\u2019s MacBook Pro", "Studio"}) {
        const sim::SimSystemInfo system("/Users/alex", std::string(computer));
        for (const auto& place : {Place::server("nas"), Place::tag("Red"), Place::network(), Place::recents(),
                 Place::shared(), Place::airDrop(), Place::computer()})
            names.insert(place.symbol(system));
    }
    for (const char* fixed : {"folder", "folder.fill", "arrow.forward.folder", "magnifyingglass", "arrow.turn.left.up",
             "chevron.right", "circle", "circle.fill", "ellipsis.circle", "checkmark.circle.fill", "1.circle",
             "2.circle", "apple.logo", "wifi", "battery.100"})
        names.emplace(fixed);
    return names;
}

} // namespace quarrow::test
