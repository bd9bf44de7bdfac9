// Operation sequences on every generated register map's dynamic interface,
// with bus failures and read answers from the input, checked step by step
// against a small reference of the map rules: refused ids touch neither
// shadow nor bus, describe stays inside the capacity, shadows keep to their
// width and only the map rules' codes and the injected ones come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "codegen/arm/RegisterMap.h"
#include "fuzz/FuzzInput.h"
#include "codegen/armgen/umbraRegMaps/AD5541RegMap.h"
#include "codegen/armgen/umbraRegMaps/KestrelWSFpgaRegMap.h"
#include "codegen/armgen/umbraRegMaps/Lmk04828RegMap.h"
#include "codegen/armgen/umbraRegMaps/RsPublicRegs.h"
#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/DatapathControlSubsystem.h"
#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/DecimationSubsystem.h"
#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/FetchChannelSelectSubsystem.h"
#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/FiltersSubsystem.h"
#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/ProbeCompensationSubsystem.h"
#include "codegen/armgen/vuDavuvFPGA_cpp_regmap/TriggerSubsystem.h"

namespace {

using nVUAPALS100::tStatus;

// Aborts in every build, unlike assert, which NDEBUG removes. The do-while makes it one statement,
// so it can stand unbraced after an if.
#define CHECK(condition) \
    do {                 \
        if (!(condition)) std::abort(); \
    } while (false)

using vufuzz::Input;

// Differs from each other code that run compares with, so a status holding it can be traced to the
// accessor.
constexpr int64_t kInjected = -52007;

// The accessor: answers reads with the input's value, fails when told to.
struct FuzzAccessor {
    // run sets this to the same value it passes to set and setAndWrite, so one input word serves
    // reads and writes.
    uint64_t answer = 0;
    // Holds for a whole step: when it is set, a writeAll meets the failure on whichever transfer
    // comes first, not on one chosen register.
    bool failNext = false;
    // Only ever grows. run compares it before and after a call to prove that the call left the bus
    // alone.
    size_t operations = 0;

