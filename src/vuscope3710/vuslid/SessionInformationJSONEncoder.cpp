// The open-sessions report.
#include "vuslid/SessionInformationJSONEncoder.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "support/status/jsonz.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

// Turns session records into the JSON text of the open-sessions report. The entry function
// resolves the device, takes the manager's lock and collects pointers to the live records; the
// encoder then builds the text in a buffer that grows on demand and copies it out once its length
// is known. The writing steps hand a cursor from one to the next, and a null cursor stands for
// failed memory, which is raised as an error after the last session.
const char* coexistenceName(int32_t value) {
    switch (value) {
        case 0: return "respectAutoCloseBehavior";
        case 1: return "allowSessionOverlapSameProcess";
        default: return "";
    }
}

const char* autoCloseName(int32_t value) {
    switch (value) {
        case 0: return "never";
        case 1: return "fromSameProcess";
        case 2: return "fromAnyProcess";
        default: return "";
    }
}

// An in-place JSON text that doubles its buffer when it must grow.
class JsonText {
  public:
    static constexpr size_t kInitialSize = 256;

    char* start() {
        buffer_.reset(new (std::nothrow) char[kInitialSize]());
        if (!buffer_) return nullptr;
        size_ = kInitialSize;
        return jsonz_initBuffer(buffer_.get(), size_, "{}");
    }
    // The handler keeps a pointer to this object, so the JsonText must stay where it is while the
    // handler is in use.
    jsonz_GrowHandler grower() {
        return {[](char* cursor, void* user) { return static_cast<JsonText*>(user)->grow(cursor); },
                this};
    }
    const char* text() const { return buffer_.get(); }

  private:
    char* grow(char* cursor) {
        // The offset is taken before the old buffer is freed, because the cursor points into it;
        // writing goes on at the same offset in the larger buffer.
        const size_t offset = static_cast<size_t>(cursor - buffer_.get());
        std::unique_ptr<char[]> larger(new (std::nothrow) char[2 * size_]());
        if (!larger) return nullptr;
        // Growing from 256 to 512 copies bytes 0 to 254; byte 255 stays zero from the allocation
        // and becomes ordinary space.
        std::memcpy(larger.get(), buffer_.get(), size_ - 1);  // all but the sentinel
        buffer_ = std::move(larger);
        size_ *= 2;
        jsonz_initBuffer(buffer_.get(), size_, nullptr);
        return buffer_.get() + offset;
    }

    std::unique_ptr<char[]> buffer_;
    size_t size_ = 0;
};

// Appends the session's object to the array at cursor; null without memory.
char* writeSession(char* cursor, const SessionInfoView& record, const jsonz_GrowHandler& grow) {
    char* c = jsonz_addObject(cursor, nullptr, grow);
    // Under a parent, the object carries the parent's name and no channels, since it stands for
    // all reported sessions of that parent.
    c = jsonz_addString(c, "resourceName",
                        record.hasParent() ? record.parentResourceName() : record.resourceName(),
                        grow);
    if (!record.hasParent()) {
        char* channels = jsonz_addArray(c, "channels", grow);
        const uint64_t mask = record.channelMask();
        // Bits become channel numbers in ascending order, written as strings: mask 0b101 gives "0"
        // and "2".
        for (int bit = 0; bit < 64 && channels != nullptr; ++bit)
            if (mask & (uint64_t{1} << bit))
                channels = jsonz_addString(channels, nullptr, std::to_string(bit).c_str(), grow);
        c = jsonz_closeArray(channels);
        // Compares the number of set bits with the count: mask 0b11 gives true for a channelCount
        // of 2 and false for 4.
        c = jsonz_addBool(
            c, "usesAllChannels",
            static_cast<uint64_t>(std::popcount(mask)) == record.channelCount(), grow);
    }
    c = jsonz_addString(c, "coexistenceBehavior", coexistenceName(record.coexistence()), grow);
    c = jsonz_addString(c, "autoCloseBehavior", autoCloseName(record.autoClose()), grow);
    char* tokens = jsonz_addArray(c, "tokens", grow);
    for (int i = 0; i < 4; ++i) tokens = jsonz_addUnsignedInt(tokens, nullptr, record.token(i), grow);
    c = jsonz_closeArray(tokens);
    c = jsonz_addInt(c, "priority", record.priority(), grow);
    c = jsonz_addInt(c, "processID", static_cast<int32_t>(record.owner().processId), grow);
    return jsonz_closeObject(c);
}

}  // namespace

void SessionInformationJSONEncoder::encode(const uint8_t* const* first, const uint8_t* const* last,
                                           char* buffer, uint64_t bufferSize,
                                           uint64_t& requiredSize, vuerr::Status& status) {
    if (status.isError()) return;
    JsonText json;
    const jsonz_GrowHandler grow = json.grower();
    char* cursor = json.start();
    cursor = jsonz_addUnsignedInt(cursor, "formatVersion", 2, grow);
    cursor = jsonz_addUnsignedInt(cursor, "oldestCompatibleFormatVersion", 2, grow);
    cursor = jsonz_addArray(cursor, "sessions", grow);
    // The sessions opened under one parent session are that parent's: once.
    std::set<uint64_t> parents;
    for (const uint8_t* const* at = first; at != last && cursor != nullptr; ++at) {
        const SessionInfoView record(*at);
        // The first record of a parent speaks for it, with its own tokens, priority and process.
        // Records with parents 7, 7 and none give two objects.
        if (record.hasParent() && !parents.insert(record.parent() & 0xFFFFFFFF).second) continue;
        cursor = writeSession(cursor, record, grow);
    }
    if (cursor == nullptr) {
        VUSLID_RAISE(status, kMemoryFull);
        return;
    }
    const uint64_t length = std::strlen(json.text());
    // Set before the buffer is looked at, so a caller whose buffer is too small still learns the
    // size to allocate.
    requiredSize = length + 1;
    if (bufferSize == 0) return;
    if (bufferSize < length + 1 || buffer == nullptr) {
        VUSLID_RAISE(status, kOutOfMemory);
        return;
    }
    std::memcpy(buffer, json.text(), length + 1);
}

void encodeOpenSessionsInformation(DeviceInformationRetrieverInterface& retriever,
                                   SessionInformationManager& manager, const char* name,
                                   char* buffer, uint64_t bufferSize, uint64_t& requiredSize,
                                   vuerr::Status& status) {
    requiredSize = 0;
    if (status.isError()) return;
    const DeviceInformation device = retriever.retrieve(name, status);
    if (status.isError()) return;
    ScopedLock guard(manager, status);
    if (status.isError()) return;
    // The pointers lead into the shared memory, so the guard has to last until the text is
    // finished.
    std::vector<const uint8_t*> records;
    manager.getSessions(guard, device.identifier, records, status);
    if (status.isError()) return;
    uint64_t required = 0;
    SessionInformationJSONEncoder().encode(records.data(), records.data() + records.size(), buffer,
                                           bufferSize, required, status);
    requiredSize = required;
}

}  // namespace vuslid
