// The expert of this digitizer: the scope expert plus what only this device
// knows. Per channel it fills the scope expert's capability nodes (offsets,
// ranges, impedances, bandwidths, actual range, datapath resolution), checks
// the high-pass filter frequency and the settings held at their defaults,
// and commits the channel's filter, offset correction and front end; device
// wide it writes the clock, timing and trigger constants and commits the ADC
// interleaving engine's freeze. Built once per device session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midt/IntermediateNode.h"
#include "vusdo/expert/ChannelRecordList.h"
#include "vusdo/expert/DavuvExpert.h"
#include "vusdo/expert/RouteSteps.h"

namespace hsaiKestrel {
class KestrelDevCaps;
}  // namespace hsaiKestrel

namespace vu3710API {

class UmbraHardwareInterface;

class UmbraExpert : public vusdo::DavuvExpert {
  public:
    // Neither the attribute set, the hardware, the capabilities nor the
    // route-control session is owned; all must outlive the expert. A null
    // hardware or capabilities pointer is refused (std::invalid_argument).
    // The route groups come from routeFactory (the device's own by default)
    // with mapTerminalName as the terminal-name mapper. A failure releases
    // every builder, then the device's nodes, then the scope expert part.
    UmbraExpert(vusdo::DeviceAttributeSet& attributes, UmbraHardwareInterface* hardware,
                const hsaiKestrel::KestrelDevCaps* capabilities,
                rocout::RoCoSessionInterface* routeSession, const std::string& ioResourceDescriptor,
                const std::string& routeDeviceName, int32_t sessionIdentifier,
                const vusdo::RouteGroupFactory& routeFactory = vusdo::deviceRouteGroupFactory());
    // Deletes the commit root's builders, then the verify root's, then the
    // device's nodes; the scope expert part goes last.
    ~UmbraExpert() override;

  protected:
    // One "HighPass Filter Frequency" per channel, in channel order: the
    // channel's checked high-pass filter frequency in hertz.
    vusdo::ChannelRecordList<midt::IntermediateNode<double>> highPassFrequencies;
    midt::IntermediateNode<std::vector<double>> allowedHighPassFrequencies;
    // The freeze last committed to the ADC interleaving engine.
    midt::IntermediateNode<bool> interleavingEngineFrozen;
    UmbraHardwareInterface* umbraHardware;
    const hsaiKestrel::KestrelDevCaps* deviceCapabilities;

  private:
    static const hsaiKestrel::KestrelDevCaps* checkedCapabilities(
        const hsaiKestrel::KestrelDevCaps* capabilities);
    void deleteDeviceBuilders() noexcept;
    void registerDeviceChannelBuilders(size_t position);
    void registerFreezeCommitBuilder();
    void registerDeviceBuilders();
};

}  // namespace vu3710API