    // A status already in error returns before the count, so a call made with a failed status
    // shows no bus operation. An injected failure is counted and still returns the answer, so the
    // map has to go by the status and not by the value.
    uint64_t transfer(tStatus& status) {
        if (status.isError()) return 0;
        ++operations;
        if (failNext) status.setCode(kInjected, "fuzz", "bus", 1);
        return answer;
    }
    // All widths and both directions end in transfer, and addresses and written values are
    // dropped. An 8-bit read can therefore answer with all 64 bits, which is what gives
    // checkShadowWidths something to catch.
    uint64_t read(uint32_t, tStatus& s) { return transfer(s); }
    uint64_t read8(uint32_t, tStatus& s) { return transfer(s); }
    uint64_t read16(uint32_t, tStatus& s) { return transfer(s); }
    uint64_t read32(uint32_t, tStatus& s) { return transfer(s); }
    void write(uint32_t, uint64_t, tStatus& s) { transfer(s); }
    void write8(uint32_t, uint32_t, tStatus& s) { transfer(s); }
    void write16(uint32_t, uint32_t, tStatus& s) { transfer(s); }
    void write32(uint32_t, uint32_t, tStatus& s) { transfer(s); }
};

// What an id names, resolved from the register and field tables alone.
struct Resolved {
    // Must be tested before reg is used: reg stays 0 when no address matches, and 0 is also a real
    // register's index.
    bool valid = false;
    uint16_t reg = 0;
    bool whole = false;
    // Points into the descriptor's field table and owns nothing. It is also set for a field asked
    // for in the wrong view, where valid stays false.
    const arm::FieldInfo* field = nullptr;
    bool writeUse = false;
    bool readUse = false;
};

// True for a read-write register with at least one field that is not itself read-write. One
// read-only field is enough; a register without fields, or with read-write fields throughout, has
// a single view.
bool twoViews(const arm::MapDescriptor& d, const arm::RegisterInfo& r) {
    if (r.access != arm::kReadWrite) return false;
    for (uint16_t i = 0; i < r.fieldCount; ++i) {
        if (d.fields[r.firstField + i].access != arm::kReadWrite) return true;
    }
    return false;
}

// Works out independently of the map's own lookup what an id should mean, so that run can predict
// refusals. The first register with a matching address settles the result; an unknown address, or
// a field position the register lacks, leaves valid false.
Resolved resolve(const arm::MapDescriptor& d, uint32_t id) {
    Resolved result;
    const uint32_t n = arm::normaliseId(id);
    const bool readBit = (n & arm::kReadViewBit) != 0;
    for (uint16_t reg = 0; reg < d.registerCount; ++reg) {
        const arm::RegisterInfo& r = d.registers[reg];
        if (r.address != (n & arm::kAddressMask)) continue;
        const bool dual = twoViews(d, r);
        // Compares for equality, not by mask: only a register that is readable and nothing else
        // has the read bit in its primary view. Read-write and write-only registers have it clear.
        const bool primaryBit = r.access == arm::kReadable;
        result.reg = reg;
        if ((n & arm::kWholeBit) != 0) {
            // A register with two views accepts its whole id with or without the read bit. A
            // write-only one accepts it only without, a read-only one only with.
            result.valid = dual || readBit == primaryBit;
            result.whole = true;
            result.writeUse = (r.access & arm::kWritable) != 0;
            result.readUse = (r.access & arm::kReadable) != 0;
            return result;
        }
        for (uint16_t i = 0; i < r.fieldCount; ++i) {
            const arm::FieldInfo& f = d.fields[r.firstField + i];
            if (arm::fieldCode(f.position) != (n & 0x3F000000u)) continue;
            result.field = &f;
            // A field has its id in the primary view only.
            if (readBit == primaryBit) {
                result.valid = true;
                // Uses come from the field's own access here, not the register's, so a read-only
                // field in a read-write register cannot be written by its id.
                result.writeUse = (f.access & arm::kWritable) != 0;
                result.readUse = (f.access & arm::kReadable) != 0;
            }
            return result;
        }
        return result;
    }
    return result;
}

// What a step must leave unchanged when it is refused, copied from a record beforehand because the
// map changes its records in place.
struct Shadow {
    uint64_t value;
    bool dirty;
};

// Looks for shadow bits above the register's width, which could come from a caller's value or from
// an over-wide bus answer.
void checkShadowWidths(arm::RegisterMap& map) {
    const auto& d = map.descriptor();
    for (size_t reg = 0; reg < d.registerCount; ++reg) {
        CHECK((map.record(reg).value & ~arm::widthMask(d.registers[reg].shadowWidth)) == 0);
    }
}

// Each step draws its inputs, copies the shadows, predicts the outcome with resolve, makes one
// call and compares. All steps ask for the same 16 bytes (1 + 4 + 1 + 8 + 1 + 1) whether the
// operation uses them or not, so changing the operation byte does not shift the steps that follow.
void run(arm::RegisterMap& map, FuzzAccessor& bus, Input& in) {
    const arm::MapDescriptor& d = map.descriptor();
    std::vector<Shadow> before(d.registerCount);
    while (!in.empty()) {
        const uint8_t op = in.byte() % 13;
        uint32_t id = static_cast<uint32_t>(in.bytes(4));
        // Mostly ids near the map's own.
        const uint8_t pick = in.byte();
        // With four ids in the map, a pick of 0x05 takes ids[1] as it stands, and 0x45 (69 % 4 =
        // 1) takes ids[1] with random field bits added. A pick of 0x80 or more keeps the arbitrary
        // id.
        if ((pick & 0x80) == 0 && d.idCount > 0) {
            id = d.ids[pick % d.idCount].id | ((pick & 0x40) != 0 ? (id & 0x3F000000u) : 0);
        }
        const uint64_t value = in.bytes(8);
        const uint8_t flags = in.byte();
        const bool force = (flags & 1) != 0;
        bus.failNext = (flags & 2) != 0;
        bus.answer = value;
        const uint32_t capacity = in.byte() % 20;

        for (size_t reg = 0; reg < d.registerCount; ++reg) {
            before[reg] = Shadow{map.record(reg).value, map.record(reg).dirty};
        }
        const size_t operationsBefore = bus.operations;
        const Resolved r = resolve(d, id);
        tStatus status;
        // One flag bit starts the call with a failed status, to check that the map then does
        // nothing and keeps the caller's code.
        if ((flags & 4) != 0) status.setCode(-52008, "fuzz", "caller", 1);
        const bool entryError = status.isError();
        // A marker that tells an untouched output from one set to 0: a failed entry status must
        // leave it, a refusal must clear it.
        uint64_t out = 0xA5A5;
        bool refused = false;  // the reference says -52005
        switch (op) {
            case 0:
                map.get(id, out, status);
                // The register is looked up only once valid is known to be true; the order of the
                // terms matters.
                refused = !r.valid || d.registers[r.reg].passThrough;
                break;
            case 1:
                map.set(id, value, status);
                refused = !r.valid || !r.writeUse || d.registers[r.reg].passThrough;
                CHECK(bus.operations == operationsBefore);
                break;
            case 2:
                map.read(id, out, status);
                // Pass-through registers are not refused here, unlike in get: they cannot be used
                // through the shadow but can be read from the bus.
                refused = !r.valid || !r.readUse;
                break;
            case 3:
                map.setAndWrite(id, value, force, status);
                refused = !r.valid || !r.writeUse;
                break;
            case 4: {
                // write acts on whole registers, so the prediction resolves the whole-register id
                // made from the key and not the id as given. A field's id is thus judged by its
                // register's access.
                const Resolved key = resolve(d, (id & arm::kKeyMask) | arm::kWholeBit);
                map.write(id, force, status);
                refused = !key.valid || !key.writeUse;
                break;
            }
            case 5: {
                const Resolved key = resolve(d, (id & arm::kKeyMask) | arm::kWholeBit);
                map.refresh(id, status);
                refused = !key.valid || !key.readUse || d.registers[key.reg].passThrough;
                break;
            }
            case 6: {
                int32_t kinds[21];
                uint64_t masks[21];
                // -7 lies outside the valid kinds 0 to 4, so any entry written past the capacity
                // shows. The capacity is at most 19, which leaves at least two guard entries.
                for (auto& k : kinds) k = -7;
                uint32_t count = capacity;
                // count goes in as the capacity and comes back as the number of entries filled.
                map.describe(id, count, kinds, masks, status);
                for (uint32_t i = capacity; i < 21; ++i) CHECK(kinds[i] == -7);
                if (!entryError && status.code == 0) {
                    CHECK(count <= capacity);
                    for (uint32_t i = 0; i < count; ++i) CHECK(kinds[i] >= 0 && kinds[i] <= 4);
                }
                CHECK(bus.operations == operationsBefore);
                break;
            }
            case 7:
                map.writeAll(force, status);
                break;
            case 8:
                map.refreshAll(status);
                break;
            case 9:
                map.markAllDirty();
                break;
            case 10:
                map.reset();
                break;
            case 11:
                CHECK(map.getVersionKey() != nullptr);
                CHECK(map.getOldestCompatibleVersionKey() != nullptr);
                break;
            // The window stays set for later steps, until another step changes it. The last
            // argument is either all ones or at most 19 * 0x40 = 0x4C0.
            default:
                // A window from the input: registers outside it fail with
                // -52006 and are never transferred.
                map.setWindow(static_cast<uint32_t>(value >> 32), static_cast<uint32_t>(value),
                              (flags & 8) != 0 ? 0xFFFFFFFFu : capacity * 0x40u);
                break;
        }
        // Tested before refused, because a failed entry status takes precedence: a bad id must
        // then not replace the caller's -52008.
        if (entryError) {
            CHECK(status.code == -52008);
            CHECK(bus.operations == operationsBefore);
            // markAllDirty and reset take no status, so they change the records even when the step
            // began with an error.
            if (op != 9 && op != 10) {
                for (size_t reg = 0; reg < d.registerCount; ++reg) {
                    CHECK(map.record(reg).value == before[reg].value);
                    CHECK(map.record(reg).dirty == before[reg].dirty);
                }
            }
            if (op == 0 || op == 2) CHECK(out == 0xA5A5);
        } else if (refused) {
            CHECK(status.code == -52005);
            CHECK(bus.operations == operationsBefore);
            for (size_t reg = 0; reg < d.registerCount; ++reg) {
                CHECK(map.record(reg).value == before[reg].value);
                CHECK(map.record(reg).dirty == before[reg].dirty);
            }
            if (op == 0 || op == 2) CHECK(out == 0);
        } else if (op <= 5) {
            // Reached only by operations 0 to 5 with an accepted id, so -52005 here would mean
            // that the map and the reference disagree.
            CHECK(status.code == 0 || status.code == kInjected || status.code == -52006);
            if (status.code == kInjected) CHECK(bus.failNext);
        } else {
            CHECK(status.code == 0 || status.code == kInjected || status.code == -52019 ||
                  status.code == -52002 || status.code == -52006);
        }
        // A single-register operation must notice the window before its transfer. writeAll and
        // refreshAll may already have transferred other registers when one turns out to be out of
        // reach.
        if (status.code == -52006) CHECK(bus.operations == operationsBefore || op >= 7);
        // A register is clean only after a successful transfer or when
        // nothing was to be done.
        if (!entryError && (status.code == kInjected || status.code == -52006)) {
            // A failed write must not lose the pending state: a register dirty before the step has
            // to stay dirty so that a later write still sends it. refresh and refreshAll are
            // exempt.
            for (size_t reg = 0; reg < d.registerCount; ++reg) {
                if (!before[reg].dirty || op == 5 || op == 8) continue;
                // writeAll transfers every register it can reach: those stay
                // dirty only when they were out of reach.
                if (op != 7 || !map.record(reg).reachable) CHECK(map.record(reg).dirty);
            }
        }
        // Runs after every step, failed ones included, so a bad shadow is caught at the operation
        // that caused it.
        checkShadowWidths(map);
    }
}

// The map keeps working through the pointer to bus, so bus is declared first and outlives it. Only
// construction depends on the map's type; run works on the common base.
template <typename Map>
void fuzzMap(Input& in) {
    FuzzAccessor bus;
    Map map{&bus};
    run(map, bus, in);
}

}  // namespace

