// Test doubles of the acquisition engine's register window and of the
// register bus: the window maps offsets 1:1 to addresses, the bus answers
// reads from a register file and records every transaction it executes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "vuifw/ContextInterface.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"

namespace vumrecacq_test {

// Each request pairs the constant 7 with the offset exactly as passed in, so the keys of
// FakeEngineBus::registers and the logged offsets are the same numbers the code under test hands
// to the window. Subsystem lookups find nothing and report no error.
class FakeEngineWindow : public vuifw::ContextInterface {
  public:
    uint16_t type = 100;
    uint16_t version = 4;
    uint16_t oldestCompatible = 2;

    vuifw::ReadRequest getReadRequest(uint64_t offset) override { return {7, offset}; }
    vuifw::WriteRequest getWriteRequest(uint64_t offset, uint64_t value) override {
        return {7, offset, value};
    }
    uint64_t getIdentity() override {
        // Packs type into bits 0-15, version from bit 32 and oldestCompatible from bit 48; bits
        // 16-31 stay zero. The defaults 100, 4 and 2 give 0x0002000400000064.
        return uint64_t{type} | (uint64_t{version} << 32) | (uint64_t{oldestCompatible} << 48);
    }
    void getTargetAndBase(uint8_t*, uint64_t*, Status&) override {}
    void checkVersion(uint16_t ours, uint16_t oursOldest, bool, bool* tooOld, bool* tooNew,
                      Status& status) override {
        // With an error already in status, both output flags keep whatever the caller had in them.
        if (status.isError()) return;
        *tooOld = version < oursOldest;
        *tooNew = ours < oldestCompatible;
        // Compares the window's own two fields, independent of the caller's versions. The defaults
        // 4 and 2 pass; a test gets the error by setting oldestCompatible above version.
        if (version < oldestCompatible) status.setCode(-52003, "test", "window", 0);
    }
    vuifw::ContextInterface* findSubsystem(uint16_t, uint8_t, Status&) override { return nullptr; }
    void findSubsystems(uint16_t, vuifw::ContextList&, Status&) override {}
    void getSubsystems(vuifw::ContextList&, Status&) override {}
};

// One bus call, however many registers it covers. In a write, offsets and values match index by
// index; a read leaves values empty.
struct Transaction {
    enum Kind { kRead, kWrite } kind;
    std::vector<uint64_t> offsets;
    std::vector<uint64_t> values;  // written values
    // True for each logged read; for a write it repeats the caller's acknowledged argument.
    bool wait = false;
};

class FakeEngineBus : public vuifw::InstructionTarget {
  public:
    std::map<uint64_t, uint64_t> registers;
    std::vector<Transaction> log;
    int64_t failWith = 0;  // a code every transaction sets when non-zero

    FakeEngineBus() { setTraits(); }

    // A valid version-4 engine: 16-bit samples, 4 samples per clock, point
    // size 2, 64-byte memory words, 128 MiB, all features.
    void setTraits(uint64_t spc = 4, uint64_t mws = 64, uint64_t memorySize = uint64_t{1} << 24,
                   uint64_t word23 = 2, uint64_t word26 = 1) {
        // Assigns only these keys, so a later call with other arguments keeps registers a test has
        // set elsewhere.
        registers[27] = 16;
        registers[28] = 5;
        registers[33] = 1;
        registers[23] = word23;
        registers[24] = spc;
        registers[26] = word26;
        registers[39] = 0x103;
        registers[40] = 0x204;
        registers[32] = 1;
        registers[22] = mws;
        registers[21] = memorySize;
        registers[37] = 8;
        registers[44] = 0xF;
    }

    // Flattens the log in execution order and keeps duplicates. One batch of three writes and
    // three single writes give the same result, so tests that care about batching must look at
    // log.
    std::vector<uint64_t> writtenOffsets() const {
        std::vector<uint64_t> all;
        for (const auto& t : log)
            if (t.kind == Transaction::kWrite) all.insert(all.end(), t.offsets.begin(), t.offsets.end());
        return all;
    }
    bool readsOffset(uint64_t offset) const {
        for (const auto& t : log)
            if (t.kind == Transaction::kRead)
                for (uint64_t o : t.offsets)
                    if (o == offset) return true;
        return false;
    }

    void read(const vuifw::ReadRequest* request, uint64_t* result, Status& status,
              int32_t timeoutMs) override {
        // A single read is a batch of one, so it gets one log entry and follows the same error
        // rules.
        readMultiple(request, 1, result, status, timeoutMs);
    }
    void readMultiple(const vuifw::ReadRequest* requests, size_t count, uint64_t* results,
                      Status& status, int32_t) override {
        // A call that arrives with an error leaves no trace in the log and does not touch the
        // results.
        if (status.isError()) return;
        Transaction t{Transaction::kRead, {}, {}, true};
        for (size_t i = 0; i < count; ++i) {
            t.offsets.push_back(requests[i].address);
            // The map's index operator inserts missing keys, so a register nobody has set reads as
            // 0 and exists afterwards.
            results[i] = registers[requests[i].address];
        }
        log.push_back(t);
        // Comes after the results are filled and the entry is logged, so a failed read is still
        // visible in both.
        if (failWith != 0) status.setCode(failWith, "test", "bus", 0);
    }
    void write(const vuifw::WriteRequest* request, bool acknowledged, Status& status,
               int32_t timeoutMs) override {
        writeMultiple(request, 1, acknowledged, status, timeoutMs);
    }
    void writeMultiple(const vuifw::WriteRequest* requests, size_t count, bool acknowledged,
                       Status& status, int32_t) override {
        if (status.isError()) return;
        // Writes are only recorded. They do not change registers, so reading the same offset
        // afterwards still gives the value the test put there.
        Transaction t{Transaction::kWrite, {}, {}, acknowledged};
        for (size_t i = 0; i < count; ++i) {
            t.offsets.push_back(requests[i].address);
            t.values.push_back(requests[i].value);
        }
        log.push_back(t);
        if (failWith != 0) status.setCode(failWith, "test", "bus", 0);
    }
    void reset(Status&) override {}
    void setInstructionFifoDepth(uint32_t, Status&) override {}
    uint32_t getInstructionFifoDepth() override { return 0; }
};

}  // namespace vumrecacq_test
