// Coercion rules of the fetch settings: the data-transfer block size and the
// DMA time-out it implies, the range of records and the number of samples to
// fetch, the waveform count, the bits per fetched sample and the per-channel
// scaling of raw codes. Plain functions over accessors, called by builder
// adapters (and a unary function builder) in parameter order.
#pragma once

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// The FIFO depth in bytes of a block of samples at the binary sample width;
// it must lie in [4096, 4294901760] bytes.
void coerceDataTransferBlockSize(midt::AttributeDesiredReaderAccessor<long>& blockSize,
                                 midt::CoercedReaderAccessor<int>& binarySampleWidth,
                                 midt::CoercedWriterAccessor<unsigned int>& fifoDepthBytes);

// The first record and the number of records to fetch (-1: all remaining).
void coerceFetchRecordRange(midt::AttributeDesiredReaderAccessor<long>& recordNumber,
                            midt::AttributeDesiredReaderAccessor<long>& numberOfRecords,
                            midt::CoercedReaderAccessor<unsigned long>& recordCount,
                            midt::CoercedWriterAccessor<unsigned long>& firstRecord,
                            midt::CoercedWriterAccessor<unsigned long>& recordsToFetch);

// The number of samples to fetch per record (-1: the whole record), never
// more than the record length.
void coerceFetchNumberOfSamples(midt::AttributeDesiredReaderAccessor<long>& numberOfSamples,
                                midt::CoercedReaderAccessor<long>& recordLength,
                                midt::CoercedWriterAccessor<unsigned long>& samplesToFetch);

// records x channels.
void computeFetchWaveformCount(midt::CoercedReaderAccessor<unsigned long>& recordsToFetch,
                               midt::CoercedReaderAccessor<unsigned int>& channelsToFetch,
                               midt::CoercedWriterAccessor<long>& waveformCount);

// The bits of one fetched sample for the fetch data type; an unknown type
// leaves the output as it is.
void computeBitsInFetch(midt::CoercedReaderAccessor<FetchDataType>& fetchDataType,
                        midt::CoercedReaderAccessor<int>& binarySampleWidth,
                        midt::CoercedWriterAccessor<int>& bitsInFetch);

// One millisecond per kilobyte of FIFO depth, never below 10000 ms.
int computeDmaTimeout(unsigned int fifoDepthBytes);

// Offset (the range's centre) and gain (volts per code) of a channel's codes.
void computeChannelScaling(midt::CoercedReaderAccessor<Interval>& range,
                           midt::CoercedReaderAccessor<int>& bits,
                           midt::CoercedWriterAccessor<double>& gain,
                           midt::CoercedWriterAccessor<double>& offset);

// Gain ratio of the requested range to the hardware range, and the centre
// difference in codes of the hardware range.
void computeRangeAdjustment(midt::CoercedReaderAccessor<Interval>& requestedRange,
                            midt::CoercedReaderAccessor<Interval>& hardwareRange,
                            midt::CoercedReaderAccessor<int>& bits,
                            midt::CoercedWriterAccessor<double>& gainRatio,
                            midt::CoercedWriterAccessor<double>& offsetCodes);

// 1 / ADC sample rate.
void computeTimestampPeriod(midt::CoercedReaderAccessor<double>& adcSampleRate,
                            midt::CoercedWriterAccessor<double>& period);

}  // namespace vusdo
