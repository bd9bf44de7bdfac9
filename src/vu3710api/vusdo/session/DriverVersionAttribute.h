// The read-only driver-version attribute: its text is read once, when the
// device session is built, from <data root>/vu-scope/version/<model>.txt, and
// is "N/A" when that file cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeRegistry.h"

namespace vusdo {

// The version text of a model under a data root; "N/A" when the file cannot
// be opened or read (never an error).
std::string readDriverVersion(const std::string& dataRoot, const std::string& model);

class DriverVersionAttribute {
  public:
    // Registers the attribute under (identifier, ""), with the version text as
    // default, desired and coerced value and the null policies.
    DriverVersionAttribute(atat::AttributeRegistry& registry, const std::string& versionText,
                           int32_t identifier);
    DriverVersionAttribute(const DriverVersionAttribute&) = delete;
    DriverVersionAttribute& operator=(const DriverVersionAttribute&) = delete;
    // Leaves the registry, then destroys the attribute.
    ~DriverVersionAttribute() = default;

    atat::Attribute<std::string>& attribute() noexcept { return attribute_; }

  private:
    atat::Attribute<std::string> attribute_;
    atat::AttributeRegistration registration_;
};

// Reads the version of the model under the standard data root directory and
// builds the attribute into storage.
void registerDriverVersionAttribute(std::optional<DriverVersionAttribute>& storage,
                                    atat::AttributeRegistry& registry, const std::string& model,
                                    int32_t identifier);

}  // namespace vusdo
