/*
 * Keeps a private copy of fetched waveforms in a vector sorted by channel and serves them again,
 * converted to the sample type asked for. store drops a channel's old entry, copies the new
 * samples into an owned block and inserts the entry at its sorted place; retrieve finds entries by
 * binary search and converts from the one stored category. A failed allocation is remembered in
 * status_ and stops retrieve until clear. The class does no locking, so callers must keep store,
 * clear and retrieve from overlapping.
 */
#include "vuDavuvCommon/CachedChannelData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

// The nothrow form reports lack of memory as null, which store turns into a status; its blocks
// match the ::operator delete in freeEntry.
void* defaultAllocate(size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

// Passed by reference through the conversions: it enters with the stored gain and offset and
// leaves with those that fit the converted samples, where volts = sample * gain + offset.
struct Scaling {
    double gain;
    double offset;
};

// Integer to integer of another width: the value keeps its place in the full
// scale, the gain follows so that sample * gain is unchanged.
template <typename From, typename To>
void convertInteger(const From* src, To* dst, size_t len, Scaling& scaling) noexcept {
    // digits leaves out the sign bit, so adding 1 gives the full width of 8, 16 or 32.
    constexpr int fromBits = std::numeric_limits<From>::digits + 1;
    constexpr int toBits = std::numeric_limits<To>::digits + 1;
    if constexpr (toBits > fromBits) {
        constexpr int shift = toBits - fromBits;
        // Multiplying instead of shifting keeps negative samples well defined. From int8 to int16
        // the factor is 256: sample 5 with gain 0.5 becomes 1280 with gain 0.001953125, still 2.5.
        for (size_t i = 0; i < len; ++i) dst[i] = static_cast<To>(static_cast<To>(src[i]) * (To{1} << shift));
        scaling.gain = std::ldexp(scaling.gain, -shift);
    } else {
        constexpr int shift = fromBits - toBits;
        // Narrowing drops the low bits and rounds towards minus infinity: from int16 to int8, 1283
        // becomes 5 and -1 stays -1. The product with the new gain is therefore exact only when
        // the dropped bits were zero.
        for (size_t i = 0; i < len; ++i) dst[i] = static_cast<To>(src[i] >> shift);
        scaling.gain = std::ldexp(scaling.gain, shift);
    }
}

// Applies gain and offset to the samples and then resets them to 1 and 0, so that a caller who
// scales the result again gets the same volts: 100 with gain 0.5 and offset 2 becomes 52.
template <typename From>
void convertToVolts(const From* src, double* dst, size_t len, Scaling& scaling) noexcept {
    for (size_t i = 0; i < len; ++i) dst[i] = static_cast<double>(src[i]) * scaling.gain + scaling.offset;
    scaling = {1.0, 0.0};
}

// Volts to integers: the range [min(0, x), max(0, x)] is spread over
// 2^bits - 2 steps around its centre. NaN samples are left out of the range and
// become 0; a range that is not finite uses scale 1 and centre 0; results are
// clamped to the integer type.
template <typename To>
void quantise(const double* src, To* dst, size_t len, Scaling& scaling) noexcept {
    if (len == 0) {
        scaling = {1.0, 0.0};
        return;
    }
    // Twice the maximum, 254 for int8, makes the range symmetric. Samples 0, 100 and 508 give
    // scale 2 and centre 254, hence -127, -77 and 127; -77 * 2 + 254 is 100 again.
    constexpr double steps = 2.0 * static_cast<double>(std::numeric_limits<To>::max());
    double hi = 0.0;
    double lo = 0.0;
    for (size_t i = 0; i < len; ++i) {
        // Both limits start at 0 and comparisons with NaN are false, so zero is in the range and
        // NaN cannot enter it.
        if (src[i] > hi) hi = src[i];
        if (src[i] < lo) lo = src[i];
    }
    double scale = (hi - lo) / steps;
    double centre = (hi + lo) * 0.5;
    // An infinite sample, or a difference too large for a double, ends up here; with scale 1 the
    // clamp below still yields valid integers.
    if (!std::isfinite(scale) || !std::isfinite(centre)) {
        scale = 1.0;
        centre = 0.0;
    }
    // All samples zero or NaN leave an empty range; scale 1 avoids dividing by zero.
    if (scale == 0.0) scale = 1.0;
    constexpr double top = static_cast<double>(std::numeric_limits<To>::max());
    constexpr double bottom = static_cast<double>(std::numeric_limits<To>::min());
    for (size_t i = 0; i < len; ++i) {
        // Clamped first (NaN passes both tests unchanged), then truncated by the cast.
        double q = (src[i] - centre) / scale;
        // Casting a double outside the target's range is undefined, so both limits must be applied
        // before the cast.
        q = q < bottom ? bottom : q;
        q = q > top ? top : q;
        // Only NaN differs from itself; it has no integer value and is written as 0.
        dst[i] = q == q ? static_cast<To>(q) : To{0};
    }
    // Replaces the incoming gain and offset, which were not applied: the source samples count as
    // volts already.
    scaling = {scale, centre};
}

// Picks the conversion at compile time. The same-type test comes first, so a double to double
// request is a plain copy that keeps gain and offset.
template <typename From, typename To>
void convert(const void* src, void* dst, size_t len, Scaling& scaling) noexcept {
    const From* from = static_cast<const From*>(src);
    To* to = static_cast<To*>(dst);
    if constexpr (std::is_same_v<From, To>) {
        // retrieve passes a null destination for zero samples, and memcpy must not be given null
        // even for zero bytes.
        if (len != 0) std::memcpy(to, from, len * sizeof(From));
    } else if constexpr (std::is_same_v<To, double>) {
        convertToVolts(from, to, len, scaling);
    } else if constexpr (std::is_same_v<From, double>) {
        quantise(from, to, len, scaling);
    } else {
        convertInteger(from, to, len, scaling);
    }
}

// Second half of the run-time dispatch: convertSamples fixes the stored type and this the
// requested one. The case numbers must stay in step with cacheSampleCategory.
template <typename From>
bool convertFrom(int32_t requested, const void* src, void* dst, size_t len, Scaling& scaling) noexcept {
    switch (requested) {
        case 1: convert<From, int8_t>(src, dst, len, scaling); return true;
        case 2: convert<From, int16_t>(src, dst, len, scaling); return true;
        case 3: convert<From, int32_t>(src, dst, len, scaling); return true;
        case 4: convert<From, double>(src, dst, len, scaling); return true;
        default: return false;
    }
}

// Converts len samples of category stored into category requested.
bool convertSamples(int32_t stored, int32_t requested, const void* src, void* dst, size_t len,
                    Scaling& scaling) noexcept {
    switch (stored) {
        case 1: return convertFrom<int8_t>(requested, src, dst, len, scaling);
        case 2: return convertFrom<int16_t>(requested, src, dst, len, scaling);
        case 3: return convertFrom<int32_t>(requested, src, dst, len, scaling);
        case 4: return convertFrom<double>(requested, src, dst, len, scaling);
        default: return false;
    }
}

}  // namespace

