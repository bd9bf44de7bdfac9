// The driver object's attribute objects by identifier: it owns them, keeps
// them in registration order and sorts them by identifier at the first
// lookup after a registration.
#pragma once

#include <cstdint>

#include "support/vuhtl/Vector.h"
#include "vuDavuvCommon/APIAttribute.h"

namespace vuscopecommon {

template <typename T>
class iAPIAttributeGeneric;

class APIAttributeMap {
  public:
    struct Entry {
        uint32_t attributeId;
        iAPIAttribute* attribute;
    };

    APIAttributeMap() = default;
    ~APIAttributeMap();
    APIAttributeMap(const APIAttributeMap&) = delete;
    APIAttributeMap& operator=(const APIAttributeMap&) = delete;

    // Takes attribute over and appends it; when the map cannot grow the
    // attribute is deleted and 0xBFFF003C returned.
    ViStatus addAttribute(iAPIAttribute* attribute);
    void sortById();
    // The attribute of id (sorting first), or null.
    iAPIAttribute* find(uint32_t attributeId);
    // Whether an entry of id exists (sorting first); its attribute may be null.
    const Entry* findEntry(uint32_t attributeId);
    // The ViReal64 attribute object of id: 0xBFFA000C when no entry carries
    // id, 0xBFFA4001 when its object is not a ViReal64 one, else 0.
    ViStatus findReal64(uint32_t attributeId, iAPIAttributeGeneric<ViReal64>*& object);

    // The entries in their current order.
    const Entry* begin() const { return entries_.begin(); }
    const Entry* end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }

  private:
    vuhtl::Vector<Entry> entries_;
    bool sorted_ = false;
};

}  // namespace vuscopecommon
