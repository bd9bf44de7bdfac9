// One record of the shared session table as it lies in the shared memory
// (little-endian, unaligned): the device, the session and its owner, its
// auto-close rules, channels, priority, tokens and the two resource names.
#pragma once

#include <cstdint>
#include <memory>

#include "support/status/Status.h"
#include "vuslid/ProcessChecker.h"

namespace vuslid {

// Tokens travel as two 8-byte values: tokens 0 and 1, tokens 2 and 3.
struct SessionTokens {
    uint64_t low = 0;
    uint64_t high = 0;
};

// A session as its opener describes it; the names are UTF-8, a null parent
// name is empty.
struct SessionDescription {
    static constexpr uint64_t kNoParent = 0xFFFFFFFF;

    uint64_t session = 0;
    uint64_t parent = kNoParent;
    int32_t coexistence = 0;  // 1: may overlap sessions of its own process
    int32_t autoClose = 0;    // 0 never, 1 from the same process, 2 from any
    int32_t kind = 0;
    uint64_t channelMask = 0;
    uint64_t channelCount = 0;
    int32_t priority = 0;
    SessionTokens tokens;
    const char* resourceName = nullptr;
    const char* parentResourceName = nullptr;
};

// What a record holds: the session on a device, its owner and the process
// that recorded it.
struct SessionRecord {
    uint8_t deviceId[16] = {};
    ProcessIdentity owner;
    ProcessIdentity recorder;
    SessionDescription description;
};

class SessionInfoView {
  public:
    // Size of the fixed part; the names follow it.
    static constexpr uint32_t kHeaderSize = 136;

    explicit SessionInfoView(const uint8_t* record) noexcept : record_(record) {}

    // A new record (zero-filled, then the fields and names); null with
    // 0xBFFA0056 without memory. Its length is length(record.get()).
    static std::unique_ptr<uint8_t[]> create(const SessionRecord& fields, vuerr::Status& status);

    // Whether the bytes at record, which has available bytes before the end of
    // the data, form a record: a length at least the header and two NULs and
    // within available, the first name's offset 0, and both names ending with
    // a NUL inside the record.
    static bool isValid(const uint8_t* record, uint64_t available) noexcept;

    uint32_t length() const noexcept { return read<uint32_t>(0); }
    const uint8_t* deviceId() const noexcept { return record_ + 8; }
    bool sameDevice(const uint8_t* id) const noexcept;
    uint64_t session() const noexcept { return read<uint64_t>(24); }
    // What proves an end (ProcessLiveness.h): the recorder's pid namespace
    // and start time at offsets 4 and 84; the owner's start time at 132 where
    // it runs in the recorder's namespace (0 otherwise), all of it the
    // recorder's where the owner is the same process.
    ProcessIdentity owner() const noexcept {
        ProcessIdentity owner{read<int64_t>(32), read<uint64_t>(40)};
        const ProcessIdentity recorded = recorder();
        if (owner.processId == recorded.processId && owner.instance == recorded.instance)
            return recorded;
        owner.startTicks = read<uint32_t>(132);
        if (owner.startTicks != 0) owner.pidNamespace = recorded.pidNamespace;
        return owner;
    }
    ProcessIdentity recorder() const noexcept {
        return {read<int64_t>(48), read<uint64_t>(56), read<uint32_t>(4), read<uint32_t>(84)};
    }
    uint64_t parent() const noexcept { return read<uint64_t>(64); }
    bool hasParent() const noexcept { return (parent() & 0xFFFFFFFF) != 0xFFFFFFFF; }
    int32_t coexistence() const noexcept { return read<int32_t>(72); }
    int32_t autoClose() const noexcept { return read<int32_t>(76); }
    int32_t kind() const noexcept { return read<int32_t>(80); }
    uint64_t channelMask() const noexcept { return read<uint64_t>(88); }
    uint64_t channelCount() const noexcept { return read<uint64_t>(96); }
    int32_t priority() const noexcept { return read<int32_t>(104); }
    uint32_t token(int i) const noexcept { return read<uint32_t>(108 + 4 * i); }
    const char* resourceName() const noexcept {
        return reinterpret_cast<const char*>(record_ + kHeaderSize + read<uint32_t>(124));
    }
    const char* parentResourceName() const noexcept {
        return reinterpret_cast<const char*>(record_ + kHeaderSize + read<uint32_t>(128));
    }

    // Sets the parent field of a record in place.
    static void setParent(uint8_t* record, uint64_t parent) noexcept;

  private:
    template <typename T>
    T read(uint32_t offset) const noexcept;

    const uint8_t* record_;
};

bool operator==(const ProcessIdentity& a, const ProcessIdentity& b) noexcept;

}  // namespace vuslid
