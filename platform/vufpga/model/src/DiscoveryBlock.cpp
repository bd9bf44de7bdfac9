/*
 * Presents a discovery table through a handful of registers, as a host enumerating the hardware
 * would read it. The host writes a target index, then a descriptor index, and the remaining
 * registers show the fields of that entry. Both selections are resolved against the table on every
 * read, and an index past the end reads as 0.
 */
#include "vufpgamodel/DiscoveryBlock.h"

#include <utility>

namespace vufpgamodel {

// Selections and flag counters start over with the new table, so the busy polls of the access flag
// are served again.
void DiscoveryBlock::setTable(DiscoveryTable table) {
    table_ = std::move(table);
    targetSelect_ = descriptorSelect_ = 0;
    flagPolls_ = flagWrites_ = lastFlagWrite_ = 0;
}

const TargetEntry* DiscoveryBlock::selectedTarget() const {
    return targetSelect_ < table_.targets.size() ? &table_.targets[targetSelect_] : nullptr;
}

const SubsystemEntry* DiscoveryBlock::selectedSubsystem() const {
    // The descriptor index is kept when the target changes, so it is checked against the newly
    // selected target's own list.
    const TargetEntry* target = selectedTarget();
    if (target == nullptr || descriptorSelect_ >= target->subsystems.size()) return nullptr;
    return &target->subsystems[descriptorSelect_];
}

uint64_t DiscoveryBlock::read(uint64_t offset) {
    const TargetEntry* target = selectedTarget();
    const SubsystemEntry* subsystem = selectedSubsystem();
    auto field = [subsystem](uint64_t SubsystemEntry::*member) {
        return subsystem != nullptr ? subsystem->*member : 0;
    };
    switch (offset) {
        case kSignature:
            return table_.signature;
        case kVersion:
            return table_.versionWord;
        case kTargetCount:
            // An explicit count overrides the real one, which lets a table announce more or fewer
            // targets than it holds.
            return table_.targetCount.value_or(table_.targets.size());
        case kAccessFlag: {
            // Every read counts as a poll. With flagBusyPolls at 2 the first two reads return 0
            // and the third returns 1; a negative value keeps the flag at 0 for good.
            const uint64_t poll = flagPolls_++;
            const bool ready =
                table_.flagBusyPolls >= 0 && poll >= static_cast<uint64_t>(table_.flagBusyPolls);
            return ready ? 1 : 0;
        }
        case kTargetSelect:
            return targetSelect_;
        case kTargetId:
            return target != nullptr ? target->id : 0;
        case kDescriptorCount:
            return target == nullptr ? 0
                                     : target->descriptorCount.value_or(target->subsystems.size());
        case kDescriptorSelect:
            return descriptorSelect_;
        case kType:
            return field(&SubsystemEntry::type);
        case kDescriptorVersion:
            return field(&SubsystemEntry::version);
        case kOldestCompatible:
            return field(&SubsystemEntry::oldestCompatible);
        case kInstance:
            return field(&SubsystemEntry::instance);
        case kChildCount:
            return field(&SubsystemEntry::childCount);
        case kBase:
            return field(&SubsystemEntry::base);
        default:
            return 0;
    }
}

void DiscoveryBlock::write(uint64_t offset, uint64_t value) {
    switch (offset) {
        case kAccessFlag:
            // Flag writes are only recorded and do not affect the value that polling returns.
            ++flagWrites_;
            lastFlagWrite_ = value;
            break;
        case kTargetSelect:
            // Stored unchecked, so the host reads back exactly what it wrote even when no such
            // target exists.
            targetSelect_ = value;
            break;
        case kDescriptorSelect:
            descriptorSelect_ = value;
            break;
        default:
            break;
    }
}

}  // namespace vufpgamodel
