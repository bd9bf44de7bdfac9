/*
 * Checks the fetch settings and derives the values that a fetch works with. The coerce functions
 * read a desired attribute and the nodes that limit it, raise the invalid-value error if it does
 * not fit, and set their outputs only once every check has passed. The compute functions derive
 * numbers from nodes without raising that error. No state is kept between calls, so results depend
 * on the accessors and arguments alone.
 */
#include "vusdo/builders/FetchBuilders.h"

#include <algorithm>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/NumericCast.h"

namespace vusdo {

namespace {

// Names the raise site in the error context, together with the line number given at each raise.
constexpr const char* kSource = "vusdo/builders/FetchBuilders";

// The limits are 64-bit because the upper one does not fit a signed 32-bit integer.
constexpr int64_t kMinimumBlockBytes = 4096;
constexpr int64_t kMaximumBlockBytes = 4294901760;  // 0xFFFF0000

}  // namespace

// At a width of 16 bits a sample takes 2 bytes, so 2048 to 2147450880 samples are accepted, and
// 3000 samples give a depth of 6000 bytes.
void coerceDataTransferBlockSize(midt::AttributeDesiredReaderAccessor<long>& blockSize,
                                 midt::CoercedReaderAccessor<int>& binarySampleWidth,
                                 midt::CoercedWriterAccessor<unsigned int>& fifoDepthBytes) {
    const int64_t samples = blockSize.getDesired();
    const int width = binarySampleWidth.get();
    // Whole bytes only: 24 bits give 3, while any width under 8 gives 0 or less and is rejected
    // next.
    const int64_t bytesPerSample = width >> 3;
    // A width below one byte leaves no limits in samples to report (and no
    // divisor for them): the block size cannot be checked against it.
    if (bytesPerSample <= 0) {
        raiseInvalidValue(kSource, 103, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(blockSize)
                .addUsageInt64("kUsageTypeInvalidValue", samples)
                .addComment("Binary sample width below one byte");
        });
    }
    // Compared in samples, so that the product cannot wrap.
    const int64_t minimumSamples = (kMinimumBlockBytes + bytesPerSample - 1) / bytesPerSample;
    // Rounds down while the minimum rounds up, so both limits stay inside the byte range. At 3
    // bytes per sample the minimum is 1366, as 1365 samples would make only 4095 bytes.
    const int64_t maximumSamples = kMaximumBlockBytes / bytesPerSample;
    if (samples < minimumSamples || samples > maximumSamples) {
        raiseInvalidValue(kSource, 103, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(blockSize)
                .addUsageInt64("kUsageTypeInvalidValue", samples)
                .addUsageInt64("kUsageTypeMinValue", minimumSamples)
                .addUsageInt64("kUsageTypeMaxValue", maximumSamples);
        });
    }
    // The check above bounds the product by 4294901760, which is below 2^32, so the cast loses
    // nothing.
    fifoDepthBytes.set(static_cast<uint32_t>(samples * bytesPerSample));
}

// With 10 records and a first record of 4, a request of -1 or 6 yields 6 records, and 7 is
// rejected. Both outputs are set together at the end, so a rejected count does not leave a new
// first record behind.
void coerceFetchRecordRange(midt::AttributeDesiredReaderAccessor<long>& recordNumber,
                            midt::AttributeDesiredReaderAccessor<long>& numberOfRecords,
                            midt::CoercedReaderAccessor<unsigned long>& recordCount,
                            midt::CoercedWriterAccessor<unsigned long>& firstRecord,
                            midt::CoercedWriterAccessor<unsigned long>& recordsToFetch) {
    const uint64_t records = recordCount.get();
    const int64_t first = recordNumber.getDesired();
    // first >= records is first > records - 1 without the wrap at 0 records.
    if (first < 0 || static_cast<uint64_t>(first) >= records) {
        raiseInvalidValue(kSource, 28, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(recordNumber)
                .addUsageInt64("kUsageTypeInvalidValue", first)
                .addUsageInt32("kUsageTypeMinValue", 0)
                .addUsageUInt64("kUsageTypeMaxValue", records - 1);
        });
    }
    // From here start is below records, so records - start is at least 1 and cannot wrap.
    const uint64_t start = static_cast<uint64_t>(first);
    const int64_t requested = numberOfRecords.getDesired();
    uint64_t count;
    if (requested == -1) {
        count = records - start;
    } else {
        // Zero is rejected along with every negative number other than -1.
        if (requested <= 0) {
            raiseInvalidValue(kSource, 40, [&](vuerr::ElaborationList& list) {
                list.addAttributeInfo(numberOfRecords)
                    .addUsageInt64("kUsageTypeInvalidValue", requested);
            });
        }
        count = static_cast<uint64_t>(requested);
        // first + count > records, without the sum wrapping.
        if (count > records - start) {
            raiseInvalidValue(kSource, 50, [&](vuerr::ElaborationList& list) {
                list.addAttributeInfo(recordNumber)
                    .addUsageInt64("kUsageTypeInvalidValue", first)
                    .addAttributeInfo(numberOfRecords)
                    .addUsageInt64("kUsageTypeInvalidValue", requested);
            });
        }
    }
    firstRecord.set(start);
    recordsToFetch.set(count);
}

