// The fixed channel set of the import/export engine, 64 channels named "0" to
// "63", described without a session for the channel-list parsers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "support/vuslid/RepCapInfo.h"

namespace impexp {

class DefaultChannelCapabilityInfo : public vuslid::iRepCapInfo, private boost::noncopyable {
  public:
    DefaultChannelCapabilityInfo();

    // The index of the name, compared exactly (case and blanks count), or -1.
    int32_t indexOf(const char* name) const override;
    // The name at index, a null pointer beyond the last channel.
    const char* nameOf(uint32_t index) const override;
    const char* nameList() const override;
    uint32_t count() const override;

  private:
    std::string nameList_;
    std::vector<std::string> names_;
    std::map<std::string, int32_t> indexByName_;
};

// The library's one instance, built at load and never destroyed.
extern const DefaultChannelCapabilityInfo& gDefaultChannelCapabilityInfo;

}  // namespace impexp
