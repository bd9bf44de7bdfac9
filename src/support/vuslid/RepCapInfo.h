// The instance names of one repeated capability of a session (its channels,
// its peer-to-peer streams), as the channel parsers ask for them.
#pragma once

#include <cstdint>

namespace vuslid {

class iRepCapInfo {
  public:
    // Zero-based index of the instance called name, -1 when the name is unknown.
    virtual int32_t indexOf(const char* name) const = 0;
    // Name of the instance at index, the empty text when there is none.
    virtual const char* nameOf(uint32_t index) const = 0;
    // All names joined by ','.
    virtual const char* nameList() const = 0;
    // Number of instances; 0xFFFFFFFF when the names could not be loaded.
    virtual uint32_t count() const = 0;
    virtual ~iRepCapInfo() = default;
};

// count() of information whose names could not be loaded.
inline constexpr uint32_t kInvalidRepCapCount = 0xFFFFFFFFu;

}  // namespace vuslid
