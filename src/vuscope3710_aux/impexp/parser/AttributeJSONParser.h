// Reads the "attributes" array of a checked document into the attribute
// container, typed by the importing session, and applies the container to
// the session once every entry has been read.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/AttributeCopierInterfaces.h"
#include "impexp/parser/ImportableConfigurationEntityParserInterface.h"

namespace impexp {

class AttributeJSONParser : public ImportableConfigurationEntityParserInterface,
                            private boost::noncopyable {
  public:
    // All borrowed; defaultValueGetter may be null.
    AttributeJSONParser(AttributeTypeGetterInterface* typeGetter,
                        AttributeDefaultValueGetterInterface* defaultValueGetter,
                        ImportableAttributeCopierInterface* copier,
                        AttributeFacadeFactoryInterface* facadeFactory,
                        JSONAttributeContainerInterface* container)
        : typeGetter(typeGetter),
          defaultValueGetter(defaultValueGetter),
          copier(copier),
          facadeFactory(facadeFactory),
          container(container) {}

    // An entry's channel found in channelMap is replaced by the mapped one.
    // An "id" that is no int32, or a "value" that does not fit the session's
    // type, raises 0xBFFA87B7; an attribute or channel the session does not
    // have raises the type getter's error. Nothing reaches the session then.
    void parseAttributes(const boost::shared_ptr<rapidjson::Document>& document,
                         std::map<std::string, std::string> channelMap,
                         const AttributeValueRetargeterMap& valueRetargeters,
                         std::vector<std::string>::const_iterator documentInstrumentsBegin,
                         std::vector<std::string>::const_iterator documentInstrumentsEnd,
                         std::vector<std::string>::const_iterator sessionInstrumentsBegin) override;

  private:
    AttributeTypeGetterInterface* typeGetter;
    [[maybe_unused]] AttributeDefaultValueGetterInterface* defaultValueGetter;
    ImportableAttributeCopierInterface* copier;
    AttributeFacadeFactoryInterface* facadeFactory;
    JSONAttributeContainerInterface* container;
};

}  // namespace impexp