int32_t cacheSampleCategory(int32_t sampleType) noexcept {
    switch (sampleType) {
        case kSampleInt8: return 1;
        case kSampleInt16: return 2;
        case kSampleInt32: return 3;
        case kSampleReal64: return 4;
        default: return 0;
    }
}

tCachedChannelData::tCachedChannelData(BlockAllocator allocate) noexcept
    : allocate_(allocate != nullptr ? allocate : &defaultAllocate) {}

// Entries hold raw pointers and have no destructor of their own, so the blocks must be released
// here.
tCachedChannelData::~tCachedChannelData() { clear(); }

void tCachedChannelData::freeEntry(Entry& entry) noexcept {
    ::operator delete(entry.samples);
    // Nulling the pointer makes a second call on the same entry harmless.
    entry.samples = nullptr;
}

// Leaves the enabled flag as it was; the next accepted store may choose another sample type.
void tCachedChannelData::clear() noexcept {
    for (Entry& entry : entries_) freeEntry(entry);
    entries_.freeStorage();
    storedCategory_ = 0;
    status_ = 0;
}

size_t tCachedChannelData::lowerBound(uint32_t channel) const noexcept {
    const Entry* at = std::lower_bound(entries_.begin(), entries_.end(), channel,
                                       [](const Entry& e, uint32_t c) { return e.channel < c; });
    return static_cast<size_t>(at - entries_.begin());
}

// The pointer refers into the vector, so it holds only until the next store or clear.
const tCachedChannelData::Entry* tCachedChannelData::find(uint32_t channel) const noexcept {
    const size_t at = lowerBound(channel);
    return at < entries_.size() && entries_[at].channel == channel ? &entries_[at] : nullptr;
}

int32_t tCachedChannelData::storedSamples(uint32_t channel) const noexcept {
    const Entry* entry = find(channel);
    return entry != nullptr ? entry->count : -1;
}

