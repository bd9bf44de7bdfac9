// The FPGA's synchronisation blocks under the board context: the group 700
// with the Lockstep generator (701), the sync pulse generator (702), the
// time-to-digital converter (703) and two trigger sync blocks (704,
// instances 0 and 1). Each block reacts to its registers as the FPGA does.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/BoardTiming.h"
#include "vufpgamodel/PollCountdown.h"
#include "vufpgamodel/Recording.h"
#include "vufpgamodel/TdcModel.h"

namespace vufpgamodel {

class BusEngine;
struct DiscoveryTable;

// 701: the trigger clock's source. Register 4's strobe starts a coarse move of
// the clock's phase by the signed 32-bit amount of register 3, in sample-clock
// periods (1 ns each, see BoardTiming); register 5
// bit 0 (done) reads 1 on the doneAfterPolls-th read after the start (0: the
// first read), never when doneAfterPolls is -1. Register 1's strobe resets the
// block: disabled, idle (done), phase 0.
class LockstepGeneratorModel : public iBlock {
  public:
    static constexpr uint64_t kRegisters = 6;

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    bool enabled() const { return enabled_; }
    uint64_t configuration() const { return configuration_; }
    // Trigger-clock phase in sample-clock periods, the sum of the moves
    // started since the last reset.
    int64_t phase() const { return phase_; }
    uint64_t starts() const { return starts_; }
    uint64_t resets() const { return resets_; }

    int64_t doneAfterPolls = 0;

  private:
    bool enabled_ = false;
    uint64_t configuration_ = 0;
    uint32_t amount_ = 0;
    int64_t phase_ = 0;
    PollCountdown done_;
    uint64_t starts_ = 0;
    uint64_t resets_ = 0;
};

// 702: each write of register 0 with bit 0 set sends one pulse on the world's
// pulse line (WorldTime), which every board's TDC sees at the same world time.
class SyncPulseGeneratorModel : public iBlock {
  public:
    uint64_t read(uint64_t) override { return 0; }  // write-only
    void write(uint64_t offset, uint64_t value) override;

    // The world times of the pulses this generator sent, while recording
    // (see Recording); the world's pulse line holds the last one.
    const std::vector<int64_t>& pulseTimes() const { return pulses_; }
    void setRecording(bool on) { recording_ = on; }

  private:
    std::vector<int64_t> pulses_;
    bool recording_ = Recording::on();
};

// 704: holds its control word (bit 0 enable, bits 1 and 2 the polarities).
class TriggerSyncModel : public iBlock {
  public:
    uint64_t read(uint64_t offset) override { return offset == 0 ? control_ : 0; }
    void write(uint64_t offset, uint64_t value) override {
        if (offset == 0) {
            control_ = value;
            ++writes_;
        }
    }

    uint64_t control() const { return control_; }
    uint64_t writes() const { return writes_; }

  private:
    uint64_t control_ = 0;
    uint64_t writes_ = 0;
};

struct SyncBlocks {
    static constexpr uint64_t kGroupType = 700;
    static constexpr uint64_t kGroupBase = 0x300000;
    static constexpr uint64_t kLockstepType = 701;
    static constexpr uint64_t kPulseType = 702;
    static constexpr uint64_t kTdcType = 703;
    static constexpr uint64_t kTriggerSyncType = 704;
    // Words each block's window spans.
    static constexpr uint64_t kWindow = 16;

    // The TDC measures the world's last pulse against the board's trigger
    // clock, which the Lockstep generator moves.
    SyncBlocks();

    // Adds the group and its five spaces under the board context, each at
    // version 0 and oldest compatible version 0.
    static void addGroup(DiscoveryTable& table);
    // Attaches each block at the base of its space in table (a space the
    // table lacks gets no block).
    void attach(BusEngine& bus, DiscoveryTable& table) const;

    std::shared_ptr<LockstepGeneratorModel> lockstep = std::make_shared<LockstepGeneratorModel>();
    std::shared_ptr<SyncPulseGeneratorModel> pulse = std::make_shared<SyncPulseGeneratorModel>();
    std::shared_ptr<TdcModel> tdc = std::make_shared<TdcModel>();
    // The board's clocks; the board connects the phase DAC and clock chip.
    std::shared_ptr<BoardTiming> timing = std::make_shared<BoardTiming>();
    std::array<std::shared_ptr<TriggerSyncModel>, 2> triggerSync{
        std::make_shared<TriggerSyncModel>(), std::make_shared<TriggerSyncModel>()};
};

}  // namespace vufpgamodel
