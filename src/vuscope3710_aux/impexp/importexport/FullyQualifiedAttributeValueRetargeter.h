// Rewrites the instrument part of terminal names (/instrument/terminal) or of
// channel lists (instrument/channel,...) in a text attribute value.
#pragma once

#include "impexp/importexport/AttributeValueRetargeter.h"

namespace impexp {

class FullyQualifiedAttributeValueRetargeter
    : public AttributeValueRetargeterInterface<std::string>,
      private boost::noncopyable {
  public:
    // channelListMode: the attribute holds a channel list rather than
    // terminal names.
    explicit FullyQualifiedAttributeValueRetargeter(bool channelListMode)
        : channelListMode(channelListMode) {}

    std::string retarget(NameIterator keysBegin, NameIterator keysEnd, NameIterator valuesBegin,
                         std::string channel, const std::string& value) const override;

  private:
    const bool channelListMode;
};

}  // namespace impexp
