// The desired side of an attribute: marked when the attribute gets a new
// desired value; a successful resolve clears the attribute's dirty flag.
#pragma once

#include <cstdint>
#include <string>

#include "iattr/DirtyableInterface.h"
#include "midt/DependencyEnabled.h"

namespace midt::internal {

class DesiredDependency : public DependencyEnabled {
  public:
    // Vertex name: "<id>::Desired", or "<id>@<channel>::Desired".
    DesiredDependency(std::uint32_t attributeId, const std::string& channelName,
                      iattr::DirtyableInterface& dirtyable);
    ~DesiredDependency() override;

    // Draws a dashed ellipse labelled with the attribute identity.
    void serialize(SerializeVisitorInterface& visitor) override;
    // Marks the vertex and everything that depends on it.
    virtual void markResolveRequired();
    // Tells the attribute that its desired value has been resolved.
    virtual void notifyResolved();

  protected:
    void resolve() override;
    void afterResolve() override;

  private:
    iattr::DirtyableInterface& dirtyable;
    std::uint32_t attributeId;
    std::string channelName;
};

}  // namespace midt::internal
