/*
 * Models the synchronisation blocks of a board and wires them up. The lockstep generator adds
 * coarse adjustments to a phase, the timing block is connected to that generator and the TDC to
 * the timing block. Pulses go through the shared WorldTime. addGroup() has to come before
 * attach(), which finds the blocks' bases in the discovery table.
 */
#include "vufpgamodel/SyncBlocks.h"

#include "vufpgamodel/BusEngine.h"
#include "vufpgamodel/DiscoveryTable.h"
#include "vufpgamodel/WorldTime.h"

namespace vufpgamodel {

namespace {

enum LockstepRegister : uint64_t {
    kEnable = 0,
    kReset = 1,
    kConfiguration = 2,
    kCoarseAdjustment = 3,
    kStart = 4,
    kStatus = 5,
};

}  // namespace

uint64_t LockstepGeneratorModel::read(uint64_t offset) {
    switch (offset) {
        case kEnable: return enabled_ ? 1 : 0;
        case kConfiguration: return configuration_;
        case kCoarseAdjustment: return amount_;
        case kStatus: return done_.poll() ? 1 : 0;
        default: return 0;
    }
}

void LockstepGeneratorModel::write(uint64_t offset, uint64_t value) {
    switch (offset) {
        case kEnable: enabled_ = (value & 1) != 0; break;
        case kConfiguration: configuration_ = value; break;
        case kCoarseAdjustment: amount_ = static_cast<uint32_t>(value); break;
        case kReset:
            if ((value & 1) != 0) {
                // Reset keeps configuration_ and amount_, so a later start repeats the last
                // adjustment.
                enabled_ = false;
                done_.finish();
                phase_ = 0;
                ++resets_;
            }
            break;
        case kStart:
            if ((value & 1) != 0) {
                // The 32-bit amount is taken as signed: 0xFFFFFFFF moves the phase by -1. Starts
                // add up, so 10 written once and started twice gives 20.
                phase_ += static_cast<int32_t>(amount_);
                done_.arm(doneAfterPolls);
                ++starts_;
            }
            break;
        default: break;
    }
}

void SyncPulseGeneratorModel::write(uint64_t offset, uint64_t value) {
    if (offset != 0 || (value & 1) == 0) return;
    // The pulse goes out whether or not it is recorded.
    const int64_t time = WorldTime::instance().sendPulse();
    if (recording_) pulses_.push_back(time);
}

SyncBlocks::SyncBlocks() {
    timing->connect(lockstep);
    tdc->connect(timing);
}

void SyncBlocks::addGroup(DiscoveryTable& table) {
    table.addBoardGroup(kGroupType, kGroupBase,
                        {{kLockstepType, 0}, {kPulseType, 0}, {kTdcType, 0},
                         {kTriggerSyncType, 0}, {kTriggerSyncType, 1}});
}

void SyncBlocks::attach(BusEngine& bus, DiscoveryTable& table) const {
    const auto place = [&](uint64_t type, uint64_t instance, std::shared_ptr<iBlock> block) {
        // A block without a table entry stays off the bus.
        if (const SubsystemEntry* entry = table.find(type, instance)) {
            bus.attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), entry->base, kWindow,
                       std::move(block));
        }
    };
    place(kLockstepType, 0, lockstep);
    place(kPulseType, 0, pulse);
    place(kTdcType, 0, tdc);
    place(kTriggerSyncType, 0, triggerSync[0]);
    place(kTriggerSyncType, 1, triggerSync[1]);
}

}  // namespace vufpgamodel
