/*
 * Takes names of the forms instrument/channel and /instrument/terminal apart by the positions of
 * their slashes. The splitting and classifying functions trim a copy first, so the caller's text
 * stays as it was, while the qualified-name test counts slashes in the text as given. The list
 * check builds on that test, and instruments are compared without regard to case.
 */
#include "impexp/importexport/ChannelNames.h"

#include <algorithm>

#include "impexp/importexport/TextUtilities.h"
#include "vu3710api/atat/attributes/CaseInsensitiveLess.h"

namespace impexp {

namespace {

std::string trimmed(const std::string& name) {
    std::string copy = name;
    trimWhitespace(copy);
    return copy;
}

}  // namespace

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return atat::compareCaseInsensitive(a, b) == 0;
}

bool isQualifiedChannelName(const std::string& name) {
    return std::count(name.begin(), name.end(), '/') == 1;
}

std::string channelOfChannelName(const std::string& name) {
    const std::string text = trimmed(name);
    const size_t slash = text.find('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string instrumentOfChannelName(const std::string& name) {
    const std::string text = trimmed(name);
    const size_t slash = text.find('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

int classifyTerminalName(const std::string& name) {
    const std::string text = trimmed(name);
    // Four characters is the shortest full form, as in "/a/b".
    if (text.size() < 4 || text[0] != '/') return kNotTerminalName;
    const size_t second = text.find('/', 1);
    if (second == std::string::npos) return kNotTerminalName;
    const size_t third = text.find('/', second + 1);
    if (third == std::string::npos) return kTerminalName;
    // For "/Dev1/Engine0/Start" the slashes are at 0, 5 and 13, so the segment is cut to min(7, 6)
    // = 6 characters, "Engine", and the digit after it plays no part.
    const std::string segment = text.substr(second + 1, std::min<size_t>(third - second - 1, 6));
    return equalsIgnoringCase(segment, "Engine") ? kEngineTerminalName : kTerminalName;
}

bool channelListOnOneInstrument(const std::string& list) {
    if (list.empty()) return false;
    std::string instrument;
    for (const std::string& entry : splitCommaSeparated(list.c_str(), false)) {
        if (!isQualifiedChannelName(entry)) return false;
        const std::string own = entry.substr(0, entry.find('/'));
        // The first entry sets the instrument that later ones must match: "Dev1/0,dev1/1" passes,
        // "Dev1/0,Dev2/0" fails.
        if (instrument.empty()) {
            instrument = own;
        } else if (!equalsIgnoringCase(instrument, own)) {
            return false;
        }
    }
    return true;
}

}  // namespace impexp
