// The six consumer instances. This file is compiled with floating-point
// contraction off (see the library's CMakeLists.txt), so that the scaled
// conversion rounds the product and the sum separately on every target. The
// kernels run in their AVX-512 or AVX2 build when the processor has it.
#include "vusdo/fetch/DataConsumer.h"

#include "codes/DeviceStatusCodes.h"
#include "vusdo/fetch/FetchErrors.h"
#include "vusdo/fetch/SampleConversion.h"
#include "vusdo/fetch/SampleConversionDispatch.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace vusdo {

namespace conversion {

// The processor is asked once, when the static is initialised; later calls return the stored
// answer.
bool useAvx2() noexcept {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// All four subsets must be present. A processor with only some of them falls through to the AVX2
// test in convertBlock.
bool useAvx512() noexcept {
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return available;
}

namespace {
// Asked as the library loads, not at a first fetch that a fork could find
// asking.
[[maybe_unused]] const bool instructionSetsAskedAtLoad = (useAvx2(), useAvx512(), true);
}  // namespace

}  // namespace conversion

// Keeps the pointer to the caller's array of buffers, not a copy, so that array must stay valid
// until the last consume. A null pointer is accepted here and refused by convertBlock.
template <typename T, typename Modifier>
void DataConsumer<T, Modifier>::setDestination(void* const* buffers, uint64_t channelCount,
                                               uint64_t samplesPerChannel) {
    buffers_ = reinterpret_cast<T* const*>(buffers);
    channelCount_ = channelCount;
    samplesPerChannel_ = samplesPerChannel;
    writePosition_ = 0;
    lastChannelCount_ = 0;
    samplesProduced_ = 0;
}

template <typename T, typename Modifier>
void DataConsumer<T, Modifier>::getResult(uint64_t& lastChannelCount, uint64_t& samplesProduced) {
    lastChannelCount = lastChannelCount_;
    samplesProduced = samplesProduced_;
}

template <typename T, typename Modifier>
uint64_t DataConsumer<T, Modifier>::consume(const void* data, uint64_t length, uint64_t offset) {
    using fetchErrors::raiseConversionError;
    if (offset > length) {
        fetchErrors::raiseInvalidParameter("strategy array offset is greater than array size",
                                           __LINE__);
    }
    const uint64_t bytes = length - offset;
    // The width is checked before it divides the byte count below, where 0 would be a division by
    // zero.
    switch (rawSampleBytes_) {
        case 1:
        case 2:
        case 4:
        case 8: break;
        default:
            raiseConversionError(vucodes::kUnsupportedSampleWidth, __LINE__);
    }
    if (data == nullptr) raiseConversionError(vucodes::kNullPointer, __LINE__);
    const void* start = static_cast<const char*>(data) + offset;
    // Bytes that do not fill a whole raw sample are dropped: 4099 bytes of 2-byte samples give
    // 2049.
    const uint64_t rawCount = bytes / rawSampleBytes_;
    switch (rawSampleBytes_) {
        case 1: return convertBlock(static_cast<const int8_t*>(start), rawCount);
        case 2: return convertBlock(static_cast<const int16_t*>(start), rawCount);
        case 4: return convertBlock(static_cast<const int32_t*>(start), rawCount);
        // Width 8, the one left of those the first switch accepts.
        default: return convertBlock(static_cast<const int64_t*>(start), rawCount);
    }
}

template <typename T, typename Modifier>
template <typename Source>
uint64_t DataConsumer<T, Modifier>::convertBlock(const Source* source, uint64_t rawCount) {
    using fetchErrors::raiseConversionError;
    // Reset first, so a refused block reports no channels while the position and the produced
    // total keep their values.
    lastChannelCount_ = 0;
    if (buffers_ == nullptr || modifiers_ == nullptr || modifiers_->data() == nullptr) {
        raiseConversionError(vucodes::kNullPointer, __LINE__);
    }
    // Rules out a wrap in the unsigned subtraction that computes room.
    if (writePosition_ > samplesPerChannel_) {
        raiseConversionError(vucodes::kWritePositionBeyondEnd, __LINE__);
    }
    // Each channel position takes the modifier of the same index; surplus modifiers are harmless.
    if (channelCount_ > modifiers_->size()) {
        raiseConversionError(vucodes::kTooFewModifiers, __LINE__);
    }
    if (channelCount_ == 0) raiseConversionError(vucodes::kNoChannels, __LINE__);

    // A frame is one raw sample of every channel. With 3 channels, 1000 raw samples make 333
    // frames and the odd sample is ignored. If the arrays hold 500 samples and 200 are written,
    // room cuts the 333 to 300, and the return value tells the caller so.
    uint64_t frames = rawCount / channelCount_;
    const uint64_t room = samplesPerChannel_ - writePosition_;
    if (frames > room) frames = room;
    if (frames != 0) {
        // Widest instruction set first, as a processor with AVX-512 normally has AVX2 too. The
        // three calls take the same arguments.
        if (conversion::useAvx512()) {
            conversion::convertFramesAvx512(buffers_, writePosition_, source, frames,
                                            channelCount_, modifiers_->data());
        } else if (conversion::useAvx2()) {
            conversion::convertFramesAvx2(buffers_, writePosition_, source, frames, channelCount_,
                                          modifiers_->data());
        } else {
            conversion::convertFrames(buffers_, writePosition_, source, frames, channelCount_,
                                      modifiers_->data());
        }
    }
    // Set even when no frame fitted, so a full destination still reports its channel count.
    lastChannelCount_ = channelCount_;
    writePosition_ += frames;
    samplesProduced_ += frames;
    return frames;
}

// The member definitions are visible only in this source, so other users link to these instances.
// A new pair of types needs a line here, an extern declaration in the header and kernel instances
// for each instruction set.
template class DataConsumer<double, ScalingCoefficients>;
template class DataConsumer<signed char, RightShiftModifier>;
template class DataConsumer<short, vudatamanip::StaticCastModifier>;
template class DataConsumer<int, LeftShiftModifier>;
template class DataConsumer<signed char, vudatamanip::StaticCastModifier>;
template class DataConsumer<short, LeftShiftModifier>;

}  // namespace vusdo
