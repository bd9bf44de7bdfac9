// Timestamp word vectors of any length: decoding returns or fails with -52003
// only, and what it returns matches the words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "support/status/Exception.h"
#include "support/status/Status.h"
#include "vuDavuvFPGA_cpp/TimestampUtilities.h"

// The whole input becomes one vector before decoding, so a single call covers both the length of
// the vector and the content of its words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::Input input(data, size);
    std::vector<uint64_t> words;
    while (!input.empty()) words.push_back(input.word());
    try {
        const vuDavuvFPGA::RecordTimestamps result = vuDavuvFPGA::decodeRecordTimestamps(words);
        // Reached only when decoding did not throw, so each word must carry an id of 1 to 4 in its
        // top three bits: 0x2000000000000000 gives 1, while 0 or 5 aborts.
        for (const uint64_t word : words) {
            const uint64_t id = word >> 61;
            if (id < 1 || id > 4) std::abort();
        }
        // The range is half open: -16.0 passes, 16.0 aborts.
        if (result.hasSubSampleReferenceOffset &&
            (result.subSampleReferenceOffset < -16.0 || result.subSampleReferenceOffset >= 16.0)) {
            std::abort();
        }
    } catch (const vuerr::ExceptionBase& error) {
        if (error.code() != vuerr::kSoftwareFault) std::abort();
    }
    return 0;
}
