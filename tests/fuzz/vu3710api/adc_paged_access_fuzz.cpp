// Arbitrary ADC addresses (regions 13-15 included), values, map ids and page
// invalidations through the ADC's paged accessor and its register map on the
// board model, with bus failures injected at the select register and at
// window registers: the accessor's caches must equal a reference rebuilt
// from the writes the bus carried (a page is cached once all of it is
// written, and forgotten from its first byte or a failed page write; the
// select code is forgotten by a failed select write), an
// address of region 13-15 never reaches the bus, and nothing
// reaches the bus after a failure within an operation on one register.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "codegen/armgen/umbraRegMaps/ADS54J40.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/ModelBusRig.h"
#include "vufpgamodel/Board.h"
#include "vuumbraconfig/ADS54J40/ADS54J40MemoryAccessor.h"

namespace {

using Caches = vuumbraconfig::ADS54J40MemoryAccessor::Caches;

constexpr uint8_t kBoardTarget = static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget);
constexpr int64_t kOutOfRange = static_cast<int32_t>(0xBFFA9178u);
// Window registers worth failing: the four page bytes, register 5, the
// analog page and a few data registers.
constexpr uint16_t kFaultRegisters[] = {0, 1, 2, 3, 4, 5, 17, 0x052, 0x0F7};

struct Rig : vufuzz::ModelBusRig {
    Rig() {
        vuifw::Context* configuration = boardContext().findSubsystem(500, 0, status);
        if (configuration == nullptr) std::abort();
        accessor = std::make_unique<vuumbraconfig::ADS54J40MemoryAccessor>(*bus, *configuration);
        map = std::make_unique<umbraRegMaps::tADS54J40>(accessor.get(), 0, 0, 0xFFFFFFFFu);
        windowBase = model->bus().discovery().table().find(504, 0)->base;
        selectBase = model->bus().discovery().table().find(510, 0)->base;
        model->samplePath().adc->setLogging(false);
        model->bus().setRecording(true);  // the replay reads the accesses
        model->bus().clearRecords();      // the discovery's reads
    }

    // Replays the writes of the last operation into the reference caches and,
    // for an operation on one register (singleRegister), checks that no access
    // followed a failed one.
    void replay(bool singleRegister) {
        bool failed = false;
        for (const auto& access : model->bus().accesses()) {
            if (failed && singleRegister) std::abort();  // an access after a failure
            if (access.failed) {
                failed = true;
                pageBytes = 0;
                // A failed select write may have reached the chip: the code
                // it holds is unknown.
                if (access.isWrite && access.target == kBoardTarget &&
                    access.address == selectBase) {
                    reference.selectCodeValid = false;
                }
                // What a failed page write left in the chip is unknown.
                if (access.isWrite && access.target == kBoardTarget && reference.selectCodeValid &&
                    access.address >= windowBase && access.address < windowBase + 0x1000) {
                    const uint64_t reg = access.address - windowBase;
                    if (reference.selectCode == 0 && reg == 17) reference.analogPageValid = false;
                    if (reference.selectCode == 4 && reg >= 1 && reg <= 4) {
                        reference.digitalPageValid = false;
                    }
                }
                continue;
            }
            if (!access.isWrite || access.target != kBoardTarget) continue;
            if (access.address == selectBase) {
                reference.selectCodeValid = true;
                reference.selectCode = static_cast<uint8_t>(access.value);
                continue;
            }
            if (access.address < windowBase || access.address >= windowBase + 0x1000) continue;
            const uint64_t reg = access.address - windowBase;
            if (reference.selectCodeValid && reference.selectCode == 0 && reg == 17) {
                reference.analogPageValid = true;
                reference.analogPage = static_cast<uint8_t>(access.value);
            } else if (reference.selectCodeValid && reference.selectCode == 4 && reg >= 1 &&
                       reg <= 4) {
                // The page bytes go 4, 3, 2, 1; the chip's page is unknown
                // from the first until byte 1 is in.
                if (reg == 4) pageBytes = 0;
                reference.digitalPageValid = false;
                page = (page & ~(0xFFu << (8 * (reg - 1)))) |
                       (static_cast<uint32_t>(access.value & 0xFF) << (8 * (reg - 1)));
                ++pageBytes;
                if (reg == 1) {
                    if (pageBytes != 4) std::abort();
                    reference.digitalPageValid = true;
                    reference.digitalPage = page;
                }
            }
        }
        model->bus().clearRecords();
        model->bus().clearAddressFaults();
    }

    void check() const {
        const Caches c = accessor->caches();
        if (c.selectCodeValid != reference.selectCodeValid ||
            (c.selectCodeValid && c.selectCode != reference.selectCode) ||
            c.analogPageValid != reference.analogPageValid ||
            (c.analogPageValid && c.analogPage != reference.analogPage) ||
            c.digitalPageValid != reference.digitalPageValid ||
            (c.digitalPageValid && c.digitalPage != reference.digitalPage)) {
            std::abort();
        }
    }

    std::unique_ptr<vuumbraconfig::ADS54J40MemoryAccessor> accessor;
    std::unique_ptr<umbraRegMaps::tADS54J40> map;
    uint64_t windowBase = 0;
    uint64_t selectBase = 0;
    Caches reference{};
    uint32_t page = 0;
    int pageBytes = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rig rig;
    vufuzz::Input in(data, size);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        const uint8_t fault = in.byte();
        if ((fault & 0x80) != 0) {
            const uint64_t address =
                (fault & 0x40) != 0
                    ? rig.selectBase
                    : rig.windowBase + kFaultRegisters[fault % std::size(kFaultRegisters)];
            rig.model->bus().failAddress(kBoardTarget, address, 1, false, (fault >> 3) & 0x3);
        }
        nVUAPALS100::tStatus status;
        if ((op & 0x80) != 0) status.code = -1;  // an operation on a failed status
        const auto address = static_cast<uint32_t>(in.bytes(4));
        const auto value = static_cast<uint8_t>(in.byte());
        const bool outOfRange = ((address >> 12) & 0xF) >= 13;
        switch (op % 8) {
            case 0: rig.accessor->write(address, value, status); break;
            case 1:
                if (rig.accessor->read(address, status) > 0xFF) std::abort();
                break;
            case 2: rig.accessor->invalidatePageCache(status); break;
            case 3: rig.accessor->writeRegister5WithSelect4(status); break;
            case 4: rig.map->setAndWrite(address, value, (op & 0x40) != 0, status); break;
            case 5: {
                uint64_t read = 0;
                rig.map->read(address, read, status);
                if (read > 0xFF) std::abort();
                break;
            }
            case 6: rig.map->set(address, value, status); rig.map->write(address, false, status); break;
            default:
                if ((op & 0x40) != 0) {
                    rig.map->writeAll((op & 0x20) != 0, status);
                } else {
                    rig.map->refreshAll(status);
                }
                break;
        }
        if (op % 8 == 2 && (op & 0x80) == 0) {
            rig.reference.analogPageValid = rig.reference.digitalPageValid = false;
        }
        if ((op % 8 == 0 || op % 8 == 1) && outOfRange) {
            // Nothing reaches the bus; a good status takes the range error.
            if (!rig.model->bus().accesses().empty()) std::abort();
            if ((op & 0x80) == 0 && status.code != kOutOfRange) std::abort();
        }
        if ((op & 0x80) != 0 && !rig.model->bus().accesses().empty()) std::abort();
        rig.replay(op % 8 != 7);
        rig.check();
    }
    return 0;
}
