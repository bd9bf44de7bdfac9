// The part of the session's read-pointer cache that a new acquisition needs:
// forgetting, for every channel, where the last fetch of a record ended.
#pragma once

namespace vusdo {

class ReadPointerCacheInterface {
  public:
    virtual ~ReadPointerCacheInterface() = default;
    // Empties every channel slot (no record, position 0).
    virtual void resetAll() = 0;
};

}  // namespace vusdo
