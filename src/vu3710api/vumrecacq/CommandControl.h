// The only code that touches the acquisition engine in the FPGA: checks the
// engine's register window, reads its traits, holds the settings to write and
// writes them group by group (skipping groups that did not change), pulses
// the command register and writes record data requests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "vuifw/ContextInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"
#include "vumrecacq/CommandControlInterface.h"

namespace vumrecacq {

class CommandControl final : public CommandControlInterface {
  public:
    // Neither the window nor the bus is owned. A softwareMemoryLimit of 0
    // imposes none. The creator checks status and discards the object on error.
    CommandControl(vuifw::ContextInterface& registerWindow, vuifw::InstructionTarget& registerBus,
                   Status& status, uint64_t softwareMemoryLimit);

    void getHardwareTraits(HWTraits& out, bool refresh, Status& status) override;
    void refreshSamplingTraits(Status& status) override;
    void refreshSampleFormatTraits(Status& status) override;
    void setSettings(const HWSettings& settings, Status& status) override;
    void setRecordSettings(const RecordSettings& settings, Status& status) override;
    void setSampleCounts(const SampleCountSettings& settings, Status& status) override;
    void setImmediateTriggers(const ImmediateTriggerSettings& settings, Status& status) override;
    void setMemoryArbitrationFlag(const bool& flag, Status& status) override;
    void setReadGrantTime(uint32_t clocks, Status& status) override;
    void setWriteGrantTime(uint32_t clocks, Status& status) override;
    void invalidateSampleCounts(Status& status) override;
    void commitAll(bool force, Status& status) override;
    void commitRecordSettings(bool force, Status& status) override;
    void commitSampleCounts(bool force, Status& status) override;
    void commitImmediateTriggers(bool force, Status& status) override;
    void commitMemoryArbitrationFlag(bool force, Status& status) override;
    void commitReadGrantTime(bool force, Status& status) override;
    void commitWriteGrantTime(bool force, Status& status) override;
    void startAcquisition(Status& status) override;
    void resetEngine(Status& status) override;
    void stopAcquisition(Status& status) override;
    void requestStatusUpdate(Status& status) override;
    void requestRecordData(const RecordDataRequest& request, Status& status) override;
    bool readStatusBit0(bool& out, Status& status) override;
    bool readStatusBit2(bool& out, Status& status) override;

    bool preVersion4Engine() const noexcept { return preVersion4Engine_; }
    bool traitsValid() const noexcept { return traitsValid_; }

  private:
    void checkEngine(Status& status);
    void resetToDefaults(Status& status);
    void readAllTraits(Status& status);
    // Takes the status of the check against the given version: true when
    // the window's version is older.
    bool olderThan(uint16_t version, Status& status);
    bool validTraits(const HWTraits& traits) const;
    bool cacheComplete() const;
    // Reads the registers at offsets in one bus transaction.
    template <size_t N>
    std::array<uint64_t, N> readBatch(const std::array<uint64_t, N>& offsets, Status& status);
    void writeBatch(const vuifw::WriteRequest* writes, size_t count, bool wait, Status& status);
    void writeCommand(uint64_t command, Status& status);
    bool readStatusBit(unsigned bit, bool& out, Status& status);

    vuifw::ContextInterface* registerWindow_;
    vuifw::InstructionTarget* registerBus_;
    HWTraits traits_{};
    uint64_t softwareMemoryLimit_ = 0;
    HWSettingsExtended settings_{};
    HWSettingsExtended lastWritten_{};
    bool traitsValid_ = false;
    bool recordSettingsWritten_ = false;
    bool sampleCountsWritten_ = false;
    bool immediateTriggersWritten_ = false;
    bool arbitrationFlagWritten_ = false;
    bool readGrantWritten_ = false;
    bool writeGrantWritten_ = false;
    bool preVersion4Engine_ = false;
    bool waitForCompletion_ = true;
};

}  // namespace vumrecacq
