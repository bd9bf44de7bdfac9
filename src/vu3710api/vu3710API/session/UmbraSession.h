// The device session behind a handle: the scope session extended with the
// device capabilities, the expert, the driver-version and builder-tree
// attributes, the rate tables, the probe compensation and the session's
// error store; and the two routines that open one.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/FunctorGetter.h"
#include "atat/attributes/NotSettable.h"
#include "atat/session/ErrorStore.h"
#include "vu3710API/expert/UmbraExpert.h"
#include "vu3710API/hardware/UmbraHardwareInterface.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"
#include "vusdo/session/DavuvSession.h"
#include "vusdo/session/DriverVersionAttribute.h"
#include "vusdo/session/ProbeCompensation.h"
#include "vusdo/session/ProbeCompensationAttribute.h"
#include "vusdo/session/RateTableAttributes.h"

namespace vu3710API {

class UmbraSession : public vusdo::DavuvSession {
  public:
    static constexpr int32_t kDriverVersion = 1150513;
    static constexpr int32_t kBuilderTree = 1150263;

    // The hardware is the device's own interface (UmbraSimulated for a
    // simulated session); the expert's device builders call it directly.
    UmbraSession(std::shared_ptr<UmbraHardwareInterface> hardware,
                 std::shared_ptr<rocout::RoCoSessionInterface> routeSession,
                 boost::shared_ptr<hsaiKestrel::KestrelDevCaps> capabilities,
                 const char* ioResourceDescriptor, const char* resourceName, const char* deviceName,
                 int32_t callerSession);
    ~UmbraSession() override;

    atat::ErrorStore& errorStore() noexcept { return errorStore_; }
    const hsaiKestrel::KestrelDevCaps& capabilities() const noexcept { return *capabilities_; }
    // The session's expert (for tests and benchmarks that look into its trees).
    UmbraExpert& expert() noexcept { return expert_; }

  private:
    atat::ErrorStore errorStore_;
    boost::shared_ptr<hsaiKestrel::KestrelDevCaps> capabilities_;
    std::optional<vusdo::DriverVersionAttribute> driverVersion_;
    UmbraExpert expert_;
    boost::function<std::string()> treeDump_;
    atat::FunctorGetter<std::string> treeGetter_;
    atat::NotSettable<std::string> treeSetter_;
    atat::Attribute<std::string> builderTree_;
    atat::AttributeRegistration builderTreeRegistration_;
    vusdo::RateTableAttributes rateTables_;
    vusdo::ProbeCompensation probeCompensation_;
    vusdo::ProbeCompensationAttribute probeCompensationOn_;
};

// Open a session on real hardware. Raises vuerr::Exception; writes a session
// holding one counted reference on success.
void openUmbraSession(UmbraSession*& session, const char* ioResourceDescriptor,
                      const char* resourceName, const char* deviceName, const char* bitfilePath,
                      bool forceBitfileDownload, int32_t productCode, int32_t callerSession);

// The same on simulated hardware; the resource name stands for the device name.
void openSimulatedUmbraSession(UmbraSession*& session, const char* ioResourceDescriptor,
                               const char* resourceName, int32_t productCode,
                               int32_t callerSession);

}  // namespace vu3710API