void tCachedChannelData::store(std::span<const uint32_t> channels, uint64_t numSamples,
                               int32_t numWaveforms, int32_t sampleType,
                               void* const* samplePointers,
                               const WaveformInfoRecord* records) noexcept {
    if (!enabled_ || records == nullptr || samplePointers == nullptr) return;
    const int32_t category = cacheSampleCategory(sampleType);
    if (category == 0) return;
    // Entries carry no type of their own, so a second type is ignored until clear; what is already
    // held stays and is still served.
    if (storedCategory_ != 0 && storedCategory_ != category) return;
    storedCategory_ = category;
    const size_t elementSize = sampleElementSize(sampleType);
    // A negative waveform count is taken as 0.
    const size_t waveforms =
        std::min(channels.size(), static_cast<size_t>(std::max(numWaveforms, 0)));
    for (size_t k = 0; k < waveforms; ++k) {
        const uint32_t channel = channels[k];
        // The index stays valid as the insertion place after the old entry is removed, because the
        // later entries move down onto it.
        size_t at = lowerBound(channel);
        if (at < entries_.size() && entries_[at].channel == channel) {
            freeEntry(entries_[at]);
            // The old block must be freed before this move overwrites its pointer. The move leaves
            // a duplicate of the last entry at the end, which the resize cuts off without freeing
            // its block.
            std::move(entries_.begin() + at + 1, entries_.end(), entries_.begin() + at);
            vuerr::Status unused;
            entries_.resize(entries_.size() - 1, unused);
        }
        const WaveformInfoRecord& record = records[k];
        // Never more than the fetch delivered behind the pointer.
        const uint64_t delivered = std::min<uint64_t>(
            numSamples, static_cast<uint64_t>(std::max(record.sampleCount, 0)));
        // With 400000 samples delivered only the first 300000 are kept, which also makes the cast
        // to int32 fit.
        const int32_t count =
            static_cast<int32_t>(std::min<uint64_t>(delivered, kMaxStoredSamples));
        Entry entry;
        entry.channel = channel;
        entry.absoluteInitialX = record.absoluteStartTime;
        entry.relativeInitialX = record.relativeStartTime;
        entry.xIncrement = record.sampleInterval;
        entry.count = count;
        entry.offset = record.offset;
        entry.gain = record.gain;
        entry.reserved1 = record.reserved0;
        entry.reserved2 = record.reserved1;
        const size_t bytes = static_cast<size_t>(count) * elementSize;
        // An empty waveform still gets an entry, with a null block, so that its timing and scaling
        // can be served.
        if (bytes != 0) {
            // A waveform the fetch gave no memory for is not kept.
            if (samplePointers[k] == nullptr) continue;
            entry.samples = allocate_(bytes);
            // Waveforms stored earlier in this call stay in the vector, but retrieve refuses them
            // all while the status is set.
            if (entry.samples == nullptr) {
                status_ = kOutOfMemory;
                return;
            }
            std::memcpy(entry.samples, samplePointers[k], bytes);
        }
        vuerr::Status status;
        entries_.pushBack(entry, status);
        const bool inserted = !status.isError();
        status.release();
        if (!inserted) {
            // The vector did not take the entry, so its block has no other owner.
            freeEntry(entry);
            status_ = kOutOfMemory;
            return;
        }
        // Moves the appended entry to its sorted place: inserting channel 3 into 0, 2, 5 goes from
        // 0, 2, 5, 3 to 0, 2, 3, 5. Binary search depends on this order.
        std::rotate(entries_.begin() + at, entries_.end() - 1, entries_.end());
    }
}

ViStatus tCachedChannelData::retrieve(std::span<const uint32_t> channels, uint64_t numSamples,
                                      int32_t sampleType, void* buffer,
                                      WaveformInfoRecord* records) const noexcept {
    if (status_ < 0) return status_;
    if (!enabled_) return status_;
    const int32_t requested = cacheSampleCategory(sampleType);
    if (requested == 0) return status_;
    if (channels.empty()) return status_;
    if (records == nullptr) return kNullPointer;
    // The spacing follows the requested type and length, not the stored count, so a short waveform
    // leaves the rest of its slot untouched.
    const uint64_t stride = numSamples * sampleElementSize(sampleType);
    ViStatus result = status_;
    // Keeps the first error only; the loop goes on, so the remaining channels are still served.
    const auto fail = [&result](ViStatus code) {
        if (result >= 0) result = code;
    };
    for (size_t k = 0; k < channels.size(); ++k) {
        WaveformInfoRecord& out = records[k];
        const Entry* entry = find(channels[k]);
        if (entry == nullptr) {
            out = WaveformInfoRecord{};
            continue;
        }
        // Set before the checks, so a channel that fails below reports its stored scaling and zero
        // samples; its other record fields keep the caller's values.
        out.offset = entry->offset;
        out.gain = entry->gain;
        out.sampleCount = 0;
        const size_t len = static_cast<size_t>(
            std::min<uint64_t>(numSamples, static_cast<uint64_t>(entry->count)));
        // A missing buffer matters only if there are samples to write; an empty entry passes.
        if (len != 0 && (buffer == nullptr || entry->samples == nullptr)) {
            fail(kNullPointer);
            continue;
        }
        void* dst = len != 0 ? static_cast<std::byte*>(buffer) + k * stride : nullptr;
        Scaling scaling{out.gain, out.offset};
        if (!convertSamples(storedCategory_, requested, entry->samples, dst, len, scaling)) {
            fail(kUnknownCachedSampleType);
            continue;
        }
        out.gain = scaling.gain;
        out.offset = scaling.offset;
        out.absoluteStartTime = entry->absoluteInitialX;
        out.relativeStartTime = entry->relativeInitialX;
        out.sampleInterval = entry->xIncrement;
        out.reserved0 = entry->reserved1;
        out.reserved1 = entry->reserved2;
        out.sampleCount = static_cast<int32_t>(len);
    }
    return result;
}

}  // namespace vuscopecommon
