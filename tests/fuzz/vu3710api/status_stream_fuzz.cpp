// Feeds arbitrary status-FIFO message streams to the acquisition status
// processor: unknown types, addresses below the start, request answers with
// and without pending requests. Only the processor's own codes may come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "support/status/Exception.h"
#include "vu3710api/vumrecacq/FakeEngineBus.h"
#include "vu3710api/vumrecacq/FakeFifo.h"
#include "vumrecacq/AcquisitionStatusProcessor.h"
#include "vumrecacq/CommandControl.h"

namespace {

// The switch is on the unsigned value because codes such as 0xBFFA8110 do not fit in a positive
// int32_t. The same conversion turns -52005 into 0xFFFF34DB, so both styles of code can share one
// switch.
bool allowed(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0xBFFA8110u:  // unknown message type
        case 0xBFFA8113u:  // overwritten
        case static_cast<uint32_t>(-52005):  // stray request answer, bad buffer
            return true;
        default:
            return false;
    }
}

// Takes up to eight bytes and moves both arguments on. A tail of three bytes fills three bytes of
// the value and leaves the rest zero; a spent input gives 0, so callers need no length check.
uint64_t take(const uint8_t*& data, size_t& size) {
    uint64_t value = 0;
    const size_t n = size < 8 ? size : 8;
    if (n == 0) return 0;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vumrecacq;
    // One word holds the whole configuration, cut into bit fields below; the remaining input is
    // messages only.
    const uint64_t header = take(data, size);
    vumrecacq_test::FakeEngineWindow window;
    vumrecacq_test::FakeEngineBus bus;
    nVUAPALS100::tStatus platform;
    CommandControl control(window, bus, platform, 0);
    vumrecacq_test::FakeFifo<unsigned long> fifo;
    RequestQueue<RecordRequest> pending;
    std::vector<RecordStatusEntry> table;
    std::vector<std::vector<uint64_t>> timestamps;
    AcquisitionStatusProcessor processor(control, fifo, pending, table, timestamps, 2);

    HWTraits traits;
    // Powers of two from 1 to 8, so the point size is never 0; samplesPerClock is built the same
    // way.
    traits.pointSize = 1u << (header & 3);
    traits.memoryWordSize = 64;
    traits.samplesPerClock = 1u << ((header >> 2) & 3);
    HWSettingsExtended settings;
    RecordSettings& record = settings.recordSettings;
    // The added 1 keeps slots at 1 to 8 and the slot size at 1 to 65536, so neither is ever 0.
    record.recordSlots = 1 + ((header >> 4) & 7);
    record.recordSlotSize = 1 + ((header >> 8) & 0xFFFF);
    record.finiteSamples = (header >> 24) & 1;
    record.finiteRecords = (header >> 25) & 1;
    record.numberOfRecords = (header >> 26) & 15;
    record.timestampWordsPerRecord = (header >> 30) & 7;
    processor.receiveHardwareTraits(traits);
    processor.receiveSettingsExtended(settings);
    // Both tables are sized from the same settings the processor received, and before prepare and
    // initiate, so there is one entry per slot when messages start.
    table.assign(record.recordSlots, RecordStatusEntry{});
    timestamps.assign(record.recordSlots, std::vector<uint64_t>(record.timestampWordsPerRecord));
    processor.prepare();
    processor.initiate();

    // Ends for any input, as each pass takes at least one byte. A message cut short after its type
    // gets payload 0.
    while (size > 0) {
        const uint64_t type = take(data, size);
        const uint64_t payload = take(data, size);
        // Small type values are the interesting ones; keep a few above 17.
        fifo.push({type % 24 | (type & 0xFFFFFFFF00000000u), payload});
        // Bit 8 of the type word decides whether a request is queued, so answers arrive both with
        // and without one pending.
        if ((type >> 8) & 1) {
            RecordRequest request;
            request.recordNumber = payload % 64;
            request.firstSample = type >> 16;
            pending.push_back(request);
        }
        try {
            processor.processStatusFifo();
            RecordInfo info;
            // Eight entries, matching both sizes passed below; the words requested are at most 7.
            uint64_t words[8];
            uint64_t returned = 0;
            info.timestampBuffer = words;
            info.timestampBufferSize = 8;
            info.timestampWordsRequested = (type >> 9) & 7;
            info.timestampWordsReturned = &returned;
            // Record numbers run from 0 to 15 whatever the settings say, so records that do not
            // exist are asked for as well. If processStatusFifo throws, both queries are skipped
            // for this message.
            processor.getRecordInfo((type >> 12) & 15, false, info);
            size_t copied = 0;
            processor.getRecordTimestamps((type >> 12) & 15, words, 8, &copied);
        } catch (const vuerr::ExceptionBase& error) {
            // After a listed code the loop goes on with the same processor, so later messages meet
            // the state the failure left.
            if (!allowed(error.code())) std::abort();
        }
    }
    return 0;
}
