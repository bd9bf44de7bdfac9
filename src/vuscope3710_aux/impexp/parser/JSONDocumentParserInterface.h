// Checks a parsed document's header against the importing session and hands
// the document to the entity parsers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <boost/shared_ptr.hpp>

#include "impexp/importexport/AttributeValueRetargeter.h"
#include "impexp/parser/ImportableConfigurationEntityParserInterface.h"

namespace impexp {

class JSONDocumentParserInterface {
  public:
    using EntityParsers =
        std::vector<boost::shared_ptr<ImportableConfigurationEntityParserInterface>>;

    virtual ~JSONDocumentParserInterface() = default;
    virtual void parseHeader(const boost::shared_ptr<rapidjson::Document>& document,
                             const EntityParsers& entityParsers) = 0;
    // Registers the retargeter of a text attribute's values; the first
    // registration of an id stays.
    virtual void setValueRetargeter(
        int32_t attributeId,
        std::shared_ptr<AttributeValueRetargeterInterface<std::string>> retargeter) = 0;
};

}  // namespace impexp
