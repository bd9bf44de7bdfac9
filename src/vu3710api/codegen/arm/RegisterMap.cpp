/*
 * Keeps a shadow of the device registers and moves values between callers, shadows and the bus. An
 * id is resolved by binary search in the descriptor and turned into a FieldRef, which the typed
 * overload then acts on. set edits only the shadow and marks it dirty; setAndWrite, write and
 * writeAll send it, while read and refresh replace it with what the bus returns. Pass-through
 * registers bypass the shadow, so operations that need one reject or skip them. A status that
 * already holds an error turns a public operation into a no-op, so a chain of calls stops at its
 * first failure.
 */
#include "codegen/arm/RegisterMap.h"

#include "support/status/LibraryIdentity.h"
#include "support/status/Status.h"

namespace arm {

namespace {

constexpr int32_t kDescribeCapacityTooSmall = vuerr::kBufferTooSmall;

// Returns the first entry whose member is not below value, or one past the last entry when there
// is none. The table must be sorted ascending by that member, since half of the remaining range is
// dropped on each comparison.
template <typename Entry>
const Entry* lowerBound(const Entry* first, size_t count, uint32_t value,
                        uint32_t Entry::*member) noexcept {
    while (count > 0) {
        const size_t half = count / 2;
        // With members 10, 20, 30, 40 and value 30, half is 2 and 30 is not below 30, so count
        // becomes 2; then half is 1 and 20 is below 30, so first moves on by two to the entry 30
        // and count reaches 0.
        if (first[half].*member < value) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

}  // namespace

RegisterMap::RegisterMap(const MapDescriptor& descriptor, Record* records,
                         AccessorRef accessor) noexcept
    : descriptor_(&descriptor), records_(records), accessor_(accessor) {
    // The window members already hold their defaults here, so registers start at their own map
    // addresses. Being called from a constructor, this runs the engine's reset and not an override
    // in a derived class.
    reset();
}

const IdEntry* RegisterMap::findId(uint32_t id) const noexcept {
    const IdEntry* end = descriptor_->ids + descriptor_->idCount;
    const IdEntry* it = lowerBound(descriptor_->ids, descriptor_->idCount, id, &IdEntry::id);
    // The search may stop at the end or at the next larger id, so the end test has to come before
    // the entry is dereferenced.
    return it != end && it->id == id ? it : nullptr;
}

const KeyEntry* RegisterMap::findKey(uint32_t key) const noexcept {
    const KeyEntry* end = descriptor_->keys + descriptor_->keyCount;
    const KeyEntry* it = lowerBound(descriptor_->keys, descriptor_->keyCount, key, &KeyEntry::key);
    return it != end && it->key == key ? it : nullptr;
}

// entry.field indexes the field table that all registers of the descriptor share, not a table of
// its own register. For a whole register that index is the marker kWholeRegister and must not be
// used for a lookup; position stays 0 and the shadow width applies.
FieldRef RegisterMap::refOf(const IdEntry& entry) const noexcept {
    FieldRef f{entry.reg, entry.field, 0, 0, entry.use, entry.id};
    if (entry.field == kWholeRegister) {
        f.width = descriptor_->registers[entry.reg].shadowWidth;
    } else {
        f.position = descriptor_->fields[entry.field].position;
        f.width = descriptor_->fields[entry.field].width;
    }
    return f;
}

// The source path and line come from the descriptor, so an error reports the position stored there
// and not a position in this engine.
void RegisterMap::fail(Status& status, int32_t code, uint32_t line) const noexcept {
    status.setCode(code, vuerr::libraryComponentName(), descriptor_->sourcePath, line);
}

uint64_t RegisterMap::extract(const FieldRef& f, uint64_t registerValue) const noexcept {
    if (f.field == kWholeRegister) return registerValue;
    // A field at position 4 with width 3 in the register value 0xB5 gives 0xB5 >> 4 = 0xB, masked
    // with 7 to 3.
    return (registerValue >> f.position) & widthMask(f.width);
}

uint64_t RegisterMap::fieldBits(const FieldRef& f, uint64_t value) const noexcept {
    // Without lowBit, a one-bit field takes a nonzero value as 1, so 2 sets the bit; with lowBit
    // only bit 0 counts, and 2 clears it. The lookup needs a real field index, so callers deal
    // with kWholeRegister first.
    if (f.width == 1 && !descriptor_->fields[f.field].lowBit) return uint64_t{value != 0};
    return value & widthMask(f.width);
}

uint64_t RegisterMap::compose(const FieldRef& f, uint64_t value) const noexcept {
    const RegisterInfo& info = descriptor_->registers[f.reg];
    if (f.field == kWholeRegister) return value & widthMask(info.shadowWidth);
    const uint64_t mask = fieldMask(f.position, f.width);
    const uint64_t bits = fieldBits(f, value);
    // Neighbouring fields keep their shadow bits. With shadow 0xF0, position 4, width 2 and value
    // 1, the mask is 0x30, and 0xC0 | 0x10 gives 0xD0. The shadow itself is not changed here; the
    // caller stores the result.
    return (records_[f.reg].value & ~mask) | ((bits << f.position) & mask);
}

// Answers from the shadow without a bus access, which is why a pass-through register is refused. A
// status that comes in with an error leaves value untouched, while an unknown id sets it to 0.
void RegisterMap::get(uint32_t id, uint64_t& value, Status& status) {
    if (status.isError()) return;
    const IdEntry* entry = findId(normaliseId(id));
    if (entry == nullptr || descriptor_->registers[entry->reg].passThrough) {
        value = 0;
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.get);
        return;
    }
    value = get(refOf(*entry));
}

void RegisterMap::set(const FieldRef& f, uint64_t value, Status& status) noexcept {
    if (status.isError()) return;
    if ((f.use & kInWriteView) == 0 || descriptor_->registers[f.reg].passThrough) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.set);
        return;
    }
    Record& record = records_[f.reg];
    const uint64_t composed = compose(f, value);
    // An equal value leaves the dirty flag as it was, so a change that is still waiting to be sent
    // stays pending.
    if (composed != record.value) {
        record.value = composed;
        record.dirty = true;
    }
}

