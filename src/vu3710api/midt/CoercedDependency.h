// The coerced side of an attribute: depends on the desired side and on the
// builders that write the coerced value; has no work of its own.
#pragma once

#include <cstdint>
#include <string>

#include "midt/DependencyEnabled.h"

namespace midt::internal {

class CoercedDependency : public DependencyEnabled {
  public:
    // Vertex name: "<id>::Coerced", or "<id>@<channel>::Coerced".
    CoercedDependency(std::uint32_t attributeId, const std::string& channelName);
    ~CoercedDependency() override;

    // Draws a solid ellipse labelled with the attribute identity.
    void serialize(SerializeVisitorInterface& visitor) override;

  protected:
    void resolve() override;
    void afterResolve() override;

  private:
    std::uint32_t attributeId;
    std::string channelName;
};

}  // namespace midt::internal
