// What the synchronisation library asks of a session's attributes: presence,
// typed reads and writes by the library's attribute identifiers. Every
// operation takes the caller's status last and does nothing once it holds an
// error; no exception leaves an implementation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quorinch/LockstepFunctionTables.h"
#include "support/status/Status.h"

namespace quorinch {

// Abstract boundary between the library's untyped identifiers and the session's typed attributes.
// Each value type has its own method name, so the caller states the type: with overloads, a
// literal 1 would silently select the int32_t version. Because exceptions may not leave an
// implementation, failures have to be reported through status.
class LockstepAttributeController {
  public:
    virtual ~LockstepAttributeController() = default;

    // The answer goes to exists and not to a return value, which keeps an absent attribute
    // distinct from a query that failed.
    virtual void hasAttribute(const char* channel, int32_t id, bool* exists,
                              vuerr::Status* status) = 0;
    virtual void setAttributeBool(const char* channel, int32_t id, bool value,
                                  vuerr::Status* status) = 0;
    virtual void setAttributeDouble(const char* channel, int32_t id, double value,
                                    vuerr::Status* status) = 0;
    virtual void setAttributeInt32(const char* channel, int32_t id, int32_t value,
                                   vuerr::Status* status) = 0;
    virtual void setAttributeUInt32(const char* channel, int32_t id, uint32_t value,
                                    vuerr::Status* status) = 0;
    virtual void setAttributeUInt64(const char* channel, int32_t id, uint64_t value,
                                    vuerr::Status* status) = 0;
    virtual void setAttributeString(const char* channel, int32_t id, const char* value,
                                    vuerr::Status* status) = 0;
    // The array's length comes from count, so items needs no terminating null entry.
    virtual void setAttributeStringList(const char* channel, int32_t id, const char* const* items,
                                        size_t count, vuerr::Status* status) = 0;
    // The scalar reads write through value; after an error in status the caller cannot rely on it
    // having been set.
    virtual void getAttributeBool(const char* channel, int32_t id, bool* value,
                                  vuerr::Status* status) = 0;
    virtual void getAttributeDouble(const char* channel, int32_t id, double* value,
                                    vuerr::Status* status) = 0;
    virtual void getAttributeInt32(const char* channel, int32_t id, int32_t* value,
                                   vuerr::Status* status) = 0;
    virtual void getAttributeUInt32(const char* channel, int32_t id, uint32_t* value,
                                    vuerr::Status* status) = 0;
    virtual void getAttributeUInt64(const char* channel, int32_t id, uint64_t* value,
                                    vuerr::Status* status) = 0;
    // Text has no fixed size, so it is delivered through callback instead of a caller's buffer
    // whose length would have to be known beforehand. The untyped context pointer lets the caller
    // tie the callback to its own state.
    virtual void getAttributeString(const char* channel, int32_t id, void* context,
                                    TextCallback callback, vuerr::Status* status) = 0;
    // Same scheme as getAttributeString, with a callback type for lists; the write side takes an
    // array and a count instead.
    virtual void getAttributeStringList(const char* channel, int32_t id, void* context,
                                        ListCallback callback, vuerr::Status* status) = 0;
};

}  // namespace quorinch
