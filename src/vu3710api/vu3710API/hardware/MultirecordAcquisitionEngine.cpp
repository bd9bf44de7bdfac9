/*
 * Adapts the AcquisitionEngine signatures to the facade held in engine_. Integer flags become
 * bools, results the interface has no place for land in locals and are dropped, and a vector is
 * handed on as pointer and length. A fetch takes two steps: settleRecordWindow yields first and
 * available, and transferRecordWindow takes values of those names to move the data.
 */
#include "vu3710API/hardware/MultirecordAcquisitionEngine.h"

#include <limits>

#include "vuifw/Context.h"
#include "vuifw/fifoRegBus/FIFORegBus.h"

namespace vu3710API {

// The facade takes an 8-bit instance, so instance must lie in 0 to 255; the cast keeps only the
// low eight bits.
MultirecordAcquisitionEngine::MultirecordAcquisitionEngine(uint32_t session,
                                                           vuifw::FIFORegBus& bus,
                                                           vuifw::Context& board,
                                                           uint32_t instance)
    : engine_(session, bus, board, static_cast<uint8_t>(instance)) {}

void MultirecordAcquisitionEngine::configureAcquisition(uint32_t a, uint32_t b, uint64_t records,
                                                        uint64_t recordLength,
                                                        uint64_t pretriggerSamples,
                                                        uint64_t recordPadding, bool mustFit,
                                                        uint32_t c, uint32_t d) {
    // The facade reports these two figures by reference, but the interface does not return them,
    // so they end here.
    uint64_t slotsThatFit = 0;
    uint64_t maxSamplesPerRecord = 0;
    // a and b are flags, where 2 counts the same as 1, while c and d pass through as numbers.
    engine_.configureAcquisition(a != 0, b != 0, records, recordLength, pretriggerSamples,
                                 recordPadding, mustFit, c, d, slotsThatFit, maxSamplesPerRecord);
}

void MultirecordAcquisitionEngine::calculateSettings(
    uint32_t a, uint32_t b, uint64_t records, uint64_t recordLength, uint64_t pretriggerSamples,
    uint64_t recordPadding, uint32_t c, uint32_t d, uint32_t e, uint32_t channelCount, uint32_t f,
    uint64_t& maxRecords, uint64_t& maxSamplesPerChannel, uint64_t& outputC, uint64_t& outputD) {
    // Three more outputs the facade insists on; only the last four results reach the caller.
    uint64_t hwRecords = 0;
    uint64_t slots = 0;
    uint64_t slotSize = 0;
    // The letters do not mean the same as in configureAcquisition: here c is a flag, as are a, b
    // and f, and d and e are numbers.
    engine_.calculateSettings(a != 0, b != 0, records, recordLength, pretriggerSamples,
                              recordPadding, c != 0, d, e, channelCount, f != 0, hwRecords, slots,
                              slotSize, maxRecords, maxSamplesPerChannel, outputC, outputD);
}

uint32_t MultirecordAcquisitionEngine::getTimestampWordsPerRecord() {
    const uint64_t words = engine_.getTimestampWordsPerRecord();
    // Saturates rather than wraps: a count of 4294967296 comes back as 4294967295, where a plain
    // cast would give 0 and look like a record without timestamps.
    return words > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                         : static_cast<uint32_t>(words);
}

void MultirecordAcquisitionEngine::settleRecordWindow(uint64_t record, uint8_t selector,
                                                      uint64_t count, int32_t timeoutMs,
                                                      int64_t start, vumrecacq::RecordSpan& span,
                                                      uint64_t& first, uint64_t& available) {
    // The facade takes the span by pointer; it comes from a reference here, so it is not null.
    engine_.resolveRecordWindow(record, selector, count, timeoutMs, start, &span, first,
                                available);
}

void MultirecordAcquisitionEngine::transferRecordWindow(
    uint64_t record, uint64_t first, uint64_t available, int32_t timeoutMs,
    vusdo::DataConsumerInterface& consumer, uint64_t& firstPosition, std::vector<uint64_t>& words,
    uint64_t& deliveredWords, uint8_t channelSelection) {
    // The facade sees only a pointer and lengths and cannot grow the vector, so the caller must
    // size words before the call and read deliveredWords to learn how much of it was filled. The
    // vector's size serves as both length arguments. channelSelection shrinks to a flag, so 1 and
    // 3 have the same effect.
    engine_.transferRecordWindow(record, first, available, timeoutMs, consumer, firstPosition,
                                 words.data(), words.size(), words.size(), deliveredWords,
                                 channelSelection != 0);
}

std::unique_ptr<AcquisitionEngine> makeMultirecordAcquisitionEngine(uint32_t session,
                                                                    vuifw::FIFORegBus& bus,
                                                                    vuifw::Context& board,
                                                                    uint32_t instance) {
    // The caller owns the engine and holds it through the base type, so the facade's type stays
    // out of its code.
    return std::make_unique<MultirecordAcquisitionEngine>(session, bus, board, instance);
}

}  // namespace vu3710API
