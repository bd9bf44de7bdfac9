// The timebase adjustment over a recording high-level commit: any fine value
// (NaN, infinite, huge, subnormal), stored phase, step count, absolute flag,
// committed clock state and phase calibration from the input. Every call ends
// in the applied change or one of its codes; a refused call writes nothing
// and leaves the out-values alone; an applied fine change writes a 12-bit DAC
// code and stores base + change; the coarse count is twice the steps modulo
// 65536.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/vu3710api/ModelBusRig.h"
#include "support/status/Exception.h"
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

// Feeds one adjustment primitive a series of fine and coarse calls and checks each against the
// entries recorded for that call alone. The first bytes shape the calibration; after that each op
// byte sets the clock state, may replace the stored phase and picks the call. The rig is static,
// so the stored phase carries over between ops and between inputs, while the log is cleared before
// every op because the checks count its entries.
double doubleFrom(uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// Comparing bits lets a NaN phase equal itself, which == would deny, and tells -0.0 from 0.0.
uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void require(bool condition) {
    if (!condition) std::abort();
}

// The canonical calibration with a phase polynomial from the input, or none.
std::unique_ptr<vuUmbraCalData::UmbraCalData> calibrationFrom(vufuzz::Input& input) {
    // Built once per process; the self record is copied for each input, so changes to it do not
    // reach the next one.
    static const auto factory = vutest::cal::canonicalFactoryBlob();
    static const auto external = vutest::cal::canonicalExternalBlob();
    static const auto canonicalSelf = vutest::cal::canonicalSelfRecord();
    auto self = canonicalSelf;
    const uint8_t shape = input.byte();
    // A multiple of 4 keeps the canonical polynomial. Otherwise 0 to 3 coefficients are read:
    // shape 33 gives 33 % 16 = 1, so marked invalid, and 33 / 16 % 4 = 2 coefficients.
    if (shape % 4 != 0) {
        self.phaseCalibrationValid = shape % 16 != 1;
        self.phaseCalibration.clear();
        for (int i = 0; i < shape / 16 % 4; ++i) {
            self.phaseCalibration.push_back(doubleFrom(input.word()));
        }
    }
    return std::make_unique<vuUmbraCalData::UmbraCalData>(factory, external,
                                                          vutest::cal::selfBlob(self));
}

// Member order matters: commit is made from fakes, so fakes must be constructed first and
// destroyed last.
struct Rig : vufuzz::ModelBusRig {
    vutest::umbra::RecordingParts fakes;
    std::unique_ptr<vu3710API::HighLevelCommit> commit =
        fakes.installed().makeCommit(*bus, boardContext(), "", 0);
    vu3710API::DeviceCapabilities capabilities =
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
};

bool wrote(const vutest::umbra::RecordingParts& fakes) {
    return fakes.log.count("commit.write") + fakes.log.count("commit.issue") +
               fakes.log.count("commit.settle") + fakes.log.count("commit.checkJesd") >
           0;
}

void fine(Rig& rig, vuHsaiKestrelSync::KestrelAdjustmentPrimitive& primitive, bool absolute,
          double value) {
    // Taken before the call, because an applied change overwrites it.
    const double stored = rig.fakes.state.phaseValue;
    // Marker values: a refused call must leave all three as they are, and an applied one must turn
    // the flag to false.
    double a = 7.0, b = 7.0;
    bool flag = true;
    try {
        primitive.applyFineAdjustment(absolute, &a, &b, &flag, value);
    } catch (const vuerr::ExceptionBase& error) {
        const uint32_t code = static_cast<uint32_t>(error.code());
        require(code == 0xBFFA835B || code == 0xBFFA8310 || code == 0xBFFA9178);
        require(!wrote(rig.fakes));
        require(bitsOf(rig.fakes.state.phaseValue) == bitsOf(stored));
        require(a == 7.0 && b == 7.0 && flag);
        return;
    }
    require(bitsOf(a) == bitsOf(b) && !flag);
    const auto dac = rig.fakes.log.matching("commit.writePhaseDacA(");
    require(dac.size() == 1);
    // stoul stops at the first character after the digits; a negative code would wrap to a huge
    // value and fail the limit too.
    require(std::stoul(dac[0].substr(std::strlen("commit.writePhaseDacA("))) <= 4095);
    // With 2.0 stored and a reported change of 3.0, a relative call must store 5.0 and an absolute
    // one 3.0.
    const double base = absolute ? 0.0 : stored;
    require(bitsOf(rig.fakes.state.phaseValue) == bitsOf(base + a));
    // Compared by value, not bits: 0.0 against -0.0 is no change, while a NaN always counts as one
    // and calls for the sync check.
    const bool changed = !(base + a == stored);
    require(rig.fakes.log.count("commit.checkJesdSync") == (changed ? 1u : 0u));
}

void coarse(Rig& rig, vuHsaiKestrelSync::KestrelAdjustmentPrimitive& primitive, int32_t steps,
            bool absolute) {
    int32_t a = 7, b = 7;
    bool flag = true;
    try {
        primitive.applyCoarseAdjustment(steps, absolute, &a, &b, &flag);
    } catch (const vuerr::ExceptionBase& error) {
        // The only accepted refusal is an absolute request with a nonzero step count; absolute
        // with 0 steps must succeed.
        require(error.code() == -52002 && absolute && steps != 0);
        require(!wrote(rig.fakes) && a == 7 && b == 7 && flag);
        return;
    }
    require(!(absolute && steps != 0));
    require(a == steps && b == steps && !flag);
    if (steps == 0) {
        require(!wrote(rig.fakes));
        return;
    }
    // Unsigned arithmetic avoids signed overflow: -1 step gives 0xFFFFFFFE, masked to 65534, and
    // 32768 steps give 0 pulses.
    const uint32_t pulses = (static_cast<uint32_t>(steps) * 2u) & 0xFFFFu;
    // The whole log is compared, so the pulses must come before the sync check and nothing else
    // may be recorded.
    require(rig.fakes.log.entries ==
            (std::vector<std::string>{"commit.issueClockPulses(" + std::to_string(pulses) + ")",
                                      "commit.checkJesdSync()"}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    vufuzz::Input input(data, size);
    const auto calibration = calibrationFrom(input);
    vuHsaiKestrelSync::KestrelAdjustmentPrimitive primitive(*rig.commit, *calibration,
                                                            *rig.capabilities);
    while (!input.empty()) {
        const uint8_t op = input.byte();
        rig.fakes.log.clear();
        // For op 0x3D the clock code is 1, the clock is committed, a new stored phase is read, and
        // then the value of an absolute fine call.
        rig.fakes.state.clockCode = op % 4;
        rig.fakes.state.clockCommitted = (op & 4) != 0;
        if (op & 8) rig.fakes.state.phaseValue = doubleFrom(input.word());
        if (op & 16) {
            fine(rig, primitive, (op & 32) != 0, doubleFrom(input.word()));
        } else {
            coarse(rig, primitive, static_cast<int32_t>(input.bytes(4)), (op & 32) != 0);
        }
    }
    return 0;
}
