/*
 * Assembles a device session from a route session, the capabilities of a product code and a
 * hardware object. The two open routines differ in the first and last of these: real ones, or a
 * null route session with the simulated device. The constructor then sets up the scope session
 * base, the expert and the attributes registered on top of it. Both routines write the caller's
 * pointer as their last step, so an exception on the way leaves it unchanged.
 */
#include "vu3710API/session/UmbraSession.h"

#include <algorithm>

#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/attributes/NullGetter.h"
#include "atat/ranges/NullRange.h"
#include "atat/translateException/translateException.h"
#include "codes/DeviceStatusCodes.h"
#include "rocout/session/RoCoSession.h"
#include "rocout/session/RoCoSessionNull.h"
#include "support/status/Exception.h"
#include "vu3710API/hardware/UmbraHardwareFactory.h"
#include "vu3710API/hardware/UmbraSimulated.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vusdo/session/SessionErrors.h"

namespace vu3710API {

namespace {

constexpr const char* kSource = "vu3710API/session/UmbraSession";

// Builds the defaults that the base session starts from, mostly out of the capabilities. The
// maximum sample rate serves for both the real-time and the RIS limit.
vusdo::DeviceDefaults deviceDefaults(const hsaiKestrel::KestrelDevCaps& capabilities) {
    const std::vector<double> ranges = capabilities.getAllowedVerticalRanges(2);
    vusdo::DeviceDefaults defaults;
    defaults.unused.set(1);
    defaults.inputImpedance.set(1000000.0);
    // The empty case is tested first because max_element would return the end iterator, which must
    // not be dereferenced. Ranges of 0.2, 5 and 1 give 5; no ranges give 0.
    defaults.maxVerticalRange.set(ranges.empty() ? 0.0
                                                 : *std::max_element(ranges.begin(), ranges.end()));
    defaults.binarySampleWidth.set(16);
    defaults.resolution.set(capabilities.getAdcResolutionBits());
    defaults.sampleClockTimebaseRate.set(capabilities.getOnboardSampleClockRate());
    defaults.maxRealTimeSampleRate.set(capabilities.getMaximumSampleRate());
    defaults.maxRisRate.set(capabilities.getMaximumSampleRate());
    defaults.interleavingOffsetCorrection.set(true);
    defaults.referenceClockSource.set(1);
    return defaults;
}

// Turns a null route session into an exception before a reference is formed. It runs in the
// constructor's initialiser list, so on a throw the members already built are destroyed and no
// session results.
rocout::RoCoSessionInterface& checkedRoute(
    const std::shared_ptr<rocout::RoCoSessionInterface>& routeSession) {
    if (!routeSession) {
        vuerr::throwError(vucodes::kInternalSoftwareError.code,
                          vucodes::contextOf(vucodes::kInternalSoftwareError, kSource, __LINE__));
    }
    return *routeSession;
}

}  // namespace

// Members are initialised in the order the class declares them, and several rely on it. The base
// reads the capabilities before the parameter is moved from; later initialisers must use
// capabilities_. driverVersion_ has to exist, still empty, before the comma expression in expert_
// fills it and yields attributes(). The expert gets raw pointers, so what they point to must stay
// alive while it uses them. The builder tree's text is requested from the expert through
// treeDump_, and the attribute is complete before it is registered.
UmbraSession::UmbraSession(std::shared_ptr<UmbraHardwareInterface> hardware,
                           std::shared_ptr<rocout::RoCoSessionInterface> routeSession,
                           boost::shared_ptr<hsaiKestrel::KestrelDevCaps> capabilities,
                           const char* ioResourceDescriptor, const char* resourceName,
                           const char* deviceName, int32_t callerSession)
    : vusdo::DavuvSession(hardware, routeSession, deviceDefaults(*capabilities), resourceName,
                          deviceName, static_cast<uint32_t>(callerSession)),
      capabilities_(std::move(capabilities)),
      driverVersion_(),
      // The driver-version attribute is registered before the expert is built.
      expert_((vusdo::registerDriverVersionAttribute(driverVersion_, registry(), "vu3710",
                                                     kDriverVersion),
               attributes()),
              hardware.get(), capabilities_.get(), routeSession.get(), ioResourceDescriptor,
              deviceName, callerSession),
      treeDump_([this] { return expert_.dependencyTreeText(); }),
      treeGetter_(treeDump_),
      treeSetter_(atat::kErrorAttributeNotSettable),
      builderTree_(kBuilderTree, "", false, std::string(),
                   &atat::NullRange<std::string>::instance, &treeGetter_, &treeSetter_),
      builderTreeRegistration_(registry(), builderTree_),
      rateTables_(registry(), capabilities_->getAllowedVerticalRanges(2),
                  capabilities_->getAllowedVerticalRanges(1), 0xFFFF,
                  capabilities_->getMaximumSampleRate()),
      probeCompensation_(*hardware, checkedRoute(routeSession), deviceName, "PFI0",
                         "PulseWave0"),
      probeCompensationOn_(registry(), probeCompensation_) {
    // The base was built before expert_ existed, so the two can be connected only here, once all
    // members are ready.
    stateDelegate().setExpert(expert_);
}

// Members go in reverse order of declaration: the builder-tree registration before its attribute,
// and the expert before the capabilities it points to.
UmbraSession::~UmbraSession() = default;

// The capabilities and the route session come first because creating the hardware needs both; the
// session is then given the same objects.
void openUmbraSession(UmbraSession*& session, const char* ioResourceDescriptor,
                      const char* resourceName, const char* deviceName, const char* bitfilePath,
                      bool forceBitfileDownload, int32_t productCode, int32_t callerSession) {
    auto routeSession = std::make_shared<rocout::RoCoSession>();
    auto capabilities = hsaiKestrel::makeKestrelDevCaps(static_cast<uint32_t>(productCode));
    auto hardware = createUmbraHardware(resourceName, bitfilePath, forceBitfileDownload,
                                        capabilities, routeSession, deviceName);
    auto* created = new UmbraSession(hardware, routeSession, capabilities, ioResourceDescriptor,
                                     resourceName, deviceName, callerSession);
    // The counted reference is taken before the pointer is handed out, so the caller receives a
    // session that it already holds.
    created->addReference();
    session = created;
}

// Needs no bitfile. The null route session is still a real object, so it passes the constructor's
// null check.
void openSimulatedUmbraSession(UmbraSession*& session, const char* ioResourceDescriptor,
                               const char* resourceName, int32_t productCode,
                               int32_t callerSession) {
    auto routeSession = std::make_shared<rocout::RoCoSessionNull>();
    auto hardware = std::make_shared<UmbraSimulated>(productCode);
    auto capabilities = hsaiKestrel::makeKestrelDevCaps(static_cast<uint32_t>(productCode));
    auto* created = new UmbraSession(hardware, routeSession, capabilities, ioResourceDescriptor,
                                     resourceName, resourceName, callerSession);
    created->addReference();
    session = created;
}

}  // namespace vu3710API
