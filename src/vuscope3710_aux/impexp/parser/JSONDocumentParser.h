// Checks a document's header against the importing session (format versions,
// channel pairing, model numbers, version text), then runs the entity parsers.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/ConfigurationHeaderInfo.h"
#include "impexp/parser/JSONDocumentParserInterface.h"

namespace impexp {

class JSONDocumentParser : public JSONDocumentParserInterface, private boost::noncopyable {
  public:
    // header is the importing session's and outlives the parser.
    explicit JSONDocumentParser(const ConfigurationHeaderInfo* header) : header(header) {}

    // Raises 0xBFFA87B6 (versions contradict, no device, a version is no
    // int32), 0xBFFA87B3 (the document needs a newer library), 0xBFFA87B0
    // (channel lists of different lengths), 0xBFFA87B4 (model numbers differ)
    // or 0xBFFA87B2 (version text); nothing reaches an entity parser then.
    void parseHeader(const boost::shared_ptr<rapidjson::Document>& document,
                     const EntityParsers& entityParsers) override;
    void setValueRetargeter(
        int32_t attributeId,
        std::shared_ptr<AttributeValueRetargeterInterface<std::string>> retargeter) override;

  private:
    void checkFormatVersions(const rapidjson::Value& root) const;
    void checkModelNumbers(const rapidjson::Value& devices,
                           const std::map<std::string, std::string>& channelMap) const;

    const ConfigurationHeaderInfo* header;
    AttributeValueRetargeterMap valueRetargeters;
};

}  // namespace impexp