// Too large a request is cut to the record length instead of raising an error. For a length of
// 1000, both -1 and 5000 give 1000, and 0 stays 0.
void coerceFetchNumberOfSamples(midt::AttributeDesiredReaderAccessor<long>& numberOfSamples,
                                midt::CoercedReaderAccessor<long>& recordLength,
                                midt::CoercedWriterAccessor<unsigned long>& samplesToFetch) {
    const int64_t samples = numberOfSamples.getDesired();
    if (samples < -1) {
        raiseInvalidValue(kSource, 69, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(numberOfSamples)
                .addUsageInt64("kUsageTypeInvalidValue", samples)
                .addUsageInt32("kUsageTypeMinValue", 0);
        });
    }
    // A record holds the record length: at the reference position 100 % the
    // hardware keeps one post-trigger sample beyond it, which no fetch returns.
    const uint64_t length = toUInt64(recordLength.get());
    samplesToFetch.set(samples == -1 ? length : std::min(static_cast<uint64_t>(samples), length));
}

void computeFetchWaveformCount(midt::CoercedReaderAccessor<unsigned long>& recordsToFetch,
                               midt::CoercedReaderAccessor<unsigned int>& channelsToFetch,
                               midt::CoercedWriterAccessor<long>& waveformCount) {
    uint64_t product;
    // Two limits apply: the built-in reports a product beyond 64 bits, and the comparison catches
    // one that fits unsigned but not the signed output. For example, 2^62 records on 2 channels
    // make 2^63, one more than the signed maximum.
    if (__builtin_mul_overflow(recordsToFetch.get(), uint64_t{channelsToFetch.get()}, &product) ||
        product > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        throw boost::numeric::positive_overflow();
    }
    waveformCount.set(static_cast<long>(product));
}

// The integer types fix the bits by themselves; only scaled data takes them from the binary sample
// width.
void computeBitsInFetch(midt::CoercedReaderAccessor<FetchDataType>& fetchDataType,
                        midt::CoercedReaderAccessor<int>& binarySampleWidth,
                        midt::CoercedWriterAccessor<int>& bitsInFetch) {
    switch (fetchDataType.get()) {
        case FetchDataType::Int8:
            bitsInFetch.set(8);
            break;
        case FetchDataType::Int16:
            bitsInFetch.set(16);
            break;
        case FetchDataType::Int32:
            bitsInFetch.set(32);
            break;
        case FetchDataType::Scaled:
            bitsInFetch.set(binarySampleWidth.get());
            break;
        default:
            break;
    }
}

// A kilobyte is 1000 bytes here, and fractions are dropped. A depth of 4096 bytes gives 4 and is
// raised to 10000, while 4294901760 bytes give 4294901 ms.
int computeDmaTimeout(unsigned int fifoDepthBytes) {
    const double kilobytes = fifoDepthBytes / 1000.0;
    // The bound is tested before the cast because converting a double outside the range of int is
    // undefined.
    const int timeout = kilobytes > 2147483647.0 ? 2147483647 : static_cast<int>(kilobytes);
    return timeout < 10000 ? 10000 : timeout;
}

// A range of -1 to 1 at 8 bits gives offset 0 and gain 2 / 256 = 0.0078125.
void computeChannelScaling(midt::CoercedReaderAccessor<Interval>& range,
                           midt::CoercedReaderAccessor<int>& bits,
                           midt::CoercedWriterAccessor<double>& gain,
                           midt::CoercedWriterAccessor<double>& offset) {
    const Interval bounds = range.get();
    offset.set((bounds.minimum + bounds.maximum) * 0.5);
    // ldexp yields 2^bits as a double, so it does not overflow as an integer shift would at large
    // bit counts.
    gain.set((bounds.maximum - bounds.minimum) / std::ldexp(1.0, bits.get()));
}

// Both results divide by the hardware span, so that range must not be empty. Requesting 0 to 1 on
// hardware of -1 to 1 at 8 bits gives a ratio of 0.5 and, with the centres 0.5 apart, an offset of
// 0.5 * 256 / 2 = 64 codes.
void computeRangeAdjustment(midt::CoercedReaderAccessor<Interval>& requestedRange,
                            midt::CoercedReaderAccessor<Interval>& hardwareRange,
                            midt::CoercedReaderAccessor<int>& bits,
                            midt::CoercedWriterAccessor<double>& gainRatio,
                            midt::CoercedWriterAccessor<double>& offsetCodes) {
    const Interval requested = requestedRange.get();
    const Interval hardware = hardwareRange.get();
    const double hardwareSpan = hardware.maximum - hardware.minimum;
    gainRatio.set((requested.maximum - requested.minimum) / hardwareSpan);
    const double centreDifference =
        (requested.minimum + requested.maximum) * 0.5 - (hardware.minimum + hardware.maximum) * 0.5;
    offsetCodes.set(centreDifference * std::ldexp(1.0, bits.get()) / hardwareSpan);
}

// A rate of 1e9 samples per second gives 1e-9 seconds; the rate must be non-zero for a finite
// period.
void computeTimestampPeriod(midt::CoercedReaderAccessor<double>& adcSampleRate,
                            midt::CoercedWriterAccessor<double>& period) {
    period.set(1.0 / adcSampleRate.get());
}

}  // namespace vusdo
