// Arbitrary channel settings (range, impedance, coupling, forced flag, control
// setting, bandwidth and AC DAC codes) applied through the level translators,
// the front-end chips and the settling block on the board model, and
// arbitrary board-register patterns (NaN and infinite doubles among them)
// read through the phase DAC: only the range, impedance and value codes come
// out, nothing is written before a value error, no word reaches a chip under
// another chip's select, and what is read back is the register's bits.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "codegen/armgen/umbraRegMaps/KestrelWSFpgaRegMap.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/ModelBusRig.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "support/status/Exception.h"
#include "vufpgamodel/Board.h"
#include "vuifw/RegisterAccess.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/LevelTranslatorPrimitive.h"
#include "vuumbraconfig/PhaseDACPrimitive.h"
#include "vuumbraconfig/SettlingTimersPrimitive.h"
#include "vuumbraconfig/VarnPrimitive.h"

namespace {

// The codes are cast to int32_t because they are compared with a signed 32-bit code: 0xBFFA8320
// becomes -1074101472.
constexpr int32_t kInvalidVerticalRange = static_cast<int32_t>(0xBFFA8320u);
constexpr int32_t kInvalidImpedance = static_cast<int32_t>(0xBFFA8321u);
constexpr int32_t kConfigInvalidValue = static_cast<int32_t>(0xBFFA8306u);
constexpr uint8_t kBoardTarget = static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget);

// The primitives as they work together on one bus: both translators and both chips share a single
// CPLD primitive, and the chips, the phase DAC and the direct settling case share one settling
// block. Members are destroyed in reverse order of declaration, so those that were handed another
// member go before it; keep that order when adding one.
struct Rig : vufuzz::ModelBusRig {
    Rig() {
        // The checks read the bus accesses.
        model->bus().setRecording(true);
        vuifw::Context* configuration = boardContext().findSubsystem(500, 0, status);
        boardFpga = boardContext().findSubsystem(511, 0, status);
        if (configuration == nullptr || boardFpga == nullptr) std::abort();
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(*bus, *configuration);
        settling = std::make_unique<vuumbraconfig::SettlingTimersPrimitive>(*bus, *boardFpga);
        fpgaAccess = std::make_unique<vuifw::RegisterAccess>(bus.get(), boardFpga, true);
        fpgaMap = std::make_unique<umbraRegMaps::tKestrelWSFpgaRegMap>(fpgaAccess.get(), 0, 0,
                                                                       0xFFFFFFFFu);
        // Dereferences the CPLD, settling and register map pointers, so all three must have been
        // created by now.
        phaseDac = std::make_unique<vuumbraconfig::PhaseDACPrimitive>(
            *bus, *configuration, *cpld, *settling, *fpgaMap);
        for (uint8_t channel = 0; channel < 2; ++channel) {
            translators[channel] = std::make_unique<vuumbraconfig::LevelTranslatorPrimitive>(
                *bus, *configuration, channel, *cpld);
            chips[channel] = std::make_unique<vuumbraconfig::VarnPrimitive>(
                *bus, *configuration, channel, cpld.get(), settling.get());
        }
        // Kept so that readBoardRegisters can reach the board registers in the model directly,
        // without going through the primitives.
        boardFpgaBase = model->bus().discovery().table().find(511, 0)->base;
    }

    vuifw::Context* boardFpga = nullptr;
    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
    std::unique_ptr<vuumbraconfig::SettlingTimersPrimitive> settling;
    std::unique_ptr<vuifw::RegisterAccess> fpgaAccess;
    std::unique_ptr<umbraRegMaps::tKestrelWSFpgaRegMap> fpgaMap;
    std::unique_ptr<vuumbraconfig::PhaseDACPrimitive> phaseDac;
    std::unique_ptr<vuumbraconfig::LevelTranslatorPrimitive> translators[2];
    std::unique_ptr<vuumbraconfig::VarnPrimitive> chips[2];
    uint64_t boardFpgaBase = 0;
};

