// Hands the simulation settings (resolution, simulated noise level and
// onboard memory size) to the hardware at verify; only a simulated device
// uses them.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class SimulationBuilder : public midt::BuilderBase {
  public:
    SimulationBuilder(midt::Dependency& root, HardwareInterface& hardware,
                      midt::CoercedReaderRecruiterInterface<int>& resolution,
                      midt::CoercedReaderRecruiterInterface<double>& noiseLevel,
                      midt::CoercedReaderRecruiterInterface<long>& onboardMemorySize);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<int> resolution;
    midt::CoercedReaderAccessor<double> noiseLevel;
    midt::CoercedReaderAccessor<long> onboardMemorySize;
};

}  // namespace vusdo
