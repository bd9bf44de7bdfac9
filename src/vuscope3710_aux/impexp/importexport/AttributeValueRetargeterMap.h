// Which value retargeter applies to each attribute id of an import/export
// session; ids without one keep their values.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "impexp/importexport/AttributeValueRetargeter.h"

namespace impexp {

class AttributeValueRetargeterMap : private boost::noncopyable {
  public:
    using Retargeter = AttributeValueRetargeterInterface<std::string>;

    virtual ~AttributeValueRetargeterMap() = default;
    // Registers retargeter for attributeId; an id registered before keeps its
    // first retargeter.
    virtual void setRetargeter(int32_t attributeId, std::shared_ptr<Retargeter> retargeter);
    // The retargeter registered for attributeId, else one that keeps values.
    virtual const Retargeter& getRetargeter(uint32_t attributeId) const;

  private:
    std::map<uint32_t, std::shared_ptr<Retargeter>> retargeters;
    NullAttributeValueRetargeter<std::string> nullRetargeter;
};

}  // namespace impexp
