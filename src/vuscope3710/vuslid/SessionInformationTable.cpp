// The shared session table.
#include "vuslid/SessionInformationTable.h"

#include <cstring>

#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

// Keeps records back to back behind a four-byte size word in shared memory. A walk starts at
// begin(), which holds the size against the memory, calls check() before a record is read, and
// stops at end(). append() and erase() rewrite the size word around their copying, so the lock
// must be held throughout.
constexpr uint64_t kSizeWord = sizeof(uint32_t);

bool corrupt(vuerr::Status& status) {
    VUSLID_RAISE(status, kValueNotSupported,
                 SidlEntry::elaboration("Oversized session information table data section"));
    return false;
}

}  // namespace

uint32_t SessionInformationTable::dataSize() noexcept {
    uint32_t size = 0;
    if (memory_->size() >= kSizeWord) std::memcpy(&size, memory_->data(), kSizeWord);
    return size;
}

void SessionInformationTable::setDataSize(uint32_t size) noexcept {
    std::memcpy(memory_->data(), &size, kSizeWord);
}

void SessionInformationTable::initialise(vuerr::Status& status) {
    // A memory that already has the word is left as it is, which keeps the records other processes
    // wrote.
    if (status.isError() || memory_->size() >= kSizeWord) return;
    memory_->ensureSize(kSizeWord, status);
    if (!status.isError()) setDataSize(0);
}

uint8_t* SessionInformationTable::begin(vuerr::Status& status) {
    if (status.isError()) return nullptr;
    // The sum is 64-bit and cannot wrap: a size of 0xFFFFFFFF gives 0x100000003, which is compared
    // as such.
    if (memory_->size() < kSizeWord || kSizeWord + dataSize() > memory_->size()) {
        corrupt(status);
        return nullptr;
    }
    return memory_->data() + kSizeWord;
}

uint8_t* SessionInformationTable::end() noexcept {
    if (memory_->size() < kSizeWord) return memory_->data();
    const uint64_t size = dataSize();
    // A size beyond the memory is refused by begin(); never point past it.
    return memory_->data() + kSizeWord + (kSizeWord + size <= memory_->size() ? size : 0);
}

bool SessionInformationTable::check(const uint8_t* at, vuerr::Status& status) {
    if (status.isError()) return false;
    const uint8_t* last = end();
    // With an oversized data size end() falls back to the first record's place, so every position
    // is refused here.
    if (at < memory_->data() + kSizeWord || at >= last ||
        !SessionInfoView::isValid(at, static_cast<uint64_t>(last - at)))
        return corrupt(status);
    return true;
}

void SessionInformationTable::append(const uint8_t* record, vuerr::Status& status) {
    if (status.isError()) return;
    const uint32_t length = SessionInfoView(record).length();
    const uint64_t size = dataSize();
    // The size word holds 32 bits: 0xFFFFFFF0 bytes plus a record of 16 would store 0.
    if (size + length >= (uint64_t{1} << 32)) {
        corrupt(status);
        return;
    }
    memory_->ensureSize(kSizeWord + size + length, status);
    if (status.isError()) return;
    std::memcpy(memory_->data() + kSizeWord + size, record, length);
    // Written last, so the record counts only once its bytes are in place.
    setDataSize(static_cast<uint32_t>(size + length));
}

uint8_t* SessionInformationTable::erase(uint8_t* position, vuerr::Status& status) {
    if (!check(position, status)) return end();
    const uint32_t length = SessionInfoView(position).length();
    // Taken before the size shrinks; afterwards end() would return position.
    uint8_t* last = end();
    const uint32_t offset = static_cast<uint32_t>(position - (memory_->data() + kSizeWord));
    const uint32_t size = dataSize();
    // The table first ends at the record, so that a process killed while the
    // rest moves leaves whole records behind (those after it are lost).
    setDataSize(offset);
    // For records of 40, 60 and 20 bytes, erasing the second sets the size to 40, moves 20 bytes
    // down and ends at 60.
    std::memmove(position, position + length, static_cast<size_t>(last - (position + length)));
    setDataSize(size - length);
    return position;
}

}  // namespace vuslid
