#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

/** A list of texts (entries, numbered in the order they were added) that answers which of them contain a word
    without reading them all: every position of every entry is kept, sorted by what follows it up to the entry's
    end, so the positions a word starts at lie side by side and two binary searches find them. */
class SubstringIndex final {
public:
    /// Adds the next entry; `build` must run again before the next lookup.
    void add(std::string_view entry);
    /// Sorts the positions; runs once after the last `add`.
    void build();
    /// The number of entries.
    std::size_t size() const { return starts.size(); }

    /** Calls `found(entry, offset)` for every place an entry holds `word` (the entry's number and where in it the
        word begins), in no particular order. An empty word is found at the start of every entry. */
    template <class Found> void forEachOccurrence(std::string_view word, const Found& found) const
    {
        if (word.empty()) {
            for (std::size_t entry = 0; entry < starts.size(); ++entry)
                found(entry, std::size_t(0));
            return;
        }
        // Every suffix that begins with the word sorts after those below it and before those above it.
        const auto first = std::lower_bound(suffixes.begin(), suffixes.end(), word,
            [&](std::uint32_t position, std::string_view w) { return suffix(position) < w; });
        const auto last = std::upper_bound(first, suffixes.end(), word,
            [&](std::string_view w, std::uint32_t position) { return w < suffix(position).substr(0, w.size()); });
        for (auto it = first; it != last; ++it) {
            const std::uint32_t entry = entryOf[*it];
            found(std::size_t(entry), std::size_t(*it - starts[entry]));
        }
    }

private:
    /// The text from `position` to the end of its entry.
    std::string_view suffix(std::uint32_t position) const
    {
        return std::string_view(text).substr(position, ends[entryOf[position]] - position);
    }

    std::string text;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> ends;
    /// The entry each position of `text` lies in.
    std::vector<std::uint32_t> entryOf;
    /// Every position of every entry, by the text that follows it.
    std::vector<std::uint32_t> suffixes;
};

} // namespace quarrow