hsaiKestrel::ChannelSettings settingsFrom(vufuzz::Input& input) {
    hsaiKestrel::ChannelSettings settings;
    // Gives 0, 1 or 2, while the rig has primitives for channels 0 and 1 only; 2 is there to try a
    // channel number beyond them.
    settings.channel = input.byte() % 3;
    settings.verticalRangeSetting = static_cast<int32_t>(input.bytes(4));
    settings.impedance = static_cast<uint32_t>(input.bytes(4));
    settings.coupling = static_cast<uint32_t>(input.bytes(4));
    settings.varnControlSetting = input.byte();
    settings.varnBandwidthCode = input.byte();
    settings.varnAcDacCode = static_cast<uint16_t>(input.bytes(2));
    return settings;
}

void applySettings(Rig& rig, vufuzz::Input& input) {
    const hsaiKestrel::ChannelSettings settings = settingsFrom(input);
    const uint8_t which = input.byte();
    const uint8_t forced = input.byte();
    // Picks the object only. Channel 2 goes to the primitives of channel 0, with settings.channel
    // still 2, so object and settings can disagree.
    const unsigned channel = settings.channel % 2;
    // Drops the accesses of earlier steps; otherwise the empty check in the handler would abort on
    // them.
    rig.model->bus().clearRecords();
    try {
        switch (which % 3) {
            case 0:
                rig.translators[channel]->applyChannelSettings(settings);
                break;
            case 1:
                rig.chips[channel]->applyChannelSettings(settings, forced);
                break;
            default:
                rig.settling->applyChannelSettings(settings);
                break;
        }
    } catch (const vuerr::ExceptionBase& error) {
        const int32_t code = error.code();
        if (code != kInvalidVerticalRange && code != kInvalidImpedance &&
            code != kConfigInvalidValue) {
            std::abort();
        }
        // Value errors come before any bus access.
        if (!rig.model->bus().accesses().empty()) std::abort();
    }
}

// Plants raw words in the model's registers and compares what the phase DAC primitive makes of
// them, then checks the opposite direction with a write.
void readBoardRegisters(Rig& rig, vufuzz::Input& input) {
    const uint64_t dacWord = input.word();
    const uint64_t phaseBits = input.word();
    auto& window = rig.model->bus().window(kBoardTarget);
    window.write(rig.boardFpgaBase + 3, dacWord);
    window.write(rig.boardFpgaBase + 4, phaseBits);
    int16_t code = 0;
    bool enabled = false;
    rig.phaseDac->readFpgaPhaseDacState(code, enabled);
    // Bits 0 to 15 are the signed code and bit 16 is the enable. The word 0x1FFFF must read as
    // code -1, enabled; the cast turns -1 back into 0xFFFF for the comparison.
    if (static_cast<uint16_t>(code) != (dacWord & 0xFFFF) ||
        enabled != (((dacWord >> 16) & 1) != 0)) {
        std::abort();
    }
    // Compares bits, not doubles: a NaN never equals itself, and 0.0 equals -0.0 although their
    // bits differ.
    if (std::bit_cast<uint64_t>(rig.phaseDac->readFpgaPhaseValue()) != phaseBits) std::abort();
    // Written back as a double, the same bits arrive.
    const uint64_t written = input.word();
    rig.phaseDac->writeFpgaPhaseValue(std::bit_cast<double>(written));
    if (window.written(rig.boardFpgaBase + 4) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rig rig;
    vufuzz::Input input(data, size);
    while (!input.empty()) {
        // A quarter of the selector values read registers, the rest apply settings. Both work on
        // the same rig, so each step starts from the state the earlier ones left.
        if (input.byte() % 4 == 0) {
            readBoardRegisters(rig, input);
        } else {
            applySettings(rig, input);
        }
    }
    // Checked after the whole sequence, so a select left wrong by one step and used by a later one
    // is caught too.
    if (rig.model->frontEndChips().misroutedCount() != 0) std::abort();
    return 0;
}
