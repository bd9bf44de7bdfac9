// The clocking primitive on the default board, whose public registers react
// to the clock commit, with clock and link status bits held, clock sources
// removed, the CPLD's clock-select read-back and bus failures taken from the
// input: a clock commit, the JESD sync and the single JESD check end in
// success, a configuration or source error, 0xBFFA8303, 0xBFFA8305 or the
// injected bus code, within the time of 20 sync tries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "VuFpga.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/ModelBusRig.h"
#include "hsaiKestrel/ClockSettings.h"
#include "support/status/Exception.h"
#include "vu3710API/hardware/RegisterBusFpgaResources.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vufpgamodel/Board.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/SubsystemMap.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"
#include "vuisl/BitfileTarnShared.h"
#include "vuumbraconfig/ADCPrimitive.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/ClockingPrimitive.h"

namespace {

constexpr int64_t kInjected = -52007;
using vufuzz::kBoardTarget;
constexpr int64_t kYieldStep = 25000000;  // 25 ms a yield keeps the 20 tries short
// 20 tries of every wait at its limit, with a yield past each limit.
constexpr int64_t kLongestSync = 20LL * (500 + 500 + 10 + 250 + 2500 + 450 + 20 + 150) * 1000000;

constexpr int32_t kAllowed[] = {
    static_cast<int32_t>(0xBFFA8300u), static_cast<int32_t>(0xBFFA8303u),
    static_cast<int32_t>(0xBFFA8305u), static_cast<int32_t>(0xBFFA831Cu),
    static_cast<int32_t>(0xBFFA831Eu), static_cast<int32_t>(kInjected)};

// Public registers the checks read, and the addresses a failure may hit.
constexpr uint64_t kStatusRegisters[] = {0x8000, 0x8008, 0x8204, 0x8404};
constexpr uint64_t kFaultRegisters[] = {0x8000, 0x8004, 0x8008, 0x8200, 0x8204,
                                        0x8208, 0x8400, 0x8408, 6,      7,      11};

struct Rig : vufuzz::ModelBusRig {
    Rig() {
        clock.yieldStep = kYieldStep;
        group = &boardContext(500);
        vuifw::Context* cpldSpace = group->findSubsystem(502, 0, status);
        if (cpldSpace == nullptr) std::abort();
        uint8_t target = 0;
        cpldSpace->getTargetAndBase(&target, &publicBase, status);
        access = std::make_unique<vuifw::RegisterAccess>(bus.get(), cpldSpace, true);
        publicRegs = std::make_unique<umbraRegMaps::tRsPublicRegs>(access.get());
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(*bus, *group);
        primitive = std::make_unique<vuumbraconfig::ClockingPrimitive>(*bus, *group, cpld.get(),
                                                                       publicRegs.get());
        adc = std::make_unique<vuumbraconfig::ADCPrimitive>(bus.get(), group, cpld.get());
        model->bus().setRecording(false);
    }

    uint64_t publicBase = 0;
    vuifw::Context* group = nullptr;
    std::unique_ptr<vuifw::RegisterAccess> access;
    std::unique_ptr<umbraRegMaps::tRsPublicRegs> publicRegs;
    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
    std::unique_ptr<vuumbraconfig::ClockingPrimitive> primitive;
    std::unique_ptr<vuumbraconfig::ADCPrimitive> adc;
};

void step(Rig& rig, vufuzz::Input& input) {
    switch (input.byte() % 4) {
        case 0: {
            hsaiKestrel::ClockSettings settings;
            settings.clockType = input.byte() % 3;
            settings.referenceClockSource = input.byte() % 5;
            settings.externalSampleClockSource = input.byte() % 3;
            settings.clockDividerSelect = input.byte() % 8;
            settings.dataClockDivider = static_cast<uint16_t>(input.bytes(2));
            rig.primitive->applyClockSettings(settings);
            break;
        }
        case 1: rig.primitive->waitForJesdSync(); break;
        case 2: rig.adc->initialize(); break;
        default: rig.primitive->checkJesdSync(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rig rig;
    vufuzz::Input input(data, size);
    auto& status = rig.model->publicStatus();
    // The lock times run on the rig's clock, as the reads do.
    status.setTimeSource([&rig] { return rig.clock.now.load(); });
    while (!input.empty()) {
        for (uint64_t reg : kStatusRegisters) {
            const auto mask = static_cast<uint32_t>(input.bytes(4));
            status.hold(reg, mask, static_cast<uint32_t>(input.bytes(4)));
        }
        const uint8_t sources = input.byte();
        for (unsigned source = 0; source < 5; ++source) {
            status.setSourcePresent(static_cast<vufpgamodel::PublicStatusModel::ClockSource>(source),
                                    (sources & (1u << source)) == 0);
        }
        status.setLockReads(input.byte() % 8);
        rig.model->cpld().write(6, input.byte());  // clock select read back
        const uint8_t fault = input.byte();
        if (fault % 8 == 0) {
            const uint64_t reg = kFaultRegisters[input.byte() % std::size(kFaultRegisters)];
            rig.model->bus().failAddress(kBoardTarget, rig.publicBase + reg,
                                         static_cast<uint64_t>(kInjected), fault % 16 == 0);
        }
        const int64_t start = rig.clock.now.load();
        try {
            step(rig, input);
        } catch (const vuerr::ExceptionBase& error) {
            bool allowed = false;
            for (int32_t code : kAllowed) allowed = allowed || error.code() == code;
            if (!allowed) std::abort();
        }
        if (rig.clock.now.load() - start > kLongestSync) std::abort();
        rig.model->bus().clearAddressFaults();
    }
    return 0;
}
