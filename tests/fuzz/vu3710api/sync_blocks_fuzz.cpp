// The Lockstep generator and the time-to-digital converter driven on the
// board model while their blocks answer every read from the input (any bits,
// occasional bus failures) and the fake clock moves by an input-chosen time
// per read, with limits >= 0 and TDC calibration coefficients from the input
// (NaN, infinite, huge): adjustCoarse, reset, fetch and fetchSeconds end in a
// finite value or one of their codes, the coarse count never wraps, and every
// wait ends.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "clatterTDC/ClatterTDC.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/ModelBusRig.h"
#include "support/status/Exception.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vusyncidl/BasicLockstepGenerator.h"

namespace {

constexpr int64_t kInjected = -52007;
using vufuzz::kBoardTarget;
constexpr int64_t kMillisecond = vufuzz::ModelBusRig::kMillisecond;

// A block whose every read is the next input word and which moves the clock
// by up to 3 ms per read (100 ms once the input is spent); writes are taken
// and forgotten.
class InputBlock : public vufpgamodel::iBlock {
  public:
    InputBlock(vufuzz::Input& input, vutest::FakeClock& clock) : input_(input), clock_(clock) {}
    uint64_t read(uint64_t) override {
        // Once the input is spent, waits end after a few polls.
        const int64_t step = input_.empty() ? 100 : input_.byte() % 4;
        clock_.advance(static_cast<int64_t>(step * kMillisecond));
        return input_.word();
    }
    void write(uint64_t, uint64_t) override {}

  private:
    vufuzz::Input& input_;
    vutest::FakeClock& clock_;
};

double doubleFrom(uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The device's calibration with TDC coefficients from the input, or without a
// TDC calibration.
std::unique_ptr<vuUmbraCalData::UmbraCalData> calibrationFrom(vufuzz::Input& input) {
    static const auto factory = vutest::cal::canonicalFactoryBlob();
    static const auto external = vutest::cal::canonicalExternalBlob();
    static const auto canonicalSelf = vutest::cal::canonicalSelfRecord();
    auto self = canonicalSelf;
    const uint8_t shape = input.byte();
    self.tdcCalibrationValid = shape % 8 != 0;
    self.tdcCalibration.clear();
    for (int i = 0; i < shape / 8 % 5; ++i) self.tdcCalibration.push_back(doubleFrom(input.word()));
    const auto selfBytes = vutest::cal::selfBlob(self);
    return std::make_unique<vuUmbraCalData::UmbraCalData>(factory, external, selfBytes);
}

// The board with its Lockstep generator and TDC answering from the input.
struct Rig : vufuzz::ModelBusRig {
    explicit Rig(vufuzz::Input& input) {
        vuifw::Context& group = boardContext(700);
        auto answering = std::make_shared<InputBlock>(input, clock);
        for (uint64_t type : {701, 703}) {
            model->bus().attach(kBoardTarget, baseOf(type), vufpgamodel::SyncBlocks::kWindow,
                                answering);
        }
        model->bus().setRecording(false);
        lockstep = std::make_unique<vusyncidl::BasicLockstepGenerator>(
            *group.findSubsystem(701, 0, status), *bus);
        calibration = calibrationFrom(input);
        tdc = std::make_unique<vuclattertdc::ClatterTDC>(
            *calibration, *group.findSubsystem(703, 0, status), *bus, 250e6);
    }

    std::unique_ptr<vusyncidl::BasicLockstepGenerator> lockstep;
    std::unique_ptr<vuUmbraCalData::UmbraCalData> calibration;
    std::unique_ptr<vuclattertdc::ClatterTDC> tdc;
};

// One operation; allowed: the codes it may end with besides a bus failure.
void step(Rig& rig, vufuzz::Input& input, std::vector<uint32_t>& allowed) {
    const uint8_t operation = input.byte();
    const auto limit = static_cast<int32_t>(input.byte());  // 0 to 255 ms
    switch (operation % 4) {
        case 0:
            allowed = {0xBFFA81C2};
            rig.lockstep->adjustCoarse(static_cast<int32_t>(input.bytes(4)), limit);
            break;
        case 1:
            allowed = {0xBFFA81C3};
            rig.tdc->reset();
            break;
        case 2: {
            allowed = {0xBFFA81C0, 0xBFFA81C1};
            uint32_t coarse = 0;
            uint16_t fine = 0;
            rig.tdc->fetch(limit, &coarse, &fine);
            if (coarse < vuclattertdc::ClatterTDC::kCoarseOffset) std::abort();  // wrapped
            break;
        }
        default: {
            allowed = {0xBFFA81C0, 0xBFFA81C1, 0xBFFA830F};
            const double seconds = rig.tdc->fetchSeconds(limit);
            if (!std::isfinite(seconds)) std::abort();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::Input input(data, size);
    Rig rig(input);
    std::vector<uint32_t> allowed;
    while (!input.empty()) {
        const uint8_t fault = input.byte();
        if (fault % 16 == 0) {
            const uint64_t type = fault & 0x10 ? 701 : 703;
            rig.model->bus().failAddress(kBoardTarget, rig.baseOf(type) + input.byte() % 10,
                                         static_cast<uint64_t>(kInjected));
        }
        try {
            step(rig, input, allowed);
        } catch (const vuerr::ExceptionBase& error) {
            bool known = error.code() == kInjected;
            for (uint32_t code : allowed)
                known = known || error.code() == static_cast<int32_t>(code);
            if (!known) std::abort();
        }
    }
    return 0;
}
