// Reads one configuration entity of a checked document (for this driver the
// "attributes" array) and applies it to the session.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <boost/shared_ptr.hpp>

#include "impexp/importexport/AttributeValueRetargeterMap.h"

namespace impexp {

class ImportableConfigurationEntityParserInterface {
  public:
    virtual ~ImportableConfigurationEntityParserInterface() = default;
    // channelMap: document channel to session channel. The document
    // instruments are paired by position with the session instruments from
    // sessionInstrumentsBegin on, which hold a partner for each of them.
    virtual void parseAttributes(
        const boost::shared_ptr<rapidjson::Document>& document,
        std::map<std::string, std::string> channelMap,
        const AttributeValueRetargeterMap& valueRetargeters,
        std::vector<std::string>::const_iterator documentInstrumentsBegin,
        std::vector<std::string>::const_iterator documentInstrumentsEnd,
        std::vector<std::string>::const_iterator sessionInstrumentsBegin) = 0;
};

}  // namespace impexp
