// The verify builders of a channel's bandwidth capabilities at its coerced
// impedance: the allowed bandwidths (three fixed filters and the full
// bandwidth) and the default, full bandwidth, both from the capabilities.
#pragma once

#include <vector>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace hsaiKestrel {
class KestrelDevCaps;
}  // namespace hsaiKestrel

namespace vu3710API {

class AllowedBandwidthsBuilder : public midt::BuilderBase {
  public:
    // The capabilities are not owned and must outlive the builder.
    AllowedBandwidthsBuilder(midt::Dependency& root,
                             const hsaiKestrel::KestrelDevCaps& capabilities,
                             midt::CoercedReaderRecruiterInterface<double>& impedance,
                             midt::CoercedWriterRecruiterInterface<std::vector<double>>& output);

    // Writes {20 MHz, 30 MHz, 150 MHz, full bandwidth at the impedance}.
    void resolve() override;

  private:
    const hsaiKestrel::KestrelDevCaps* capabilities;
    midt::CoercedReaderAccessor<double> impedance;
    midt::CoercedWriterAccessor<std::vector<double>> output;
};

class DefaultBandwidthBuilder : public midt::BuilderBase {
  public:
    DefaultBandwidthBuilder(midt::Dependency& root, const hsaiKestrel::KestrelDevCaps& capabilities,
                            midt::CoercedReaderRecruiterInterface<double>& impedance,
                            midt::CoercedWriterRecruiterInterface<double>& output);

    // Writes the full bandwidth at the impedance.
    void resolve() override;

  private:
    const hsaiKestrel::KestrelDevCaps* capabilities;
    midt::CoercedReaderAccessor<double> impedance;
    midt::CoercedWriterAccessor<double> output;
};

}  // namespace vu3710API
