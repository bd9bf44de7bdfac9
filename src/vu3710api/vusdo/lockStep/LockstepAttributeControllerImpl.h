// The session's attribute controller for the synchronisation library: binds
// the library's identifiers through the session's alias table, reads and
// writes the session's attributes through their public faces, and converts
// values for the bindings that ask for it. Failures go into the caller's
// status; no exception leaves an operation.
#pragma once

#include <string>

#include "atat/attributes/AttributeRegistry.h"
#include "quorinch/LockstepAttributeController.h"
#include "vusdo/lockStep/AliasedAttributeMap.h"

class LockstepAttributeControllerImpl : public quorinch::LockstepAttributeController {
  public:
    // Neither object is owned; both belong to the session and outlive this one.
    LockstepAttributeControllerImpl(atat::AttributeRegistry* registry,
                                    const AliasedAttributeMap* bindings) noexcept
        : registry_(registry), bindings_(bindings) {}
    ~LockstepAttributeControllerImpl() override = default;

    void hasAttribute(const char* channel, int32_t id, bool* exists,
                      vuerr::Status* status) override;
    void setAttributeBool(const char* channel, int32_t id, bool value,
                          vuerr::Status* status) override;
    void setAttributeDouble(const char* channel, int32_t id, double value,
                            vuerr::Status* status) override;
    void setAttributeInt32(const char* channel, int32_t id, int32_t value,
                           vuerr::Status* status) override;
    void setAttributeUInt32(const char* channel, int32_t id, uint32_t value,
                            vuerr::Status* status) override;
    void setAttributeUInt64(const char* channel, int32_t id, uint64_t value,
                            vuerr::Status* status) override;
    void setAttributeString(const char* channel, int32_t id, const char* value,
                            vuerr::Status* status) override;
    void setAttributeStringList(const char* channel, int32_t id, const char* const* items,
                                size_t count, vuerr::Status* status) override;
    void getAttributeBool(const char* channel, int32_t id, bool* value,
                          vuerr::Status* status) override;
    void getAttributeDouble(const char* channel, int32_t id, double* value,
                            vuerr::Status* status) override;
    void getAttributeInt32(const char* channel, int32_t id, int32_t* value,
                           vuerr::Status* status) override;
    void getAttributeUInt32(const char* channel, int32_t id, uint32_t* value,
                            vuerr::Status* status) override;
    void getAttributeUInt64(const char* channel, int32_t id, uint64_t* value,
                            vuerr::Status* status) override;
    void getAttributeString(const char* channel, int32_t id, void* context,
                            quorinch::TextCallback callback, vuerr::Status* status) override;
    void getAttributeStringList(const char* channel, int32_t id, void* context,
                                quorinch::ListCallback callback, vuerr::Status* status) override;
    // The same as setAttributeUInt64 and getAttributeUInt64; the library's
    // function table does not reach them.
    virtual void setAttributeUInt64Extra(const char* channel, int32_t id, uint64_t value,
                                         vuerr::Status* status);
    virtual void getAttributeUInt64Extra(const char* channel, int32_t id, uint64_t* value,
                                         vuerr::Status* status);

    // The plain string set and get with identifier binding, no conversion.
    void setStringValue(const char* channel, int32_t id, const std::string& value,
                        vuerr::Status* status);
    void getStringValue(const char* channel, int32_t id, std::string* value, vuerr::Status* status);

  private:
    template <typename T>
    void plainSet(const char* channel, int32_t id, T value, vuerr::Status* status);
    template <typename T, typename Out>
    void plainGet(const char* channel, int32_t id, Out* value, vuerr::Status* status);

    atat::AttributeRegistry* registry_;
    const AliasedAttributeMap* bindings_;
};
