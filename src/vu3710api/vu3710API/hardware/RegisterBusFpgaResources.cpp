/*
 * Turns each name pattern and the instance number into a resource name, looks it up in the
 * bitfile, and binds the result to the session in a register or FIFO handle.
 */
#include "vu3710API/hardware/RegisterBusFpgaResources.h"

#include <cstdio>

namespace vu3710API {

namespace {

uint32_t find(vuisl::BitfileInterface& bitfile, const char* pattern, int32_t instance,
              int32_t type) {
    // Room enough: the longest pattern gives 26 characters plus at most 11 for the number and the
    // terminator, 38 in all. A longer pattern would be cut off by snprintf and miss its resource.
    char name[64];
    std::snprintf(name, sizeof name, pattern, instance);
    return bitfile.findResource(name, type);
}

}  // namespace

// Instance 0 looks up "fifo reg bus ctrl 0" and its siblings. Members are built in declaration
// order, so a throwing look-up destroys the handles already made.
RegisterBusFpgaResources::RegisterBusFpgaResources(uint32_t session,
                                                   vuisl::BitfileInterface& bitfile,
                                                   int32_t instance)
    : control_(session, find(bitfile, kControlName, instance, kControlType)),
      status_(session, find(bitfile, kStatusName, instance, kStatusType)),
      data_(session, find(bitfile, kDataName, instance, kDataType)),
      instructionFifo_(session,
                       find(bitfile, kInstructionFifoName, instance, kInstructionFifoType)) {}

}  // namespace vu3710API
