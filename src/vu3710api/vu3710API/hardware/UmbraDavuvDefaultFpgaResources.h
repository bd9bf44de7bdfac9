// The scope FPGA's six subsystems of one device, each found under the board
// context by type id (instance 0) and kept only when the FPGA accepts its
// register map's version; an absent one fails at its first use.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "support/vuapal/ApalStatus.h"
#include "vuDavuvFPGA_cpp/DavuvSubsystems.h"
#include "vuifw/Context.h"
#include "vuifw/MapBinding.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vu3710API {

// The subsystem T of type id and instance under context, or null when it is
// missing or its map version does not fit. A failing version check throws.
template <typename T>
std::unique_ptr<T> makeDavuvSubsystem(vuifw::FIFORegBus& bus, vuifw::Context& context,
                                      uint16_t type, uint8_t instance) {
    nVUAPALS100::tStatus status;
    vuifw::Context* found = context.findSubsystem(type, instance, status);
    if (status.isError() || found == nullptr) return nullptr;
    if (!vuifw::checkMapVersion(*found, T::kMapVersion, T::kMapOldestCompatible).fits()) {
        return nullptr;
    }
    return std::make_unique<T>(bus, *found);
}

class UmbraDavuvDefaultFpgaResources {
  public:
    // The session handle is not used.
    UmbraDavuvDefaultFpgaResources(uint32_t session, vuifw::FIFORegBus& bus, vuifw::Context& board);
    virtual ~UmbraDavuvDefaultFpgaResources();
    UmbraDavuvDefaultFpgaResources(const UmbraDavuvDefaultFpgaResources&) = delete;
    UmbraDavuvDefaultFpgaResources& operator=(const UmbraDavuvDefaultFpgaResources&) = delete;

    // Each getter throws -52006 when its subsystem is absent.
    vuDavuvFPGA::DatapathControlSubsystem& getDatapathControl();
    vuDavuvFPGA::DecimationSubsystem& getDecimation();
    vuDavuvFPGA::FetchChannelSelectSubsystem& getFetchChannelSelect();
    vuDavuvFPGA::FiltersSubsystem& getFilters();
    vuDavuvFPGA::TriggerSubsystem& getTrigger();
    vuDavuvFPGA::ProbeCompensationSubsystem& getProbeCompensation();

    bool hasDatapathControl() const noexcept { return datapathControl_ != nullptr; }
    bool hasDecimation() const noexcept { return decimation_ != nullptr; }
    bool hasFetchChannelSelect() const noexcept { return fetchChannelSelect_ != nullptr; }
    bool hasFilters() const noexcept { return filters_ != nullptr; }
    bool hasTrigger() const noexcept { return trigger_ != nullptr; }
    bool hasProbeCompensation() const noexcept { return probeCompensation_ != nullptr; }

  private:
    // Members are destroyed in reverse order: probe compensation first.
    std::unique_ptr<vuDavuvFPGA::DatapathControlSubsystem> datapathControl_;
    std::unique_ptr<vuDavuvFPGA::DecimationSubsystem> decimation_;
    std::unique_ptr<vuDavuvFPGA::FetchChannelSelectSubsystem> fetchChannelSelect_;
    std::unique_ptr<vuDavuvFPGA::FiltersSubsystem> filters_;
    std::unique_ptr<vuDavuvFPGA::TriggerSubsystem> trigger_;
    std::unique_ptr<vuDavuvFPGA::ProbeCompensationSubsystem> probeCompensation_;
};

}  // namespace vu3710API
