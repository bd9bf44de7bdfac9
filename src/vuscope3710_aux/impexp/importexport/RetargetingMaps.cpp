/*
 * Pairs a document's channels with a session's by list position and derives from each pair how
 * instrument names translate. The constructor splits both lists and hands each pair to
 * addChannelPair, which fills the channel map and, where the document channel's instrument is
 * known, the instrument map. replaceInstrumentLists later flattens the instrument map into two
 * parallel lists.
 */
#include "impexp/importexport/RetargetingMaps.h"

#include "codes/DocumentStatusCodes.h"
#include "impexp/importexport/ChannelNames.h"
#include "impexp/importexport/TextUtilities.h"

namespace impexp {

RetargetingMaps::RetargetingMaps(const char* documentChannels, const char* sessionChannels,
                                 const std::vector<std::string>& documentInstruments,
                                 const std::vector<std::string>& sessionInstruments) {
    const char* document = documentChannels != nullptr ? documentChannels : "";
    const char* session = sessionChannels != nullptr ? sessionChannels : "";
    // Both maps stay empty then, so replaceInstrumentLists leaves the caller's lists as they are.
    if (*document == '\0' || *session == '\0') return;
    const std::vector<std::string> documentEntries = splitCommaSeparated(document, false);
    const std::vector<std::string> sessionEntries = splitCommaSeparated(session, false);
    if (documentEntries.size() != sessionEntries.size()) {
        vuerr::raise(auxcodes::kIncompatibleSessionChannels, "impexp/importexport/RetargetingMaps",
                     37, [&](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addUsageString(auxcodes::kUsageSessionChannels, session)
                             .addUsageString(auxcodes::kUsageExpectedSessionChannels, document);
                     });
    }
    for (size_t i = 0; i < documentEntries.size(); ++i) {
        addChannelPair(documentEntries[i], sessionEntries[i], documentInstruments,
                       sessionInstruments);
    }
}

std::pair<std::string, std::string> RetargetingMaps::splitChannelName(
    const std::string& name, const std::vector<std::string>& instruments) {
    if (isQualifiedChannelName(name)) {
        return {instrumentOfChannelName(name), channelOfChannelName(name)};
    }
    // An unqualified name says nothing about its instrument, so it gets one only when there is a
    // single candidate: "0" with the list {"Dev1"} gives {"Dev1", "0"}. With none or several, both
    // parts come back empty.
    if (instruments.size() == 1) return {instruments.front(), name};
    return {};
}

void RetargetingMaps::addChannelPair(const std::string& documentChannel,
                                     const std::string& sessionChannel,
                                     const std::vector<std::string>& documentInstruments,
                                     const std::vector<std::string>& sessionInstruments) {
    const auto [dInstrument, dChannel] = splitChannelName(documentChannel, documentInstruments);
    if (!dInstrument.empty() || !dChannel.empty()) {
        const auto [sInstrument, sChannel] = splitChannelName(sessionChannel, sessionInstruments);
        // For document parts Dev1 and 0 and session parts Dev2 and 1, this adds Dev1 to Dev2 and
        // Dev1/Engine0 to Dev2/Engine1. emplace keeps the first partner found for an instrument,
        // while the engine entry below takes the latest.
        instrumentMap.emplace(dInstrument, sInstrument);
        instrumentMap[dInstrument + "/Engine" + dChannel] = sInstrument + "/Engine" + sChannel;
    }
    // Recorded even when no instrument is known, so the channel map covers every pair; a document
    // channel listed twice keeps its last partner.
    channels_[documentChannel] = sessionChannel;
}

void RetargetingMaps::replaceInstrumentLists(std::vector<std::string>& documentInstruments,
                                             std::vector<std::string>& sessionInstruments) const {
    if (instrumentMap.empty()) return;
    documentInstruments.clear();
    sessionInstruments.clear();
    // Filling both lists in one loop keeps index i of one the partner of index i of the other. The
    // engine entries are included, so one channel can contribute two pairs.
    for (const auto& [key, value] : instrumentMap) {
        documentInstruments.push_back(key);
        sessionInstruments.push_back(value);
    }
}

}  // namespace impexp
