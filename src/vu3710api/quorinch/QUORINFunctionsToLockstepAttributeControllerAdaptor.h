// An attribute controller built over a function table and context that the
// synchronisation library hands in: each operation calls the table's function
// with the context (nothing once the status holds an error) and writes a
// getter's result through its out-parameter. It owns neither pointer.
#pragma once

#include "quorinch/LockstepAttributeController.h"
#include "quorinch/LockstepFunctionTables.h"

namespace quorinch {

class QUORINFunctionsToLockstepAttributeControllerAdaptor : public LockstepAttributeController {
  public:
    // The table and every one of its functions must be non-null (see
    // isUsable); the status pointer of every call must be non-null.
    QUORINFunctionsToLockstepAttributeControllerAdaptor(
        void* context, const LockstepAttributeControllerFunctions* functions) noexcept
        : context_(context), functions_(functions) {}
    ~QUORINFunctionsToLockstepAttributeControllerAdaptor() override = default;

    // Whether a table can back an adaptor: present, with no null function.
    static bool isUsable(const LockstepAttributeControllerFunctions* functions) noexcept;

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
    void getAttributeString(const char* channel, int32_t id, void* context, TextCallback callback,
                            vuerr::Status* status) override;
    void getAttributeStringList(const char* channel, int32_t id, void* context,
                                ListCallback callback, vuerr::Status* status) override;

  private:
    void* context_;
    const LockstepAttributeControllerFunctions* functions_;
};

}  // namespace quorinch
