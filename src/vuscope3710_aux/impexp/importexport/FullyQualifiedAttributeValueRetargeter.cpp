#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"

#include <map>

#include "impexp/importexport/ChannelNames.h"
#include "impexp/importexport/TextUtilities.h"
#include "vu3710api/atat/attributes/CaseInsensitiveLess.h"

namespace impexp {

namespace {

using PairMap = std::map<std::string, std::string, atat::CaseInsensitiveLess>;

// text with the key's length of characters from position 1 on replaced by the
// name that the key maps to, or nothing when the key is not in the map.
bool replaceFromSecondCharacter(const PairMap& pairs, const std::string& key, std::string& text) {
    const auto found = pairs.find(key);
    if (found == pairs.end()) return false;
    text.replace(1, found->first.size(), found->second);
    return true;
}

std::string retargetTerminalName(const PairMap& pairs, const std::string& entry) {
    const int kind = classifyTerminalName(entry);
    if (kind == kNotTerminalName) return entry;
    std::string text = entry;
    trimWhitespace(text);
    const size_t second = text.find('/', 1);
    if (kind == kEngineTerminalName) {
        const size_t third = text.find('/', second + 1);
        if (replaceFromSecondCharacter(pairs, text.substr(1, third - 1), text)) return text;
    }
    replaceFromSecondCharacter(pairs, text.substr(1, second - 1), text);
    return text;
}

std::string retargetTerminalNames(const PairMap& pairs, const std::string& value) {
    std::string result;
    for (const std::string& entry : splitCommaSeparated(value.c_str(), false)) {
        if (!result.empty()) result += ',';
        result += retargetTerminalName(pairs, entry);
    }
    return result;
}

std::string retargetChannelList(const PairMap& pairs, const std::string& value) {
    const std::vector<std::string> entries = splitCommaSeparated(value.c_str(), false);
    // A list of only commas and blanks names no instrument: kept as it is.
    if (entries.empty()) return value;
    const auto found = pairs.find(instrumentOfChannelName(entries.front()));
    if (found == pairs.end()) return value;
    std::string result;
    for (const std::string& entry : entries) {
        if (!result.empty()) result += ',';
        // Every entry is qualified: its own instrument part is replaced.
        result += found->second + entry.substr(entry.find('/'));
    }
    return result;
}

}  // namespace

std::string FullyQualifiedAttributeValueRetargeter::retarget(NameIterator keysBegin,
                                                             NameIterator keysEnd,
                                                             NameIterator valuesBegin, std::string,
                                                             const std::string& value) const {
    PairMap pairs;
    for (auto key = keysBegin, mapped = valuesBegin; key != keysEnd; ++key, ++mapped) {
        pairs.emplace(*key, *mapped);
    }
    if (channelListMode && channelListOnOneInstrument(value)) {
        return retargetChannelList(pairs, value);
    }
    return retargetTerminalNames(pairs, value);
}

}  // namespace impexp
