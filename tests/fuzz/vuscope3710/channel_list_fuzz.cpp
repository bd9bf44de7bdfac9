// Fuzz target of the channel-list grammar over one device "Dev1" with the
// channels 0..3: only the grammar's status codes may come out, and a
// successful parse selects each channel at most once.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "vuslid/FullyQualifiedChannelParser.h"

namespace {

// Parses the whole input as one list, with this fixed name table answering the parser's lookups,
// then reads the selection back. The status is kept as a flag, released and reset before the
// getters run, so their result is not mixed up with the parse's. Both getters also run after a
// rejected list.
class FourChannels : public vuslid::iRepCapInfo {
  public:
    int32_t indexOf(const char* name) const override {
        for (int32_t i = 0; i < 4; ++i)
            if (strcasecmp(kNames[i], name) == 0) return i;
        return -1;
    }
    const char* nameOf(uint32_t index) const override { return index < 4 ? kNames[index] : ""; }
    const char* nameList() const override { return "0,1,2,3"; }
    uint32_t count() const override { return 4; }

  private:
    static constexpr const char* kNames[4] = {"0", "1", "2", "3"};
};

bool expected(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0: case 0xBFFA0054: case 0xBFFA0020: case 0xBFFA003E: case 0xBFFA917F:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser gets c_str(), so a NUL byte in the input ends the list there.
    const std::string list(reinterpret_cast<const char*>(data), size);
    const FourChannels info;
    vuerr::Status status;
    vuslid::FullyQualifiedChannelParser parser("Dev1", &info, status);
    parser.parse(list.c_str(), true, status);
    if (!expected(status.code)) std::abort();
    const bool parsed = status.code == 0;
    status.release();
    status = vuerr::Status();

    vuhtl::Vector<uint32_t> indices;
    parser.getChannelIndices("Dev1", indices, status);
    // Holds after a rejected list too: reading the indices must succeed and give at most 4.
    if (status.code != 0 || indices.size() > 4) std::abort();
    if (parsed) {
        bool seen[4] = {};
        for (const uint32_t index : indices) {
            // The range test comes first because it guards the read of seen.
            if (index >= 4 || seen[index]) std::abort();
            seen[index] = true;
        }
    }
    vuhtl::String qualified;
    parser.getQualifiedChannelList(qualified, status);
    status.release();
    return 0;
}
