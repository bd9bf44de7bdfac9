/*
 * Reads three settings and passes them to the hardware in one call, converting the integer types
 * on the way; no node is written.
 */
#include "vusdo/builders/SimulationBuilder.h"

#include <cstdint>

namespace vusdo {

SimulationBuilder::SimulationBuilder(midt::Dependency& root, HardwareInterface& hardware,
                                     midt::CoercedReaderRecruiterInterface<int>& resolution,
                                     midt::CoercedReaderRecruiterInterface<double>& noiseLevel,
                                     midt::CoercedReaderRecruiterInterface<long>& onboardMemorySize)
    : BuilderBase(root, "Simulation Builder"),
      hardware(&hardware),
      resolution(self, resolution),
      noiseLevel(self, noiseLevel),
      onboardMemorySize(self, onboardMemorySize) {}

void SimulationBuilder::resolve() {
    const int bits = resolution.get();
    const double noise = noiseLevel.get();
    const long memory = onboardMemorySize.get();
    // Memory goes before noise here, unlike the order of the reads. The cast to uint32_t checks no
    // range, so the resolution must not be negative.
    hardware->setSimulationParameters(static_cast<uint32_t>(bits), static_cast<intptr_t>(memory),
                                      noise);
}

}  // namespace vusdo