void RegisterMap::set(uint32_t id, uint64_t value, Status& status) {
    if (status.isError()) return;
    const IdEntry* entry = findId(normaliseId(id));
    if (entry == nullptr) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.set);
        return;
    }
    set(refOf(*entry), value, status);
}

// Expects a status without an error: one left from before would make a successful write look
// failed and keep the register dirty.
void RegisterMap::writeRegister(uint16_t reg, bool force, Status& status) {
    Record& record = records_[reg];
    // This test comes before the reachability check, so an unforced write of a clean register
    // outside the window succeeds without doing anything.
    if (!force && !record.dirty) return;
    const RegisterInfo& info = descriptor_->registers[reg];
    if (!record.reachable) {
        fail(status, vuerr::kResourceNotFound, info.writeLine);
        return;
    }
    accessor_.write(accessor_.object, record.address, info.width, record.value, status);
    // After a failed write the register stays dirty, so the next unforced write tries again.
    if (status.isError()) return;
    record.dirty = false;
    // Bits that are clear in keepAfterWrite drop out of the shadow once sent, so that a later
    // change to another field does not send them again. With value 0x13 and mask 0xF0, 0x10
    // remains, and the register still counts as clean.
    record.value &= info.keepAfterWrite;
}

void RegisterMap::refreshRegister(uint16_t reg, Status& status) {
    Record& record = records_[reg];
    const RegisterInfo& info = descriptor_->registers[reg];
    if (!record.reachable) {
        fail(status, vuerr::kResourceNotFound, info.refreshLine);
        return;
    }
    const uint64_t value = accessor_.read(accessor_.object, record.address, info.width, status);
    // A failed read leaves both the shadow value and its dirty flag alone.
    if (status.isError()) return;
    // The value from the bus replaces the shadow, so changes that were set but not yet sent are
    // lost.
    record.value = value & widthMask(info.shadowWidth);
    record.dirty = false;
}

