// The one interface of every generated register map: registers and fields
// named by 32-bit ids (bit 31 whole register, bit 30 read view, bits 24-29
// the field's lowest bit position with its six bits reversed, bits 0-23 the
// register's map address). Every operation that takes a status returns at
// once, leaving its outputs untouched, when the status already holds an error.
#pragma once

#include <cstdint>

namespace arm {

template <typename Status>
class DynamicAccessInterfaceBase {
  public:
    // Slot order of the interface.
    virtual void get(uint32_t id, uint64_t& value, Status& status) = 0;
    virtual void set(uint32_t id, uint64_t value, Status& status) = 0;
    virtual void read(uint32_t id, uint64_t& value, Status& status) = 0;
    virtual void setAndWrite(uint32_t id, uint64_t value, bool force, Status& status) = 0;
    virtual void write(uint32_t id, bool force, Status& status) = 0;
    virtual void refresh(uint32_t id, Status& status) = 0;
    // count: capacity of both arrays on entry, number of fields on return.
    virtual void describe(uint32_t id, uint32_t& count, int32_t kinds[], uint64_t masks[],
                          Status& status) = 0;
    virtual void writeAll(bool force, Status& status) = 0;
    virtual void refreshAll(Status& status) = 0;
    virtual void markAllDirty() = 0;
    virtual const char* getVersionKey() = 0;
    virtual const char* getOldestCompatibleVersionKey() = 0;
    virtual ~DynamicAccessInterfaceBase() = default;
    virtual void reset() = 0;

  protected:
    DynamicAccessInterfaceBase() = default;
    DynamicAccessInterfaceBase(const DynamicAccessInterfaceBase&) = default;
    DynamicAccessInterfaceBase& operator=(const DynamicAccessInterfaceBase&) = default;
};

}  // namespace arm
