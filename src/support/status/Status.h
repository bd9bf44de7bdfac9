// The status record every function of the stack reports through: a code (first
// error wins) and a JSON error context kept in a growable jsonz buffer.
#pragma once

#include <cstdint>

#include "support/status/jsonz.h"
#include "vuStatus.h"

namespace vuerr {

class Status;

// Default buffer management: size 0 frees; otherwise grows to
// max(512, next power of two >= size) and keeps the text ("{}" when none).
bool defaultStatusAllocator(vuStatus* status, int32_t size);

// Where an error was raised; built on the stack at each raise site.
struct ErrorContext {
    const char* file;
    uint32_t line;
    const char* component;      // may be null
    const char* errorConstant;  // symbolic name of the code
};

// Platform status codes of the support runtime.
enum PlatformCode : int32_t {
    kMemoryFull = -52000,          // "vuapalerr_memoryFull"
    kFeatureUnsupported = -52002,  // "vuapalerr_featureUnsupported"
    kSoftwareFault = -52003,       // "vuapalerr_softwareFaultAPALInternalUseOnly"
    kInvalidParameter = -52005,    // "vuapalerr_invalidParameter"
    kResourceNotFound = -52006,    // "vuapalerr_resourceNotFound"
    kWaitTimedOut = -52007,
    kOsFault = -52008,  // "vuapalerr_osFault"
    kSemaphoreDoesNotExist = -52010,
    kObjectNameCollision = -52013,  // "vuapalerr_objectNameCollision"
    kSemaphoreWaitFailed = -52015,
    kThreadAlreadyRunning = -52016,
    kVersionPairInconsistent = -52018,  // a peer version below its oldest compatible one
    kBufferTooSmall = -52019,           // a caller's buffer cannot hold the result
    kMultibyteConversionFailed = -52027,
    kTranslationFormatUnsupported = -52029,
};

// The driver's code of an internal software error, which an exception that
// carries no status reports.
inline constexpr int32_t kInternalSoftwareError = static_cast<int32_t>(0xBFFA4001u);

// A plain record (layout of vuStatus); it does not free its buffer on
// destruction: the owner calls release() (allocator with size 0).
class Status : public vuStatus {
  public:
    Status() noexcept;

    bool setCode(int32_t code) noexcept;
    char* resetJson(const char* text) noexcept;
    char* appendCursor(int64_t n) noexcept;
    char* growJson(char* cursor) noexcept;
    bool setCodeWithContext(int32_t code, const ErrorContext& context, bool* ok = nullptr) noexcept;
    bool setCodeWithLocation(int32_t code, const ErrorContext& context,
                             bool* ok = nullptr) noexcept;
    bool mergeFrom(vuStatus& other, bool* ok = nullptr) noexcept;
    bool mergeCopy(const vuStatus& other, bool* ok = nullptr) noexcept;
    bool assign(const vuStatus& other) noexcept;
    // Frees the context buffer through the allocator (size 0) when there is one.
    void release() noexcept;
    // Grow handler for jsonz writers on this record's text (growJson).
    jsonz_GrowHandler growHandler() noexcept;

    bool isError() const noexcept { return code < 0; }
    const char* jsonText() const noexcept { return json; }

    static Status& from(vuStatus& status) noexcept { return static_cast<Status&>(status); }
    static const Status& from(const vuStatus& status) noexcept {
        return static_cast<const Status&>(status);
    }

  private:
    // Asks the allocator for at least size bytes; false without a buffer.
    bool reserve(int64_t size) noexcept;
    bool writeContext(const ErrorContext& context, bool withConstant) noexcept;
};
static_assert(sizeof(Status) == sizeof(vuStatus));

// A cursor into a status's context plus the grow handler that enlarges it.
// Positioned inside translator_info.ordered_data it is the ordered-data writer.
class StatusContextWriter {
  public:
    StatusContextWriter() = default;
    StatusContextWriter(char* cursor, Status* status) noexcept;

    static StatusContextWriter openForStatus(Status& status) noexcept;
    static StatusContextWriter openWithTranslator(const char* translatorName,
                                                  Status& status) noexcept;

    StatusContextWriter& addObject(const char* name) noexcept;
    StatusContextWriter& closeObject() noexcept;
    StatusContextWriter& addArray(const char* name) noexcept;
    StatusContextWriter& closeArray() noexcept;
    StatusContextWriter& addStringMember(const char* name, const char* text) noexcept;
    StatusContextWriter& addIntMember(const char* name, int32_t value) noexcept;
    StatusContextWriter& addStringUsage(const char* key, const char* text) noexcept;
    // Ordered-data entries (one unnamed object each).
    StatusContextWriter& addUsageUInt32(const char* key, uint32_t value) noexcept;
    StatusContextWriter& addUsageString(const char* key, const char* text) noexcept;
    StatusContextWriter& addInt32Usage(const char* key, int32_t value) noexcept;
    // The number as a JSON string ("%lu"), value_type "uint64_t".
    StatusContextWriter& addUsageUInt64(const char* key, uint64_t value) noexcept;
    StatusContextWriter& addUsageDouble(const char* key, double value) noexcept;
    StatusContextWriter& addAttributeUsage(uint32_t identifier, const char* channelName) noexcept;
    StatusContextWriter& addElaboration(const char* key) noexcept;
    StatusContextWriter& addComment(const char* text) noexcept;

    char* cursor() const noexcept { return cursor_; }
    void setCursor(char* cursor) noexcept { cursor_ = cursor; }
    const jsonz_GrowHandler& growHandler() const noexcept { return grow_; }
    explicit operator bool() const noexcept { return cursor_ != nullptr; }

  private:
    char* cursor_ = nullptr;
    jsonz_GrowHandler grow_{};
};

// errno captured at construction, with its message (GNU strerror_r).
struct ErrnoInfo {
    ErrnoInfo() noexcept;
    int32_t value;
    char buffer[256];
    const char* message;
};

// Appends "internal_error" {"api":"errno","code":n,"string":message}.
StatusContextWriter& addErrnoContext(StatusContextWriter& writer, const ErrnoInfo& info) noexcept;

}  // namespace vuerr

namespace vuxlator::json1 {

using OrderedDataWriter = vuerr::StatusContextWriter;

// Positions a writer inside translator_info.ordered_data for translatorName;
// its cursor is null when the context belongs to another translator or on
// lack of memory.
OrderedDataWriter beginOrderedData(const char* translatorName, vuerr::Status& status) noexcept;

// Engineering notation ("2.500000e-3", "250.0e-3", "1.0"); always NUL-terminated.
void formatEngineeringDouble(char* buffer, size_t size, int32_t precision, double value) noexcept;

}  // namespace vuxlator::json1
