/*
 * Reads the discovery table over the bus into temporary records, one per target, and turns them
 * into one array of linked contexts. The constructor runs the whole path: readTable checks the
 * table, waits for access, has readTargets fetch the descriptors and gives the access back; build
 * then sorts, flattens and links. The stages pass failures on in the shared status, and the
 * contexts are stored in the object only once the whole tree is linked. After that, getContext and
 * indexOf just look into that array.
 */
#include "vuifw/SubsystemMap.h"

#include <new>
#include <utility>

#include "support/status/Status.h"
#include "vuapal/Clock.h"
#include "vuapal/TimeoutTimer.h"
#include "vuapal/VersionCheck.h"
#include "vuifw/FpgaErrors.h"

namespace vuifw {

namespace {

constexpr size_t kDescriptorFields = 6;

// Returns null only with an error in status. A count of 0 gives a non-null empty array, so build
// can treat null as failure even for a context without children. The elements are
// value-initialised.
template <typename T>
std::unique_ptr<T[]> newArray(uint64_t count, nVUAPALS100::tStatus& status) {
    if (status.isError()) return nullptr;
    std::unique_ptr<T[]> array(new (std::nothrow) T[count]());
    if (!array) VUAPAL_SET_CODE(status, vuerr::kMemoryFull);
    return array;
}

}  // namespace

struct SubsystemMap::Descriptor {
    uint16_t type = 0;
    uint16_t version = 0;
    uint16_t oldestCompatible = 0;
    uint8_t instance = 0;
    uint8_t childCount = 0;
    uint64_t base = 0;
};

// Owns its descriptors. build keeps plain pointers into them, so the records must live until it
// returns.
struct SubsystemMap::TargetRecord {
    uint8_t id = 0;
    uint64_t descriptorCount = 0;
    std::unique_ptr<Descriptor[]> descriptors;
};

SubsystemMap::SubsystemMap(InstructionTarget& bus, Status& status) {
    if (status.isError()) return;
    std::unique_ptr<TargetRecord[]> records;
    uint64_t targetCount = 0;
    readTable(bus, status, records, targetCount);
    if (!status.isError() && records) build(records.get(), targetCount, status);
}

void SubsystemMap::readTable(InstructionTarget& bus, Status& status,
                             std::unique_ptr<TargetRecord[]>& records, uint64_t& targetCount) {
    // Does not stop on an error by itself: the checks below test status first, so that a value
    // from a failed read is not judged.
    auto readRegister = [&](uint64_t address) {
        const ReadRequest request{0, address};
        uint64_t value = 0;
        bus.read(&request, &value, status, kRegisterTimeoutMs);
        return value;
    };

    const uint64_t signature = readRegister(kSignatureRegister);
    if (!status.isError() && signature != kSignature) {
        VUAPAL_SET_CODE(status, kDiscoverySignatureInvalid);
        return;
    }
    const uint64_t versionWord = readRegister(kVersionRegister);
    if (!status.isError()) {
        VersionCheck check;
        // The word packs two numbers: its low 32 bits are passed as the table's version, its high
        // 32 bits as the oldest compatible one.
        check.evaluate(kTableVersion, kOldestTableVersion, static_cast<uint32_t>(versionWord),
                       versionWord >> 32, kDiscoveryVersionTooOld, kDiscoveryVersionTooNew,
                       vuerr::kSoftwareFault, vuerr::kVersionPairInconsistent);
        if (check.code() != 0) {
            VUAPAL_SET_CODE(status, check.code());
            return;
        }
    }
    targetCount = readRegister(kTargetCountRegister);
    // Bounds the count before it sizes an allocation: 0 and 256 are refused, 255 is accepted.
    if (!status.isError() && (targetCount == 0 || targetCount > kMaxTargets)) {
        VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
        return;
    }
    records = newArray<TargetRecord>(targetCount, status);

    if (!status.isError()) {
        nVUAPAL000::tTimeoutTimer timer;
        timer.begin(nVUAPAL000::tTimeoutTimer::timeoutTicks(kAccessTimeoutMs),
                    nVUAPAL000::tTimeoutTimer::clockUnit());
        for (;;) {
            // Sampled before the flag is read, so a grant seen in the last pass still counts even
            // if the time ran out meanwhile.
            const bool timeRemains = !timer.expired();
            if (readRegister(kAccessFlagRegister) == 1) break;
            if (status.isError()) break;
            nVUAPAL000::yieldProcessor();
            if (!timeRemains) {
                // The table was never ours: the flag is not released.
                VUAPAL_SET_CODE(status, kDiscoveryAccessTimedOut);
                return;
            }
        }
    }

    // With an error already in status the target loop does not run, and control goes straight on
    // to the release.
    if (records) readTargets(bus, records.get(), targetCount, status);

    // The bus does nothing on a status that holds an error, so the release uses a fresh one. The
    // flag is thus written back to 0 even after readTargets failed.
    Status local;
    const WriteRequest release{0, kAccessFlagRegister, 0};
    bus.write(&release, true, local, kRegisterTimeoutMs);
    status.merge(local);
}

void SubsystemMap::readTargets(InstructionTarget& bus, TargetRecord* records, uint64_t targetCount,
                               Status& status) {
    // Acknowledged, so the FPGA has confirmed the selection before the registers that depend on it
    // are read.
    auto select = [&](uint64_t address, uint64_t index) {
        const WriteRequest request{0, address, index};
        bus.write(&request, true, status, kRegisterTimeoutMs);
    };
    // One budget shared by the targets, not a limit for each: if the first takes 4000 of the 4096,
    // a second one claiming 97 is refused before its array is allocated.
    uint64_t descriptorsLeft = kMaxDescriptors;
    for (uint64_t l = 0; l < targetCount && !status.isError(); ++l) {
        TargetRecord& record = records[l];
        select(kTargetSelectRegister, l);
        const ReadRequest header[] = {{0, kTargetIdRegister}, {0, kDescriptorCountRegister}};
        uint64_t values[2] = {};
        bus.readMultiple(header, 2, values, status, kRegisterTimeoutMs);
        if (status.isError()) return;
        record.id = static_cast<uint8_t>(values[0]);
        if (values[1] > descriptorsLeft) {
            VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
            return;
        }
        descriptorsLeft -= values[1];
        record.descriptorCount = values[1];
        record.descriptors = newArray<Descriptor>(record.descriptorCount, status);
        for (uint64_t i = 0; i < record.descriptorCount && !status.isError(); ++i) {
            select(kDescriptorSelectRegister, i);
            ReadRequest fields[kDescriptorFields];
            // The six fields lie in consecutive registers, 8 to 13, in the order in which they are
            // unpacked below.
            for (size_t f = 0; f < kDescriptorFields; ++f) fields[f] = {0, kTypeRegister + f};
            uint64_t field[kDescriptorFields] = {};
            bus.readMultiple(fields, kDescriptorFields, field, status, kRegisterTimeoutMs);
            Descriptor& d = record.descriptors[i];
            d.type = static_cast<uint16_t>(field[0]);
            d.version = static_cast<uint16_t>(field[1]);
            d.oldestCompatible = static_cast<uint16_t>(field[2]);
            d.instance = static_cast<uint8_t>(field[3]);
            d.childCount = static_cast<uint8_t>(field[4]);
            d.base = field[5];
        }
    }
}

void SubsystemMap::build(TargetRecord* records, uint64_t targetCount, Status& status) {
    // Targets in ascending id order.
    uint64_t placed = 0;
    // Each pass moves the records with this id to the front of the unplaced part; ids 2, 0, 1
    // become 0, 2, 1 and then 0, 1, 2. Equal ids are all placed in the same pass. The loop can
    // stop with one record left, as that one is then in place.
    for (uint32_t id = 0; id <= 0xFF && placed + 1 < targetCount; ++id) {
        for (uint64_t k = placed; k < targetCount; ++k) {
            if (records[k].id == id) std::swap(records[k], records[placed++]);
        }
    }

    uint64_t total = 0;
    for (uint64_t l = 0; l < targetCount; ++l) total += records[l].descriptorCount;
    if (total == 0) {
        VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
        return;
    }

    // Flat pre-order list, with the target each descriptor came from.
    struct FlatEntry {
        Descriptor* descriptor;
        uint8_t target;
    };
    auto flat = newArray<FlatEntry>(total, status);
    if (!flat) return;
    uint64_t position = 0;
    uint64_t childSum = 0;
    for (uint64_t l = 0; l < targetCount; ++l) {
        for (uint64_t i = 0; i < records[l].descriptorCount; ++i) {
            flat[position++] = FlatEntry{&records[l].descriptors[i], records[l].id};
            childSum += records[l].descriptors[i].childCount;
        }
    }
    // The root is nobody's child, so a tree of total descriptors has at most total - 1 children.
    // This also keeps the subtraction below from going under zero.
    if (childSum >= total) {
        VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
        return;
    }
    // Every descriptor that is nobody's child hangs under the root.
    Descriptor& root = *flat[0].descriptor;
    // With child counts 2, 1, 0, 0, 0 the sum is 3 and the total 5, so the root gains 5 - 1 - 3 =
    // 1 child and ends with 3.
    root.childCount = static_cast<uint8_t>((root.childCount + total - 1 - childSum) % 256);

    auto contexts = newArray<Context>(total, status);
    if (!contexts) return;
    for (uint64_t i = 0; i < total; ++i) {
        const Descriptor& d = *flat[i].descriptor;
        auto children = newArray<Context*>(d.childCount, status);
        if (!children) return;
        uint64_t taken = 0;
        uint64_t skip = 0;
        // Finds the direct children in the pre-order list by stepping over their subtrees. With
        // counts 2, 1, 0, 0 the root takes entry 1, skips entry 2 and takes entry 3. Running off
        // the end means that the counts do not describe a tree.
        for (uint64_t j = i + 1; taken < d.childCount; ++j) {
            if (j >= total) {
                VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
                return;
            }
            const uint8_t grandChildren = flat[j].descriptor->childCount;
            if (skip > 0) {
                // skip counts the entries still owed to the last child's subtree: this entry
                // settles one and adds its own children.
                skip = skip - 1 + grandChildren;
            } else {
                children[taken++] = &contexts[j];
                skip = grandChildren;
            }
        }
        contexts[i].assign(Context::Identity{flat[i].target, d.base, d.type, d.instance, d.version,
                                             d.oldestCompatible},
                           std::move(children), d.childCount);
    }
    // Moving the owner leaves the array where it is, so the child pointers stay valid. On earlier
    // failures count_ stays 0 and getContext refuses every index.
    contexts_ = std::move(contexts);
    count_ = total;
}

Context* SubsystemMap::getContext(uint32_t index, Status& status) {
    if (status.isError()) return nullptr;
    if (index >= count_) {
        VUAPAL_SET_CODE(status, vuerr::kInvalidParameter);
        return nullptr;
    }
    return &contexts_[index];
}

uint64_t SubsystemMap::indexOf(const ContextInterface* context, Status& status) {
    if (status.isError()) return 0;
    // Compares addresses, not contents, so an equal context from another map is not found. Null
    // skips the loop and ends in the error.
    for (uint64_t i = 0; i < count_ && context != nullptr; ++i) {
        if (&contexts_[i] == context) return i;
    }
    VUAPAL_SET_CODE(status, vuerr::kInvalidParameter);
    return 0;
}

}  // namespace vuifw
