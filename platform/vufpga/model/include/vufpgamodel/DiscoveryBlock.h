// The discovery block at instruction target 0: serves a DiscoveryTable through
// its fourteen registers and records how the host used the access flag.
#pragma once

#include <cstdint>

#include "vufpgamodel/Block.h"
#include "vufpgamodel/DiscoveryTable.h"

namespace vufpgamodel {

class DiscoveryBlock : public iBlock {
  public:
    enum Register : uint64_t {
        kSignature = 0,
        kVersion = 1,
        kTargetCount = 2,
        kAccessFlag = 3,
        kTargetSelect = 4,
        kTargetId = 5,
        kDescriptorCount = 6,
        kDescriptorSelect = 7,
        kType = 8,
        kDescriptorVersion = 9,
        kOldestCompatible = 10,
        kInstance = 11,
        kChildCount = 12,
        kBase = 13,
    };

    uint64_t read(uint64_t offset) override;
    void write(uint64_t offset, uint64_t value) override;

    DiscoveryTable& table() { return table_; }
    void setTable(DiscoveryTable table);

    uint64_t flagPolls() const { return flagPolls_; }
    // Writes of the access flag and the last value written.
    uint64_t flagWrites() const { return flagWrites_; }
    uint64_t lastFlagWrite() const { return lastFlagWrite_; }

  private:
    const TargetEntry* selectedTarget() const;
    const SubsystemEntry* selectedSubsystem() const;

    DiscoveryTable table_ = DiscoveryTable::scopeBoard();
    uint64_t targetSelect_ = 0;
    uint64_t descriptorSelect_ = 0;
    uint64_t flagPolls_ = 0;
    uint64_t flagWrites_ = 0;
    uint64_t lastFlagWrite_ = 0;
};

}  // namespace vufpgamodel
