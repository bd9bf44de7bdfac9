// The register-map engine: every generated map is this class over its
// descriptor. It keeps a shadow per register and sends a register only when it
// changed, is still unsent or is forced. The dynamic operations look ids up in
// the descriptor; the typed operations take a FieldRef resolved at generation
// time and follow the same rules without a lookup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codegen/arm/DynamicAccessInterfaceBase.h"
#include "codegen/arm/MapDescriptor.h"
#include "codegen/arm/RegisterAccessor.h"
#include "support/vuapal/ApalStatus.h"

namespace arm {

// Shadow of one register.
struct Record {
    uint64_t value;
    uint32_t address;  // passed to the accessor
    bool dirty;
    bool reachable;
};

class RegisterMap : public DynamicAccessInterfaceBase<nVUAPALS100::tStatus> {
  public:
    using Status = nVUAPALS100::tStatus;

    void get(uint32_t id, uint64_t& value, Status& status) override;
    void set(uint32_t id, uint64_t value, Status& status) override;
    void read(uint32_t id, uint64_t& value, Status& status) override;
    void setAndWrite(uint32_t id, uint64_t value, bool force, Status& status) override;
    void write(uint32_t id, bool force, Status& status) override;
    void refresh(uint32_t id, Status& status) override;
    void describe(uint32_t id, uint32_t& count, int32_t kinds[], uint64_t masks[],
                  Status& status) override;
    void writeAll(bool force, Status& status) override;
    void refreshAll(Status& status) override;
    void markAllDirty() override;
    const char* getVersionKey() override { return descriptor_->versionKey; }
    const char* getOldestCompatibleVersionKey() override {
        return descriptor_->oldestCompatibleVersionKey;
    }
    void reset() override;

    // Typed operations: the rules of the dynamic ones on a register or field
    // resolved by the generator, without a lookup.
    uint64_t get(const FieldRef& f) const noexcept { return extract(f, records_[f.reg].value); }
    void set(const FieldRef& f, uint64_t value, Status& status) noexcept;
    uint64_t read(const FieldRef& f, Status& status);
    void setAndWrite(const FieldRef& f, uint64_t value, bool force, Status& status);
    void write(const FieldRef& f, bool force, Status& status);
    void refresh(const FieldRef& f, Status& status);

    // The window maps map addresses [start, start + size) to accessor
    // addresses from base; registers outside it are unreachable.
    void setWindow(uint32_t base, uint32_t start, uint32_t size) noexcept;

    const MapDescriptor& descriptor() const noexcept { return *descriptor_; }
    const Record& record(size_t index) const noexcept { return records_[index]; }
    size_t registerCount() const noexcept { return descriptor_->registerCount; }

  protected:
    // records: descriptor.registerCount records that outlive the map.
    RegisterMap(const MapDescriptor& descriptor, Record* records, AccessorRef accessor) noexcept;
    RegisterMap(const RegisterMap&) = delete;
    RegisterMap& operator=(const RegisterMap&) = delete;
    ~RegisterMap() override = default;

  private:
    const IdEntry* findId(uint32_t id) const noexcept;
    const KeyEntry* findKey(uint32_t key) const noexcept;
    FieldRef refOf(const IdEntry& entry) const noexcept;
    void fail(Status& status, int32_t code, uint32_t line) const noexcept;

    uint64_t extract(const FieldRef& f, uint64_t registerValue) const noexcept;
    // A field's bits of value: value != 0 for a boolean, else its low bits.
    uint64_t fieldBits(const FieldRef& f, uint64_t value) const noexcept;
    uint64_t compose(const FieldRef& f, uint64_t value) const noexcept;
    // Per-register steps of write and refresh (steps after the view checks).
    void writeRegister(uint16_t reg, bool force, Status& status);
    void refreshRegister(uint16_t reg, Status& status);
    void placeInWindow(uint16_t reg) noexcept;

    const MapDescriptor* descriptor_;
    Record* records_;
    AccessorRef accessor_;
    uint32_t windowBase_ = 0;
    uint32_t windowStart_ = 0;
    uint32_t windowSize_ = 0xFFFFFFFFu;
};

// Storage of a map's shadows, a base of the generated class placed before
// RegisterMap so that it exists when the engine resets it.
template <size_t N>
struct RecordStorage {
    Record storage[N];
};

}  // namespace arm
