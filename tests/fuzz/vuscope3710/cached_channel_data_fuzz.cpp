// Fuzz target of the cached channel data: arbitrary waveform records (counts,
// gains, offsets, NaN and infinite samples), channel lists with repeats and
// every sample type code. Memory is sized exactly, so any over-read or
// over-write is caught; only the cache's statuses may come out and no record
// claims more samples than were asked for.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vuDavuvCommon/CachedChannelData.h"

namespace {

// Runs up to 64 operations on one cache, the low two bits of each op byte choosing store,
// retrieve, clear or the enable switch. The cache lives through all steps, so a retrieve meets
// whatever earlier stores left, perhaps for other channels, types or counts. Input supplies the
// arguments and yields zeros once the data runs out, so a step that has begun can always finish.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    template <typename T>
    T take() {
        T value{};
        // The inner min keeps the subtraction from wrapping once at_ has passed the end. With 3
        // bytes left, an int32_t gets those 3 and a zero byte.
        const size_t n = std::min(sizeof(T), size_ - std::min(at_, size_));
        if (n != 0) std::memcpy(&value, data_ + at_, n);
        // Advances by the full size even after a partial read, so at_ may exceed size_; empty()
        // therefore tests with >=.
        at_ += sizeof(T);
        return value;
    }
    void fill(void* to, size_t bytes) {
        auto* out = static_cast<uint8_t*>(to);
        for (size_t i = 0; i < bytes; ++i) out[i] = take<uint8_t>();
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr int32_t kTypes[] = {1, 2, 4, 8, 1000, 1001, 1002, 1003, 0, -1, 3};

std::vector<uint32_t> channelList(Input& in) {
    std::vector<uint32_t> channels(in.take<uint8_t>() % 5);
    for (uint32_t& c : channels) c = in.take<uint8_t>() % 6;
    return channels;
}

bool allowed(ViStatus status) {
    const auto code = static_cast<uint32_t>(status);
    return code == 0 || code == 0xBFFA000F || code == 0xBFFA4027 || code == 0xBFFF003C;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    vuscopecommon::tCachedChannelData cache;
    cache.setEnabled(true);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const uint8_t op = in.take<uint8_t>();
        // Op 45 is a retrieve (45 & 3 = 1) with type index 11 % 11 = 0, the code 1.
        const int32_t type = kTypes[(op >> 2) % std::size(kTypes)];
        const size_t elementSize = vuscopecommon::sampleElementSize(type);
        switch (op & 3) {
            case 0: {
                const std::vector<uint32_t> channels = channelList(in);
                const uint64_t numSamples = in.take<uint8_t>() % 48;
                // The remainder keeps its sign, so the count runs from -5 to 5; a negative one
                // reaches store() unchanged while the arrays are sized as for 0.
                const int32_t numWaveforms = in.take<int8_t>() % 6;
                const size_t waveforms = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
                std::vector<std::vector<uint8_t>> blocks(waveforms);
                // The extra element keeps data() non-null when there are no waveforms.
                std::vector<void*> pointers(waveforms + 1, nullptr);
                std::vector<vuscopecommon::WaveformInfoRecord> records(waveforms + 1);
                for (size_t k = 0; k < waveforms; ++k) {
                    blocks[k].resize(numSamples * elementSize);
                    in.fill(blocks[k].data(), blocks[k].size());
                    pointers[k] = blocks[k].empty() ? nullptr : blocks[k].data();
                    // Taken raw, so the count may be negative or larger than the block; the check
                    // after retrieve() catches it if it comes back out that way.
                    records[k].sampleCount = in.take<int32_t>();
                    records[k].gain = in.take<double>();
                    records[k].offset = in.take<double>();
                }
                cache.store(channels, numSamples, numWaveforms, type, pointers.data(), records.data());
                break;
            }
            case 1: {
                const std::vector<uint32_t> channels = channelList(in);
                const uint64_t numSamples = in.take<uint8_t>() % 64;
                std::vector<uint8_t> buffer(channels.size() * numSamples * elementSize);
                std::vector<vuscopecommon::WaveformInfoRecord> records(channels.size());
                const ViStatus status = cache.retrieve(
                    channels, numSamples, type, buffer.empty() ? nullptr : buffer.data(),
                    records.empty() ? nullptr : records.data());
                if (!allowed(status)) std::abort();
                // Checked after a refused retrieve as well, so a failure must not leave a bad
                // count behind either.
                for (const auto& r : records) {
                    if (r.sampleCount < 0 || static_cast<uint64_t>(r.sampleCount) > numSamples) {
                        std::abort();
                    }
                }
                break;
            }
            case 2: cache.clear(); break;
            default: cache.setEnabled((op & 0x80) == 0); break;
        }
    }
    return 0;
}
