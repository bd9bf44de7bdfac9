// The revision block at the head of every calibration record: which map it is,
// its format revision and the oldest reader revision that can read it.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"
#include "vuUmbraCalData/CalDataErrors.h"

namespace vuUmbraCalData {

class RevisionInfo {
  public:
    RevisionInfo() = default;
    RevisionInfo(uint32_t mapId, uint32_t mapRevision, uint32_t oldestCompatible)
        : calMapId(mapId), revision(mapRevision), oldestCompatibleRevision(oldestCompatible) {}
    virtual ~RevisionInfo() = default;
    RevisionInfo(const RevisionInfo&) = default;
    RevisionInfo& operator=(const RevisionInfo&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& calMapId& revision& oldestCompatibleRevision;
    }

    uint32_t calMapId = 0;
    uint32_t revision = 0;
    uint32_t oldestCompatibleRevision = 0;
};

// What a record's reader accepts, and what it raises otherwise.
struct RevisionRequirement {
    uint32_t readerRevision;
    vucodes::StatusCode mapTooOld;  // revision below the reader's
    vucodes::StatusCode mapTooNew;  // oldest compatible revision above the reader's
    const char* source;
};

// Raises the requirement's error when info cannot be read by this reader.
void checkRevision(const RevisionInfo& info, const RevisionRequirement& requirement);

}  // namespace vuUmbraCalData
