// Reads the FPGA's discovery table (instruction target 0) through the register
// bus and builds the tree of subsystem contexts from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vuifw/SubsystemMapInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"

namespace vuifw {

class SubsystemMap : public SubsystemMapInterface {
  public:
    // Discovery registers of target 0.
    enum Register : uint64_t {
        kSignatureRegister = 0,
        kVersionRegister = 1,
        kTargetCountRegister = 2,
        kAccessFlagRegister = 3,
        kTargetSelectRegister = 4,
        kTargetIdRegister = 5,
        kDescriptorCountRegister = 6,
        kDescriptorSelectRegister = 7,
        kTypeRegister = 8,  // then version, oldest compatible, instance, children, base
    };
    static constexpr uint64_t kSignature = 453124;
    static constexpr uint32_t kTableVersion = 2;
    static constexpr uint32_t kOldestTableVersion = 2;
    static constexpr uint64_t kMaxTargets = 255;
    static constexpr int32_t kAccessTimeoutMs = 5000;
    static constexpr int32_t kRegisterTimeoutMs = 1000;
    // More descriptors than any board carries: a table that claims more is
    // refused (-52003) before it is read, so that a faulty FPGA can neither
    // exhaust memory nor keep the host reading for hours.
    static constexpr uint64_t kMaxDescriptors = 4096;

    // Reads the table and builds the contexts; failures are left in status.
    SubsystemMap(InstructionTarget& bus, Status& status);

    Context* getContext(uint32_t index, Status& status) override;
    uint64_t indexOf(const ContextInterface* context, Status& status) override;

    uint64_t size() const noexcept { return count_; }

  private:
    struct Descriptor;
    struct TargetRecord;

    void readTable(InstructionTarget& bus, Status& status, std::unique_ptr<TargetRecord[]>& records,
                   uint64_t& targetCount);
    void readTargets(InstructionTarget& bus, TargetRecord* records, uint64_t targetCount,
                     Status& status);
    void build(TargetRecord* records, uint64_t targetCount, Status& status);

    std::unique_ptr<Context[]> contexts_;
    uint64_t count_ = 0;
};

}  // namespace vuifw
