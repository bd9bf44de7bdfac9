// Coercion rules of the horizontal settings: time per record and requested
// sample rate, internal decimation, record length, reference position and the
// split of a record into pretrigger and posttrigger samples. Each is a plain
// function over accessors that a builder adapter calls with its accessors in
// parameter order.
#pragma once

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

// pretrigger := trunc(reference position / 100 x record length), posttrigger
// := record length - pretrigger.
void computePretriggerSamples(midt::CoercedReaderAccessor<double>& referencePosition,
                              midt::CoercedReaderAccessor<long>& recordLength,
                              midt::CoercedWriterAccessor<unsigned long>& pretriggerSamples,
                              midt::CoercedWriterAccessor<unsigned long>& posttriggerSamples);

// Adds the residual trigger delay, rounded to whole samples, to the
// posttrigger samples; the result is at least 1.
void addResidualDelaySamples(midt::CoercedReaderAccessor<unsigned long>& posttriggerSamples,
                             midt::CoercedReaderAccessor<double>& sampleRate,
                             midt::CoercedReaderAccessor<double>& residualDelay,
                             midt::CoercedWriterAccessor<unsigned long>& result);

// The smallest power of two not below the enabled channel count (0 for 0).
void computeInterleaveFactor(midt::CoercedReaderAccessor<unsigned int>& enabledChannelCount,
                             midt::CoercedWriterAccessor<unsigned int>& interleaveFactor);

// Checks the minimum sample rate, time per record and minimum number of points
// and derives the sample rate the user asks for: from the minimum sample rate
// when the user set it, else from the time per record.
void coerceTimePerRecord(midt::AttributeDesiredReaderAccessor<double>& minSampleRate,
                         midt::AttributeDesiredReaderAccessor<long>& minNumPoints,
                         midt::AttributeCoercedWriterAccessor<double>& timePerRecord,
                         midt::CoercedWriterAccessor<double>& userRequestedSampleRate);

// The largest decimation not above the maximum whose decimated ADC rate still
// reaches the requested rate; nothing while an external sample clock is used.
void coerceInternalDecimationFactor(midt::CoercedReaderAccessor<double>& userRequestedSampleRate,
                                    midt::CoercedReaderAccessor<int>& maximumDecimation,
                                    midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                    midt::CoercedReaderAccessor<double>& adcSampleRate,
                                    midt::CoercedWriterAccessor<int>& decimationFactor);

// The record length that covers the requested time at the actual sample rate;
// with an external sample clock, the minimum number of points.
void coerceRecordLength(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                        midt::CoercedReaderAccessor<double>& userRequestedSampleRate,
                        midt::CoercedReaderAccessor<double>& sampleRate,
                        midt::AttributeCoercedReaderAccessor<long>& minNumPoints,
                        midt::AttributeCoercedWriterAccessor<long>& recordLength);

// The reference position lies in [0, 100] percent.
void checkReferencePosition(midt::AttributeDesiredReaderAccessor<double>& referencePosition);

}  // namespace vusdo
