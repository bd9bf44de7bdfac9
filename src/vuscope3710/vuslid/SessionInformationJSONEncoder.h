// The open-sessions report: the live sessions of one device as one JSON object
// {"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[...]}.
#pragma once

#include <cstdint>

#include "vuslid/DeviceInformation.h"
#include "vuslid/SessionInformationManager.h"

namespace vuslid {

class SessionInformationJSONEncoder {
  public:
    // Writes the records into buffer (bufferSize 0 only asks for the size).
    // requiredSize is the text's length + 1 for its NUL; a smaller buffer
    // gives 0xBFFA0056 and receives nothing.
    void encode(const uint8_t* const* first, const uint8_t* const* last, char* buffer,
                uint64_t bufferSize, uint64_t& requiredSize, vuerr::Status& status);
};

// Resolves name to its device and reports the device's live sessions under
// the manager's lock; requiredSize stays 0 when no text was made.
void encodeOpenSessionsInformation(DeviceInformationRetrieverInterface& retriever,
                                   SessionInformationManager& manager, const char* name,
                                   char* buffer, uint64_t bufferSize, uint64_t& requiredSize,
                                   vuerr::Status& status);

}  // namespace vuslid