// The first byte picks the map and the rest drives its steps: 23 % 10 = 3 picks tLmk04828RegMap.
// The order of the cases decides what a saved input exercises, so reordering them changes its
// meaning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    switch (in.byte() % 10) {
        case 0: fuzzMap<umbraRegMaps::tRsPublicRegs>(in); break;
        case 1: fuzzMap<umbraRegMaps::tKestrelWSFpgaRegMap>(in); break;
        case 2: fuzzMap<umbraRegMaps::tAD5541RegMap>(in); break;
        case 3: fuzzMap<umbraRegMaps::tLmk04828RegMap>(in); break;
        case 4: fuzzMap<DatapathControlSubsystem_regmap::tDatapathControlSubsystem>(in); break;
        case 5: fuzzMap<DecimationSubsystem_regmap::tDecimationSubsystem>(in); break;
        case 6: fuzzMap<FetchChannelSelectSubsystem_regmap::tFetchChannelSelectSubsystem>(in); break;
        case 7: fuzzMap<FiltersSubsystem_regmap::tFiltersSubsystem>(in); break;
        case 8: fuzzMap<ProbeCompensationSubsystem_regmap::tProbeCompensationSubsystem>(in); break;
        default: fuzzMap<TriggerSubsystem_regmap::tTriggerSubsystem>(in); break;
    }
    return 0;
}