void RegisterMap::setAndWrite(const FieldRef& f, uint64_t value, bool force, Status& status) {
    if (status.isError()) return;
    if ((f.use & kInWriteView) == 0) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.setAndWrite);
        return;
    }
    const RegisterInfo& info = descriptor_->registers[f.reg];
    Record& record = records_[f.reg];
    // A pass-through register is sent at once and leaves its record unchanged, so force makes no
    // difference to it.
    if (info.passThrough) {
        if (!record.reachable) {
            fail(status, vuerr::kResourceNotFound, info.writeLine);
            return;
        }
        uint64_t bits = value;
        if (f.field != kWholeRegister) {
            bits = fieldBits(f, value);
        }
        accessor_.write(accessor_.object, record.address, info.width, bits, status);
        return;
    }
    const uint64_t composed = compose(f, value);
    if (composed != record.value) {
        record.value = composed;
        record.dirty = true;
    } else if (!force && !record.dirty) {
        // The value is the same, nothing is pending and the caller does not insist, so no bus
        // access is made.
        return;
    }
    // The decision to send has been taken above, hence the fixed true. If a changed value fails to
    // go out, it stays in the shadow as dirty.
    writeRegister(f.reg, true, status);
}

void RegisterMap::setAndWrite(uint32_t id, uint64_t value, bool force, Status& status) {
    if (status.isError()) return;
    const IdEntry* entry = findId(normaliseId(id));
    if (entry == nullptr) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.setAndWrite);
        return;
    }
    setAndWrite(refOf(*entry), value, force, status);
}

void RegisterMap::write(const FieldRef& f, bool force, Status& status) {
    if (status.isError()) return;
    const RegisterInfo& info = descriptor_->registers[f.reg];
    // The test uses the register's access and not f.use, because the overload that takes an id
    // passes a FieldRef whose use is 0. The whole register is sent even when f names a single
    // field.
    if ((info.access & kWritable) == 0) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.write);
        return;
    }
    // A pass-through register has nothing pending, since setAndWrite sends it directly, so this
    // succeeds without a bus access.
    if (!info.passThrough) writeRegister(f.reg, force, status);
}

void RegisterMap::write(uint32_t id, bool force, Status& status) {
    if (status.isError()) return;
    // Only the key bits of the id matter, so ids that differ just in their other bits write the
    // same register.
    const KeyEntry* key = findKey(id & kKeyMask);
    if (key == nullptr) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.write);
        return;
    }
    write(FieldRef{key->reg, kWholeRegister, 0, 0, 0, key->key}, force, status);
}

void RegisterMap::refresh(const FieldRef& f, Status& status) {
    if (status.isError()) return;
    const RegisterInfo& info = descriptor_->registers[f.reg];
    // Unlike write, a pass-through register is an error here, as there is no shadow to refresh.
    if ((info.access & kReadable) == 0 || info.passThrough) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.refresh);
        return;
    }
    refreshRegister(f.reg, status);
}

void RegisterMap::refresh(uint32_t id, Status& status) {
    if (status.isError()) return;
    const KeyEntry* key = findKey(id & kKeyMask);
    if (key == nullptr) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.refresh);
        return;
    }
    refresh(FieldRef{key->reg, kWholeRegister, 0, 0, 0, key->key}, status);
}

uint64_t RegisterMap::read(const FieldRef& f, Status& status) {
    if (status.isError()) return 0;
    if ((f.use & kInReadView) == 0) {
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.read);
        return 0;
    }
    const RegisterInfo& info = descriptor_->registers[f.reg];
    const Record& record = records_[f.reg];
    if (!info.passThrough) {
        refreshRegister(f.reg, status);
        // record is a reference and therefore sees the refreshed value. If the refresh failed,
        // this is the old shadow content, so the caller has to check status before using the
        // result.
        return extract(f, record.value);
    }
    if (!record.reachable) {
        fail(status, vuerr::kResourceNotFound, info.refreshLine);
        // An unreachable pass-through register reads as all ones over the requested width, for
        // example 0xFF for 8 bits, along with the error.
        return widthMask(f.field == kWholeRegister ? info.width : f.width);
    }
    const uint64_t value = accessor_.read(accessor_.object, record.address, info.width, status);
    return extract(f, value);
}

void RegisterMap::read(uint32_t id, uint64_t& value, Status& status) {
    if (status.isError()) return;
    const IdEntry* entry = findId(normaliseId(id));
    if (entry == nullptr) {
        value = 0;
        fail(status, vuerr::kInvalidParameter, descriptor_->lines.read);
        return;
    }
    value = read(refOf(*entry), status);
}

