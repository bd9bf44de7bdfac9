// The constant description of one register map, as the map generator emits
// it from a register table: registers in declaration order with their fields,
// the sorted id and key indexes the dynamic operations look up, and the
// identity and error sites of the map.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arm {

// Id layout.
inline constexpr uint32_t kWholeBit = 0x80000000u;
inline constexpr uint32_t kReadViewBit = 0x40000000u;
inline constexpr uint32_t kKeyMask = 0x40FFFFFFu;
inline constexpr uint32_t kWholeIdMask = 0xC0FFFFFFu;
inline constexpr uint32_t kAddressMask = 0x00FFFFFFu;

// The six bits of a field's lowest position, reversed, in bits 24-29.
constexpr uint32_t fieldCode(unsigned position) noexcept {
    uint32_t reversed = 0;
    for (unsigned i = 0; i < 6; ++i) {
        if ((position >> i) & 1u) reversed |= 1u << (5 - i);
    }
    return reversed << 24;
}

constexpr uint32_t normaliseId(uint32_t id) noexcept {
    return (id & kWholeBit) != 0 ? (id & kWholeIdMask) : id;
}

constexpr uint64_t widthMask(unsigned width) noexcept {
    return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

constexpr uint64_t fieldMask(unsigned position, unsigned width) noexcept {
    return widthMask(width) << position;
}

// describe's kind: 0 boolean, 1 up to 8 bits, 2 up to 16, 3 up to 32, 4 up to 64.
constexpr int32_t fieldKind(unsigned width) noexcept {
    return width == 1 ? 0 : width <= 8 ? 1 : width <= 16 ? 2 : width <= 32 ? 3 : 4;
}

enum Access : uint8_t {
    kReadable = 1,
    kWritable = 2,
    kReadWrite = kReadable | kWritable,
};

// Fields of a register are listed by ascending lowest bit.
struct FieldInfo {
    uint8_t position;
    uint8_t width;
    uint8_t access;  // Access bits
    bool strobe;     // cleared in the shadow after every successful write
    // A one-bit field that takes bit 0 of a value (2 clears it) instead of
    // value != 0.
    bool lowBit;
};

struct RegisterInfo {
    uint32_t address;  // map address
    uint8_t width;     // accessor width in bits
    uint8_t shadowWidth;
    uint8_t access;  // Access bits
    bool passThrough;
    uint64_t resetValue;
    // Bits the shadow keeps after a successful write (strobes already cleared).
    uint64_t keepAfterWrite;
    uint16_t firstField;
    uint16_t fieldCount;
    // Source lines of the register's own error sites.
    uint32_t writeLine;
    uint32_t refreshLine;
};

inline constexpr uint16_t kWholeRegister = 0xFFFF;

// What an id may be used for (the bits of Access).
enum IdUse : uint8_t {
    kInReadView = kReadable,   // read
    kInWriteView = kWritable,  // set, setAndWrite
};

struct IdEntry {
    uint32_t id;  // normalised
    uint16_t reg;
    uint16_t field;  // index into the map's fields, kWholeRegister for the whole register
    uint8_t use;     // IdUse bits
};

struct KeyEntry {
    uint32_t key;
    uint16_t reg;
    // Bit i: field firstField + i of the register belongs to this key's view.
    uint64_t viewFields;
    // Source line of describe's capacity check of this view.
    uint32_t describeLine;
};

// Source lines of the map's id and key checks.
struct ErrorLines {
    uint32_t get;
    uint32_t set;
    uint32_t read;
    uint32_t setAndWrite;
    uint32_t write;
    uint32_t refresh;
    uint32_t describeUnknown;
};

struct MapDescriptor {
    const char* name;
    const char* sourcePath;  // file of every error the map raises
    const char* versionKey;
    const char* oldestCompatibleVersionKey;
    uint16_t version;
    uint16_t oldestCompatibleVersion;
    const RegisterInfo* registers;
    size_t registerCount;
    const FieldInfo* fields;
    size_t fieldCount;
    const IdEntry* ids;  // sorted by id
    size_t idCount;
    const KeyEntry* keys;  // sorted by key
    size_t keyCount;
    ErrorLines lines;
};

// A register or field of a map, resolved when the map is generated: what the
// typed operations take instead of an id.
struct FieldRef {
    uint16_t reg;
    uint16_t field;  // kWholeRegister for the whole register
    uint8_t position;
    uint8_t width;
    uint8_t use;  // IdUse bits
    uint32_t id;
};

}  // namespace arm
