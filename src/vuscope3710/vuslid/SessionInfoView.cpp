// Records of the shared session table.
#include "vuslid/SessionInfoView.h"

#include <cstring>
#include <new>

#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

template <typename T>
void put(uint8_t* record, uint32_t offset, T value) noexcept {
    // The argument's type fixes how many bytes are written, hence the casts in create(). Copying
    // bytes also permits offsets such as 108, which is no multiple of 8.
    std::memcpy(record + offset, &value, sizeof value);
}

}  // namespace

template <typename T>
T SessionInfoView::read(uint32_t offset) const noexcept {
    T value;
    std::memcpy(&value, record_ + offset, sizeof value);
    return value;
}

// The template's body is only in this source file, so other files can link read() for just these
// four types.
template uint32_t SessionInfoView::read<uint32_t>(uint32_t) const noexcept;
template int32_t SessionInfoView::read<int32_t>(uint32_t) const noexcept;
template uint64_t SessionInfoView::read<uint64_t>(uint32_t) const noexcept;
template int64_t SessionInfoView::read<int64_t>(uint32_t) const noexcept;

bool operator==(const ProcessIdentity& a, const ProcessIdentity& b) noexcept {
    // The namespace and start ticks are left out: they serve to prove a process's end, and an
    // identity may lack them (0) yet name the same instance.
    return a.processId == b.processId && a.instance == b.instance;
}

bool SessionInfoView::sameDevice(const uint8_t* id) const noexcept {
    return std::memcmp(deviceId(), id, 16) == 0;
}

std::unique_ptr<uint8_t[]> SessionInfoView::create(const SessionRecord& fields,
                                                   vuerr::Status& status) {
    if (status.isError()) return nullptr;
    const SessionDescription& d = fields.description;
    const char* name = d.resourceName != nullptr ? d.resourceName : "";
    const char* parentName = d.parentResourceName != nullptr ? d.parentResourceName : "";
    const size_t n = std::strlen(name);
    const size_t m = std::strlen(parentName);
    // Each name is stored with its NUL: "abc" and "" take 4 + 1 = 5 bytes after the header. The
    // sum is 64-bit so that an oversized record is caught before the length is narrowed.
    const uint64_t length = uint64_t{kHeaderSize} + n + 1 + m + 1;
    std::unique_ptr<uint8_t[]> record;
    // A length beyond 32 bits leaves record null and is reported as out of memory. The trailing ()
    // zeroes the buffer, so a field skipped below reads as 0.
    if (length <= UINT32_MAX) record.reset(new (std::nothrow) uint8_t[length]());
    if (!record) {
        VUSLID_RAISE(status, kOutOfMemory);
        return nullptr;
    }
    uint8_t* r = record.get();
    put(r, 0, static_cast<uint32_t>(length));
    put(r, 4, fields.recorder.pidNamespace);
    put(r, 84, fields.recorder.startTicks);
    std::memcpy(r + 8, fields.deviceId, 16);
    put(r, 24, d.session);
    put(r, 32, fields.owner.processId);
    put(r, 40, fields.owner.instance);
    put(r, 48, fields.recorder.processId);
    put(r, 56, fields.recorder.instance);
    put(r, 64, d.parent);
    put(r, 72, d.coexistence);
    put(r, 76, d.autoClose);
    put(r, 80, d.kind);
    put(r, 88, d.channelMask);
    put(r, 96, d.channelCount);
    put(r, 104, d.priority);
    put(r, 108, d.tokens.low);
    put(r, 116, d.tokens.high);
    put(r, 124, uint32_t{0});
    put(r, 128, static_cast<uint32_t>(n + 1));
    // The record holds one pid namespace, the recorder's at offset 4. Start ticks of an owner from
    // another namespace couldn't be matched to it, so they stay 0.
    if (fields.owner.pidNamespace != 0 && fields.owner.pidNamespace == fields.recorder.pidNamespace)
        put(r, 132, fields.owner.startTicks);
    std::memcpy(r + kHeaderSize, name, n + 1);
    std::memcpy(r + kHeaderSize + n + 1, parentName, m + 1);
    return record;
}

bool SessionInfoView::isValid(const uint8_t* record, uint64_t available) noexcept {
    if (available < kHeaderSize + 2) return false;
    const SessionInfoView view(record);
    const uint64_t length = view.length();
    // The stored length is checked against the bytes at hand before the names are scanned.
    if (length < kHeaderSize + 2 || length > available) return false;
    if (view.read<uint32_t>(124) != 0) return false;
    const uint64_t names = length - kHeaderSize;
    const uint64_t second = view.read<uint32_t>(128);
    // The second name needs at least its NUL inside the record. For "abc" and "", names is 5 and
    // second is 4, leaving one byte.
    if (second == 0 || second >= names) return false;
    const auto* text = reinterpret_cast<const char*>(record + kHeaderSize);
    // Each name's only NUL is its last byte.
    return strnlen(text, second) == second - 1 &&
           strnlen(text + second, names - second) == names - second - 1;
}

// Overwrites the fixed-width handle in place; the parent's name at the record's end stays as
// create() wrote it.
void SessionInfoView::setParent(uint8_t* record, uint64_t parent) noexcept {
    put(record, 64, parent);
}

}  // namespace vuslid
