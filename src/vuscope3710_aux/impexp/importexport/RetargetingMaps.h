// The pairing of a document's channels and instruments with those of the
// importing session, built afresh for every import.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vu3710api/atat/attributes/CaseInsensitiveLess.h"

namespace impexp {

class RetargetingMaps {
  public:
    // Pairs the entries of the two channel lists by position; either list
    // empty pairs nothing. Raises 0xBFFA87B0 when the entry counts differ.
    RetargetingMaps(const char* documentChannels, const char* sessionChannels,
                    const std::vector<std::string>& documentInstruments,
                    const std::vector<std::string>& sessionInstruments);

    // Document channel name to session channel name.
    const std::map<std::string, std::string>& channelMap() const { return channels_; }

    // Turns the two instrument lists into the pair lists that the value
    // retargeters read: left alone when no channel named an instrument,
    // otherwise the instrument map's keys and values in its order.
    void replaceInstrumentLists(std::vector<std::string>& documentInstruments,
                                std::vector<std::string>& sessionInstruments) const;

  private:
    void addChannelPair(const std::string& documentChannel, const std::string& sessionChannel,
                        const std::vector<std::string>& documentInstruments,
                        const std::vector<std::string>& sessionInstruments);
    static std::pair<std::string, std::string> splitChannelName(
        const std::string& name, const std::vector<std::string>& instruments);

    std::map<std::string, std::string> channels_;
    std::map<std::string, std::string, atat::CaseInsensitiveLess> instrumentMap;
};

}  // namespace impexp
