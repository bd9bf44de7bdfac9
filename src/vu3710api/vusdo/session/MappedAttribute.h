// The arm-source attribute: reads as a standard attribute; an accepted write
// first maps the written text into the synchronisation library's start-trigger
// kind and then returns the session to state 1.
#pragma once

#include <cstdint>
#include <string>

#include "midt/DependencyAttribute.h"
#include "vusdo/session/AttributeContext.h"

namespace vusdo {

class MappedAttribute : public midt::DependencyAttribute<std::string> {
  public:
    MappedAttribute(const MappedAttributeContext& context, int32_t identifier,
                    const std::string& defaultValue);
    ~MappedAttribute() override = default;
};

}  // namespace vusdo
