/*
 * Matches the panel's folders against typed words. The filter text goes through queryWords;
 * filtered then folds those words once and walks the item tree with collect, which looks for each
 * word inside a folder's folded title and path. Both sides have to pass through folded, or a
 * capital or an accent would break the match. Nothing is kept between calls.
 */
#include "panel/PanelFilter.h"

#include <cstdlib>

#include <utf8proc.h>

#include "values/FileURL.h"
#include "values/Place.h"

namespace quarrow::PanelFilter {

std::vector<std::string> queryWords(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
    std::vector<std::string> words;
    std::size_t start = 0;
    // Two spaces in a row give an empty piece: "a  b" yields "a" at 0, nothing at 2 and "b" at 3.
    // A tab inside the text does not split.
    while (start <= text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            words.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string folded(std::string_view text)
{
    utf8proc_uint8_t* out = nullptr;
    const auto options = utf8proc_option_t(UTF8PROC_COMPAT | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK);
    const auto length = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(text.data()), utf8proc_ssize_t(text.size()), &out, options);
    if (length < 0) {
        // Not valid UTF-8: fold what can be folded without decoding.
        std::string lowered(text);
        for (auto& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return lowered;
    }
    // utf8proc allocates the buffer with malloc, so it is copied by length and then released with
    // free.
    std::string result(reinterpret_cast<const char*>(out), std::size_t(length));
    std::free(out);
    return result;
}

std::string matchPath(std::string_view url)
{
    if (auto path = FileURL::path(url))
        return *path;
    if (Place::isPlaceURL(url))
        return std::string(url.substr(Place::urlScheme.size()));
    return std::string(url);
}

namespace {

// Appends to out while descending, which keeps tree order. A group's own title is not tested, and
// the words must already be folded.
void collect(const std::vector<PanelItem>& items, const std::vector<std::string>& words, std::vector<PanelItem>& out)
{
    for (const auto& item : items) {
        if (const auto* folder = item.asFolder()) {
            const auto haystack = folded(folder->title + " " + matchPath(folder->url));
            bool matches = true;
            for (const auto& word : words)
                if (haystack.find(word) == std::string::npos) {
                    matches = false;
                    break;
                }
            if (matches)
                out.push_back(item);
        } else if (const auto* group = item.asGroup()) {
            collect(group->children, words, out);
        }
    }
}

} // namespace

std::vector<PanelItem> filtered(const std::vector<PanelItem>& items, const std::vector<std::string>& words)
{
    std::vector<std::string> foldedWords;
    foldedWords.reserve(words.size());
    for (const auto& word : words)
        foldedWords.push_back(folded(word));
    std::vector<PanelItem> out;
    collect(items, foldedWords, out);
    return out;
}

} // namespace quarrow::PanelFilter
