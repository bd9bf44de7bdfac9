// Status codes of the FPGA access: the register bus, the discovery table and
// the FPGA subsystem contexts.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"

namespace vuifw {

enum FpgaError : int32_t {
    // The discovery table does not start with the expected signature.
    kDiscoverySignatureInvalid = vucodes::kFpgaDiscoverySignatureInvalid,
    // The FPGA did not grant access to its discovery table in time.
    kDiscoveryAccessTimedOut = vucodes::kFpgaDiscoveryAccessTimedOut,
    // No subsystem with the type id and instance under a context.
    kSubsystemNotFound = vucodes::kFpgaSubsystemNotFound,
    // A subsystem's register map version is older or newer than ours accepts.
    kTargetVersionTooOld = vucodes::kAddressSpaceTooOld.code,
    kTargetVersionTooNew = vucodes::kAddressSpaceTooNew.code,
    // The FPGA answered an instruction with its error bit (data 1).
    kInstructionFailed = vucodes::kFpgaInstructionFailed,
    // The discovery table's format is older or newer than ours accepts.
    kDiscoveryVersionTooOld = vucodes::kFpgaDiscoveryVersionTooOld,
    kDiscoveryVersionTooNew = vucodes::kFpgaDiscoveryVersionTooNew,
    // The FPGA answered with its error bit and an unknown positive code.
    kInstructionFailedUnknown = vucodes::kFpgaInstructionFailedUnknown,
};

}  // namespace vuifw
