/*
 * Decodes tagged 64-bit words into one RecordTimestamps. The top three bits of a word choose the
 * field, take stores the value and raises its presence flag, and fail throws for a repeated or
 * unknown id. Words may come in any order, and an empty vector gives a result with no flag set.
 */
#include "vuDavuvFPGA_cpp/TimestampUtilities.h"

#include "support/status/Exception.h"
#include "support/status/jsonz.h"

namespace vuDavuvFPGA {

namespace {

// For example, 0x4000000000000005 has id 2 and value 5, a reference trigger at 5.
constexpr unsigned kIdShift = 61;
constexpr uint64_t kValueMask = (uint64_t{1} << kIdShift) - 1;
constexpr double kOffsetScale = 1.0 / (1u << 27);

[[noreturn]] void fail(const char* message) {
    vuerr::Status status;
    if (status.setCodeWithContext(
            vuerr::kSoftwareFault,
            vuerr::ErrorContext{"vuDavuvFPGA_cpp/TimestampUtilities", __LINE__,
                                vuerr::libraryComponentName(),
                                "nVUAPALS100_tStatus_kSoftwareFault"})) {
        jsonz_addString(status.appendCursor(2), "msg", message, status.growHandler());
    }
    vuerr::Exception error(status);
    status.release();
    throw error;
}

template <typename T>
void take(bool& present, T& field, T value, const char* duplicate) {
    // The flag, not the value, marks a duplicate, since 0 is a valid timestamp.
    if (present) fail(duplicate);
    field = value;
    present = true;
}

}  // namespace

RecordTimestamps decodeRecordTimestamps(const std::vector<uint64_t>& words) {
    RecordTimestamps result;
    for (const uint64_t word : words) {
        const uint64_t value = word & kValueMask;
        switch (word >> kIdShift) {
            case 1:
                take(result.hasStartTrigger, result.startTrigger, value,
                     "Start trigger timestamp must be unique!");
                break;
            case 2:
                take(result.hasReferenceTrigger, result.referenceTrigger, value,
                     "Reference trigger timestamp must be unique!");
                break;
            case 3:
                // The low 32 bits are read as a signed number and scaled by 2^-27: 0x04000000
                // gives 0.5 and 0xFC000000 gives -0.5.
                take(result.hasSubSampleReferenceOffset, result.subSampleReferenceOffset,
                     static_cast<int32_t>(static_cast<uint32_t>(word)) * kOffsetScale,
                     "Sub-sample reference trigger timestamp must be unique!");
                break;
            case 4:
                take(result.hasSynchronizedReferenceTrigger, result.synchronizedReferenceTrigger,
                     value, "Synchronized reference trigger timestamp must be unique!");
                break;
            default:
                // Ids 0, 5, 6 and 7 end here, so an all-zero word is refused as well.
                fail("Invalid timestamp ID!");
        }
    }
    return result;
}

}  // namespace vuDavuvFPGA
