// The high-level commit on the board model with the board's read-backs taken
// from the input: the power bits a construction finds (board register 6,
// 0xA004) and whether power good rises, the committed clock configuration
// (board register 7 bytes, the committed bits) that readClockCommitState
// reads, and equalization loads of 0 to 300 coefficients (NaN, infinities,
// huge values, any bits) on any int32 channel. Only the listed codes may come
// out; the sanitizers catch an over-read or an undefined shift.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/ModelBusRig.h"
#include "support/status/Exception.h"
#include "vuUmbraHLConfig/UmbraHLCommitHardware.h"

namespace {

using vufuzz::kBoardTarget;

constexpr int32_t kAllowed[] = {static_cast<int32_t>(0xBFFA830Cu),   // no DC power
                                static_cast<int32_t>(0xBFFA8306u)};  // unknown mirror code

double coefficient(vufuzz::Input& input) {
    switch (input.byte() % 6) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return std::numeric_limits<double>::infinity();
        case 2: return -std::numeric_limits<double>::infinity();
        case 3: return std::numeric_limits<double>::max();
        case 4: return static_cast<int8_t>(input.byte()) / 64.0;
        default: return std::bit_cast<double>(input.word());
    }
}

void step(vuUmbraHLConfig::UmbraHLCommitHardware& commit, vufuzz::ModelBusRig& rig,
          vufuzz::Input& input) {
    if (input.byte() % 2 == 0) {
        const auto channel = static_cast<int32_t>(input.bytes(4));
        std::vector<double> coefficients(input.bytes(2) % 301);
        for (double& c : coefficients) c = coefficient(input);
        commit.writeEqualizationFilter(channel, coefficients);
        return;
    }
    const uint64_t boardBase = rig.baseOf(511);
    auto& window = rig.model->bus().window(kBoardTarget);
    window.write(boardBase + 7, input.word());
    window.write(boardBase + 1, input.byte());
    rig.model->publicStatus().write(0xA004 - vufpgamodel::PublicStatusModel::kFirst, input.bytes(2));
    int32_t source = -1, type = -1;
    bool committed = false;
    const bool result = commit.readClockCommitState(source, type, committed);
    if (result != committed || source < 0 || source > 3 || type < 0 || type > 1) std::abort();
}

bool allowed(const vuerr::ExceptionBase& error) {
    for (int32_t code : kAllowed) {
        if (error.code() == code) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::ModelBusRig rig;
    vufuzz::Input input(data, size);
    rig.model->bus().setRecording(false);
    // What the construction finds of an earlier power-up.
    rig.model->bus().window(kBoardTarget).write(rig.baseOf(511) + 6, input.byte());
    rig.model->publicStatus().write(0xA004 - vufpgamodel::PublicStatusModel::kFirst, input.bytes(2));
    if (input.byte() % 4 == 0) rig.model->publicStatus().hold(0x8404, 1u << 9, 0);
    std::unique_ptr<vuUmbraHLConfig::UmbraHLCommitHardware> commit;
    try {
        commit = std::make_unique<vuUmbraHLConfig::UmbraHLCommitHardware>(
            *rig.bus, rig.boardContext(), "vu3710:1/17/0/0", 100);
    } catch (const vuerr::ExceptionBase& error) {
        if (!allowed(error)) std::abort();
        return 0;
    }
    while (!input.empty()) {
        try {
            step(*commit, rig, input);
        } catch (const vuerr::ExceptionBase& error) {
            if (!allowed(error)) std::abort();
        }
    }
    return 0;
}
