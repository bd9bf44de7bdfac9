// The FPGA's synchronisation blocks of one device, found under its
// synchronisation subsystem (700) and owned here: the time-to-digital
// converter, the sync-pulse and Lockstep generators, the two trigger-sync
// blocks and the timebase adjustment. A block the FPGA does not offer is
// absent; only its accessor fails (-52006).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "vu3710API/hardware/SynchronizationBlocks.h"
#include "vusyncidl/AdjustmentPrimitiveInterface.h"
#include "vusyncidl/LockstepGeneratorInterface.h"
#include "vusyncidl/MeasurementPrimitiveInterface.h"
#include "vusyncidl/SyncPulseGeneratorInterface.h"
#include "vusyncidl/TriggerSyncInterface.h"

namespace hsaiCommon {
class iHsaiSyncCalData;
}
namespace hsaiKestrel {
class KestrelDevCaps;
}
namespace vu3710API {
class HighLevelCommit;
}
namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuHsaiKestrelSync {

class SyncResources final : public vu3710API::SynchronizationBlocks {
  public:
    static constexpr uint16_t kSyncSubsystem = 700;

    // How each block is built from its address space; standard() builds the
    // FPGA's own block classes.
    struct Builders {
        std::function<std::unique_ptr<vusyncidl::MeasurementPrimitiveInterface>(
            const hsaiCommon::iHsaiSyncCalData&, vuifw::Context&, vuifw::FIFORegBus&,
            double clockRate)>
            tdc;
        std::function<std::unique_ptr<vusyncidl::SyncPulseGeneratorInterface>(vuifw::Context&,
                                                                              vuifw::FIFORegBus&)>
            syncPulseGenerator;
        std::function<std::unique_ptr<vusyncidl::LockstepGeneratorInterface>(vuifw::Context&,
                                                                             vuifw::FIFORegBus&)>
            lockstepGenerator;
        std::function<std::unique_ptr<vusyncidl::TriggerSyncInterface>(vuifw::Context&,
                                                                       vuifw::FIFORegBus&)>
            triggerSync;
        std::function<std::unique_ptr<vusyncidl::AdjustmentPrimitiveInterface>(
            vu3710API::HighLevelCommit&, const hsaiCommon::iHsaiSyncCalData&,
            const hsaiKestrel::KestrelDevCaps&)>
            adjustmentPrimitive;

        static Builders standard();
    };

    // None of the arguments is owned; all of them outlive the resources.
    // Builds the blocks the synchronisation subsystem under device offers;
    // a block whose construction throws destroys the ones built before it
    // (in the destructor's order) and the exception leaves unchanged.
    SyncResources(vu3710API::HighLevelCommit& commit,
                  const hsaiCommon::iHsaiSyncCalData& calibration,
                  const hsaiKestrel::KestrelDevCaps& capabilities, vuifw::FIFORegBus& bus,
                  vuifw::Context& device, const Builders& builders = Builders::standard());
    SyncResources(const SyncResources&) = delete;
    SyncResources& operator=(const SyncResources&) = delete;
    // Destroys the adjustment, trigger sync 1 and 0, the Lockstep and pulse
    // generators and the TDC, in this order.
    ~SyncResources() override = default;

    bool hasTdc() const noexcept { return tdc != nullptr; }
    bool hasSyncPulseGenerator() const noexcept { return syncPulseGenerator != nullptr; }
    bool hasLockstepGenerator() const noexcept { return lockstepGenerator != nullptr; }
    bool hasTriggerSync0() const noexcept { return triggerSync0 != nullptr; }
    bool hasTriggerSync1() const noexcept { return triggerSync1 != nullptr; }

    // The block; an absent one throws -52006.
    vusyncidl::MeasurementPrimitiveInterface& getTdc();
    vusyncidl::SyncPulseGeneratorInterface& getSyncPulseGenerator();
    vusyncidl::LockstepGeneratorInterface& getLockstepGenerator();
    vusyncidl::TriggerSyncInterface& getTriggerSync0();
    vusyncidl::TriggerSyncInterface& getTriggerSync1();
    // Empty only when the FPGA has no synchronisation subsystem.
    vusyncidl::AdjustmentPrimitiveInterface* getAdjustmentPrimitive() noexcept {
        return adjustmentPrimitive.get();
    }

    // The hardware object's operations, each on the block it needs.
    double tdcFetchSeconds(int32_t timeoutMs) override;
    void tdcStart() override;
    void tdcReset() override;
    void tdcDisable() override;
    void lockstepSetEnabled(bool enabled) override;
    void lockstepReset() override;
    void lockstepConfigure(uint32_t positive, uint32_t negative) override;
    void lockstepAdjustCoarse(int32_t amount, int32_t timeoutMs) override;
    void sendSyncPulse() override;
    void triggerSyncSetEnabled(int block, bool enabled) override;
    void triggerSyncSetPolarities(int block, int32_t polarityA, int32_t polarityB) override;
    // Both fail with -52006 while the adjustment is absent.
    double applyFineAdjustment(bool absolute, double value) override;
    void applyCoarseAdjustment(int32_t steps) override;

  private:
    vusyncidl::TriggerSyncInterface& triggerSync(int block);
    vusyncidl::AdjustmentPrimitiveInterface& adjustment();

    // Declared in the order of construction, so that members go in reverse.
    std::unique_ptr<vusyncidl::MeasurementPrimitiveInterface> tdc;
    std::unique_ptr<vusyncidl::SyncPulseGeneratorInterface> syncPulseGenerator;
    std::unique_ptr<vusyncidl::LockstepGeneratorInterface> lockstepGenerator;
    std::unique_ptr<vusyncidl::TriggerSyncInterface> triggerSync0;
    std::unique_ptr<vusyncidl::TriggerSyncInterface> triggerSync1;
    std::unique_ptr<vusyncidl::AdjustmentPrimitiveInterface> adjustmentPrimitive;
};

}  // namespace vuHsaiKestrelSync
