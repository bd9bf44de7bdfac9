/*
 * Splits comma-separated lists and trims text in place.
 */
#include "impexp/importexport/TextUtilities.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/tokenizer.hpp>

std::vector<std::string> splitCommaSeparated(const char* text, bool keepEmpty) {
    std::vector<std::string> entries;
    if (text == nullptr || *text == '\0') return entries;
    // The tokenizer keeps iterators into this copy, which must outlive it.
    const std::string whole(text);
    const boost::char_separator<char> separator(
        ",", "", keepEmpty ? boost::keep_empty_tokens : boost::drop_empty_tokens);
    const boost::tokenizer<boost::char_separator<char>> pieces(whole, separator);
    for (std::string piece : pieces) {
        boost::algorithm::trim(piece);
        // Tested again after the trim, as the tokenizer drops "" but not " ": "a, ,b" gives a and
        // b, or with keepEmpty a, an empty entry and b.
        if (keepEmpty || !piece.empty()) entries.push_back(std::move(piece));
    }
    return entries;
}

namespace impexp {

namespace {

bool isBlank(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void trimWhitespace(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1])) --end;
    // Cutting the tail first leaves an all-blank text empty, so the loop below stops at once.
    text.erase(end);
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin])) ++begin;
    text.erase(0, begin);
}

}  // namespace impexp
