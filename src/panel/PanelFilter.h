#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "panel/PanelItem.h"

/** Filtering the panel's rows by the text typed into its filter field. Pure functions; any queue. */
namespace quarrow::PanelFilter {

/** The query words of a filter text: leading and trailing spaces and tabs removed, split at each space, empty
    pieces dropped. */
std::vector<std::string> queryWords(std::string_view text);

/** Text folded for matching: without regard to case, diacritics or character width (no locale). Invalid UTF-8 is
    folded byte by byte as far as it can be. */
std::string folded(std::string_view text);

/** The folders among `items` that match every word, as a flat list in tree order: a folder is kept when each word
    occurs in its title + " " + its URL's path (folded); a group gives its own matching children in its place;
    separators are dropped. */
std::vector<PanelItem> filtered(const std::vector<PanelItem>& items, const std::vector<std::string>& words);

/// The path a row's URL names for matching: a file URL's decoded path, or a place URL's text after "quarrow:".
std::string matchPath(std::string_view url);

} // namespace quarrow::PanelFilter
