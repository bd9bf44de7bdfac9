/*
 * Derives a channel's bandwidth choices from its coerced impedance. Both builders read the
 * impedance through an accessor, ask the device capabilities for the full bandwidth through one
 * shared helper, and write the result to their output. Sharing the helper keeps the default equal
 * to the last allowed bandwidth for the same impedance.
 */
#include "vu3710API/expert/BandwidthCapabilityBuilders.h"

#include "vu3710API/expert/DeviceCoercions.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"

namespace vu3710API {

namespace {

double fullBandwidth(const hsaiKestrel::KestrelDevCaps& capabilities, double impedance) {
    // The capabilities take a code, not ohms: 50.0 becomes 1 and 1000000.0 becomes 2, so the cast
    // to unsigned loses nothing.
    return capabilities.getFullBandwidth(static_cast<uint32_t>(impedanceCode(impedance)));
}

}  // namespace

// In the initialisers, the name before the parenthesis is the member and the one inside is the
// parameter.
AllowedBandwidthsBuilder::AllowedBandwidthsBuilder(
    midt::Dependency& root, const hsaiKestrel::KestrelDevCaps& capabilities,
    midt::CoercedReaderRecruiterInterface<double>& impedance,
    midt::CoercedWriterRecruiterInterface<std::vector<double>>& output)
    : BuilderBase(root, "AllowedBandwidthsBuilder"),
      capabilities(&capabilities),
      impedance(self, impedance),
      output(self, output) {}

void AllowedBandwidthsBuilder::resolve() {
    const double full = fullBandwidth(*capabilities, impedance.get());
    output.set({20000000.0, 30000000.0, 150000000.0, full});
}

DefaultBandwidthBuilder::DefaultBandwidthBuilder(
    midt::Dependency& root, const hsaiKestrel::KestrelDevCaps& capabilities,
    midt::CoercedReaderRecruiterInterface<double>& impedance,
    midt::CoercedWriterRecruiterInterface<double>& output)
    : BuilderBase(root, "DefaultBandwidthBuilder"),
      capabilities(&capabilities),
      impedance(self, impedance),
      output(self, output) {}

void DefaultBandwidthBuilder::resolve() {
    output.set(fullBandwidth(*capabilities, impedance.get()));
}

}  // namespace vu3710API
