// The high-level verify over hostile calibration values (NaN, infinities, 0,
// huge and tiny numbers or any bit pattern) and hostile requests, and the
// status check and clocking conversions over arbitrary read-back words. Only
// the verify's listed status codes may come out, every coefficient that does
// come out is a number, and no conversion is undefined (the sanitizers watch).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "fuzz/FuzzInput.h"
#include "support/status/Exception.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vuHsaiUtilities/BasicType2EnumConversion.h"
#include "vuHsaiUtilities/Enum2BasicTypeConversion.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuUmbraHLConfig/UmbraHLVerifyBase.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

constexpr double kHostile[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               0.0,
                               -0.0,
                               1e308,
                               -1e308,
                               1e-320,
                               -1e-320,
                               65535.5,
                               65536.0,
                               -0.5,
                               1.0,
                               0.5,
                               1e7,
                               1e9};
constexpr size_t kHostileCount = sizeof(kHostile) / sizeof(kHostile[0]);

// A table value, or any bit pattern.
double number(vufuzz::Input& in) {
    const uint8_t selector = in.byte();
    if (selector < kHostileCount) return kHostile[selector];
    if (selector < 128) return static_cast<double>(static_cast<int8_t>(in.byte()));
    const uint64_t bits = in.word();
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool listed(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0xBFFA830Eu:  // warm-up not done
        case 0xBFFA830Cu:  // DC power not good
        case 0xBFFA9178u:  // unusable calibration value
        case 0xBFFA831Cu:  // reference clock source
        case 0xBFFA831Bu:  // reference clock rate
        case 0xBFFA831Eu:  // external sample clock source
        case 0xBFFA831Du:  // external sample clock rate
        case 0xBFFA8306u:  // conversions, range setting
        case 0xBFFA8319u:  // coupling
        case 0xBFFA8321u:  // impedance
        case 0xBFFA8322u:  // channel
        case 0xBFFA831Fu:  // bandwidth
        case 0xBFFA8320u:  // vertical range
        case 0xBFFA8323u:  // vertical offset
        case 0xBFFA8325u:  // range adjust
        case 0xBFFA8313u:  // configuration not in the calibration
        case 0xBFFA8314u:  // interleaving offset correction invalid
        case 0xBFFA8311u:  // timebase calibration invalid
            return true;
        default:
            return false;
    }
}

template <typename Call>
void expectListed(Call&& call) {
    try {
        call();
    } catch (const vuerr::ExceptionBase& error) {
        if (!listed(error.code())) std::abort();
    }
}

void requireFinite(const hsaiCommon::GainOffset& coefficients) {
    if (!std::isfinite(coefficients.gain) || !std::isfinite(coefficients.offset)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::Input in(data, size);
    // Hostile values in the entries a request at range setting 3 or 6 of
    // channel 0 reaches, at either impedance and offset path.
    auto self = vutest::cal::canonicalSelfRecord();
    auto external = vutest::cal::canonicalExternalRecord();
    for (uint32_t impedance = 1; impedance <= 2; ++impedance) {
        for (uint32_t range : {3u, 6u}) {
            auto& entry = self.gainAndOffset.entries[{0, impedance, 1, range, 0, 2}];
            entry.gain = number(in);
            entry.offsetDc = number(in);
            entry.offsetAc = number(in);
        }
    }
    for (uint32_t range : {3u, 6u}) {
        for (uint32_t path : {0u, 1u}) {
            auto& entry = external.dcCompAttn.offsetDac.entries[{0, 0, 1, range, path, 2}];
            entry.gain = number(in);
            entry.offset = number(in);
        }
    }
    external.timebase.timebaseCalValid = (in.byte() & 1) != 0;
    static const vutest::cal::Bytes factory = vutest::cal::canonicalFactoryBlob();
    auto cal = std::make_shared<vuUmbraCalData::UmbraCalData>(
        factory, vutest::cal::externalBlob(external),
        vutest::cal::selfBlob(self));
    vuUmbraHLConfig::UmbraHLVerifyBase verify(
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps), cal);

    const auto channel = static_cast<uint32_t>(in.byte() % 3);
    const auto coupling = static_cast<int32_t>(static_cast<int8_t>(in.byte()));
    const auto impedance = static_cast<int32_t>(static_cast<int8_t>(in.byte()));
    const double bandwidth = number(in);
    const double range = number(in);
    const double offset = number(in);
    const double rangeAdjust = number(in);
    const bool correction = (in.byte() & 1) != 0;
    expectListed([&] {
        const hsaiKestrel::ChannelSettings settings =
            verify.computeChannelSettings(channel, coupling, impedance, bandwidth, range, offset);
        expectListed([&] {
            requireFinite(
                verify.computeScalingCoefficients(settings, correction, offset, rangeAdjust));
        });
        expectListed([&] {
            requireFinite(
                verify.computeDigitalCorrectionSettings(settings, correction, offset, rangeAdjust));
        });
    });

    const auto clockType = static_cast<uint32_t>(in.byte() % 3);
    const auto reference = static_cast<uint32_t>(in.byte() % 6);
    const auto externalSource = static_cast<uint32_t>(in.byte() % 3);
    const bool calibrated = (in.byte() & 1) != 0;
    const double referenceRate = number(in);
    const double sampleRate = number(in);
    expectListed([&] {
        const auto clock = verify.computeClockSettings(clockType, reference, externalSource,
                                                       calibrated, referenceRate, sampleRate);
        if (!std::isfinite(clock.dataClockRate) || !std::isfinite(clock.sampleClockRate)) {
            std::abort();
        }
    });

    // Read-backs: the status word and the recorded clock configuration bytes.
    const auto word = static_cast<uint32_t>(in.bytes(4));
    expectListed([&] { verify.checkDeviceStatus(hsaiKestrel::DeviceStatus::fromWord(word)); });
    const uint8_t referenceByte = in.byte();
    const uint8_t typeByte = in.byte();
    expectListed([&] {
        if (vuHsaiUtilities::referenceClockSourceToBasicType(
                vuHsaiUtilities::basicTypeToReferenceClockSource(referenceByte)) != referenceByte) {
            std::abort();
        }
    });
    expectListed([&] {
        if (vuHsaiUtilities::clockTypeToBasicType(vuHsaiUtilities::basicTypeToClockType(
                typeByte)) != typeByte) {
            std::abort();
        }
    });
    return 0;
}
