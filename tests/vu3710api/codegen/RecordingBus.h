// A register bus that holds a register file and records every request, with
// per-address failures; and an address space over it, for tests of the
// register accessor and of the register maps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "vuifw/Context.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/fifoRegBus/InstructionTarget.h"

namespace vutest {

// Stands in for the hardware in register tests. A request made with a status already in error is
// dropped unrecorded; otherwise it is logged first, then checked against the planned faults, and
// only then does it touch the register file. So a failed request still shows up in the log but
// changes no register and no result. The rig below puts an address space and an accessor on top of
// this bus, and tests drive the accessor, then compare the log and the register file with what
// they expect.
class RecordingBus : public vuifw::InstructionTarget {
  public:
    struct Request {
        bool isWrite;
        uint8_t target;
        uint64_t address;  // absolute
        uint64_t value;    // written, or answered
        bool acknowledged;
        int32_t timeoutMs;
    };
    struct Fault {
        int64_t code;
        bool always;
    };

    std::map<uint64_t, uint64_t> registers;
    std::vector<Request> requests;
    // Requests at an address fail with the code (once, or always).
    std::map<uint64_t, Fault> faults;

    // Replaces a fault already planned for the address. It hits reads and writes alike, whichever
    // comes first.
    void failAt(uint64_t address, int64_t code, bool always = false) {
        faults[address] = Fault{code, always};
    }
    std::vector<uint64_t> writtenAddresses() const { return addresses(true); }
    std::vector<uint64_t> readAddresses() const { return addresses(false); }
    size_t writes() const { return writtenAddresses().size(); }

    void read(const vuifw::ReadRequest* request, uint64_t* result, Status& status,
              int32_t timeoutMs) override {
        if (status.isError()) return;
        // Logged with value 0 and filled in after success, so a failed read keeps 0 in its entry.
        // An address never written answers 0.
        requests.push_back(Request{false, request->target, request->address, 0, false, timeoutMs});
        if (takeFault(request->address, status)) return;
        *result = registers[request->address];
        requests.back().value = *result;
    }
    void readMultiple(const vuifw::ReadRequest* list, size_t count, uint64_t* results,
                      Status& status, int32_t timeoutMs) override {
        // After one element fails, the shared status is in error, so the remaining elements are
        // neither logged nor carried out.
        for (size_t i = 0; i < count; ++i) read(&list[i], &results[i], status, timeoutMs);
    }
    void write(const vuifw::WriteRequest* request, bool acknowledged, Status& status,
               int32_t timeoutMs) override {
        if (status.isError()) return;
        requests.push_back(Request{true, request->target, request->address, request->value,
                                   acknowledged, timeoutMs});
        if (takeFault(request->address, status)) return;
        registers[request->address] = request->value;
    }
    void writeMultiple(const vuifw::WriteRequest* list, size_t count, bool acknowledged,
                       Status& status, int32_t timeoutMs) override {
        for (size_t i = 0; i < count; ++i) write(&list[i], acknowledged, status, timeoutMs);
    }
    void reset(Status&) override {}
    void setInstructionFifoDepth(uint32_t, Status&) override {}
    uint32_t getInstructionFifoDepth() override { return 0; }

  private:
    bool takeFault(uint64_t address, Status& status) {
        auto it = faults.find(address);
        if (it == faults.end()) return false;
        status.setCode(it->second.code, "bus", "RecordingBus", 1);
        // A one-shot fault is removed as it fires, so a retry of the same address succeeds.
        if (!it->second.always) faults.erase(it);
        return true;
    }
    std::vector<uint64_t> addresses(bool isWrite) const {
        std::vector<uint64_t> result;
        for (const auto& r : requests) {
            if (r.isWrite == isWrite) result.push_back(r.address);
        }
        return result;
    }
};

// One address space (target 5 at base) with a bus and an acknowledged accessor.
struct AddressSpaceRig {
    explicit AddressSpaceRig(uint64_t base = 0, uint8_t target = 5) {
        vuifw::Context::Identity identity;
        identity.target = target;
        identity.base = base;
        space.assign(identity, nullptr, 0);
    }

    RecordingBus bus;
    vuifw::Context space;
    // Declared last because members are built in declaration order and this one is given the
    // addresses of the other two.
    vuifw::RegisterAccess access{&bus, &space, true};
};

}  // namespace vutest
