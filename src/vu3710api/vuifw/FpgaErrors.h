// Status codes of the FPGA access: the register bus, the discovery table and
// the FPGA subsystem contexts.
#pragma once

#include <cstdint>

namespace vuifw {

enum FpgaError : int32_t {
    // The discovery table does not start with the expected signature.
    kDiscoverySignatureInvalid = static_cast<int32_t>(0xBFFA8183),
    // The FPGA did not grant access to its discovery table in time.
    kDiscoveryAccessTimedOut = static_cast<int32_t>(0xBFFA8184),
    // No subsystem with the type id and instance under a context.
    kSubsystemNotFound = static_cast<int32_t>(0xBFFA8185),
    // A subsystem's register map version is older or newer than ours accepts.
    kTargetVersionTooOld = static_cast<int32_t>(0xBFFA8186),
    kTargetVersionTooNew = static_cast<int32_t>(0xBFFA8187),
    // The FPGA answered an instruction with its error bit (data 1).
    kInstructionFailed = static_cast<int32_t>(0xBFFA8189),
    // The discovery table's format is older or newer than ours accepts.
    kDiscoveryVersionTooOld = static_cast<int32_t>(0xBFFA818B),
    kDiscoveryVersionTooNew = static_cast<int32_t>(0xBFFA818C),
    // The FPGA answered with its error bit and an unknown positive code.
    kInstructionFailedUnknown = static_cast<int32_t>(0xBFFA818E),
};

}  // namespace vuifw