// count is the capacity of both arrays on entry and the number of entries filled on success. An
// unknown key sets it to 0; the other failures leave it as passed in.
void RegisterMap::describe(uint32_t id, uint32_t& count, int32_t kinds[], uint64_t masks[],
                           Status& status) {
    if (status.isError()) return;
    const KeyEntry* key = findKey(id & kKeyMask);
    if (key == nullptr) {
        count = 0;
        fail(status, vuerr::kFeatureUnsupported, descriptor_->lines.describeUnknown);
        return;
    }
    const uint32_t n = static_cast<uint32_t>(__builtin_popcountll(key->viewFields));
    if (count < n) {
        fail(status, kDescribeCapacityTooSmall, key->describeLine);
        return;
    }
    // A register without fields in the view may be queried with null arrays, because nothing is
    // stored in them.
    if (n > 0 && (kinds == nullptr || masks == nullptr)) {
        fail(status, vuerr::kInvalidParameter, key->describeLine);
        return;
    }
    const RegisterInfo& info = descriptor_->registers[key->reg];
    uint32_t out = 0;
    for (uint16_t i = 0; i < info.fieldCount; ++i) {
        // Fields outside the view are skipped and the output stays dense: viewFields 0b101 with
        // firstField 10 puts fields 10 and 12 into entries 0 and 1. No bit may be set at or above
        // fieldCount, or the count taken from the set bits would exceed the entries filled.
        if (((key->viewFields >> i) & 1u) == 0) continue;
        const FieldInfo& field = descriptor_->fields[info.firstField + i];
        kinds[out] = fieldKind(field.width);
        masks[out] = fieldMask(field.position, field.width);
        ++out;
    }
    count = n;
}

void RegisterMap::writeAll(bool force, Status& status) {
    if (status.isError()) return;
    for (uint16_t reg = 0; reg < descriptor_->registerCount; ++reg) {
        const RegisterInfo& info = descriptor_->registers[reg];
        if ((info.access & kWritable) == 0 || info.passThrough) continue;
        // Each register gets a fresh status, so one failure does not keep the following registers
        // from being sent; merge then carries the outcome to the caller.
        Status own;
        writeRegister(reg, force, own);
        status.merge(own);
    }
}

void RegisterMap::refreshAll(Status& status) {
    if (status.isError()) return;
    for (uint16_t reg = 0; reg < descriptor_->registerCount; ++reg) {
        const RegisterInfo& info = descriptor_->registers[reg];
        if ((info.access & kReadable) == 0 || info.passThrough) continue;
        // As in writeAll, a separate status lets the loop go on after a register that fails to
        // read.
        Status own;
        refreshRegister(reg, own);
        status.merge(own);
    }
}

// Makes the next unforced writeAll send the writable registers again even though their values did
// not change. Flags set on read-only or pass-through registers have no effect there, as the loop
// skips these.
void RegisterMap::markAllDirty() {
    for (size_t reg = 0; reg < descriptor_->registerCount; ++reg) records_[reg].dirty = true;
}

void RegisterMap::placeInWindow(uint16_t reg) noexcept {
    const uint32_t address = descriptor_->registers[reg].address;
    records_[reg].address = windowBase_ + address - windowStart_;
    // Comparing the offset with the size avoids computing start + size, which could overflow, and
    // the first test keeps the subtraction from wrapping. With base 0x1000, start 0x200 and size
    // 0x100, address 0x240 maps to 0x1040, while 0x300 has offset 0x100 and is unreachable.
    records_[reg].reachable = address >= windowStart_ && address - windowStart_ < windowSize_;
}

void RegisterMap::reset() {
    for (uint16_t reg = 0; reg < descriptor_->registerCount; ++reg) {
        const RegisterInfo& info = descriptor_->registers[reg];
        records_[reg].value = info.passThrough ? 0 : info.resetValue;
        // Shadows with reset values start dirty because nothing has been sent yet, so the next
        // writeAll puts the writable ones on the bus. The current window stays in force.
        records_[reg].dirty = !info.passThrough;
        placeInWindow(reg);
    }
}

void RegisterMap::setWindow(uint32_t base, uint32_t start, uint32_t size) noexcept {
    windowBase_ = base;
    windowStart_ = start;
    windowSize_ = size;
    // Addresses are derived from the descriptor again, so successive windows do not add up. Shadow
    // values and dirty flags survive the move, and pending changes go to the new address.
    for (uint16_t reg = 0; reg < descriptor_->registerCount; ++reg) placeInWindow(reg);
}

}  // namespace arm
