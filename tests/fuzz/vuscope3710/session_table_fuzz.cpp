// Fuzz target of the shared session table over bytes another process could
// have left in it: every walk, query, reservation, removal, append and the
// report must stay inside the data, end, and give only the table's codes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "vuslid/SessionInformationJSONEncoder.h"
#include "vuslid/SessionInformationManager.h"

namespace {

using namespace vuslid;

// The table's bytes in process memory (the size word plus the data).
class BytesMemory : public SharedMemoryInterface {
  public:
    explicit BytesMemory(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void lock(vuerr::Status&) override {}
    void unlock() override {}
    // The bytes belong to one input and one thread, so locking is a no-op and the table is told
    // that it holds the lock.
    bool isLocked() override { return true; }
    uint8_t* data() override { return bytes_.data(); }
    uint64_t size() override { return bytes_.size(); }
    void ensureSize(uint64_t n, vuerr::Status& status) override {
        if (status.isError() || n <= bytes_.size()) return;
        // Growth stops at 1 MiB (1048576 bytes), so a corrupt size cannot exhaust memory. A larger
        // request leaves the bytes as they are and gives a code that expected() admits.
        if (n > (1u << 20)) {
            status.setCode(static_cast<int32_t>(0xBFFA0056));
            return;
        }
        // The resize may move the bytes, so a pointer taken from data() before it does not survive
        // the growth.
        bytes_.resize(n);
    }

  private:
    std::vector<uint8_t> bytes_;
};

// Even process ids are alive; this process is {2, 2}.
class ParityChecker : public ProcessCheckerInterface {
  public:
    bool isProcessAlive(const ProcessIdentity& process, vuerr::Status&) override {
        // Process 3 counts as dead and process 4 as alive, so the input's ids choose the case.
        // This process has id 2 and is therefore alive.
        return (process.processId & 1) == 0;
    }
    int64_t getCurrentProcessId() override { return 2; }
    ProcessIdentity getCurrentProcessIdentity(vuerr::Status&) override { return {2, 2}; }
};

// Closes nothing: a conflict that may be closed stays, which must not loop.
class NoClose : public AutoCloseManagerInterface {
  public:
    void setCloseCallback(CloseFunction, vuerr::Status&) override {}
    void add(const AutoCloseKey&, vuerr::Status&) override {}
    void remove(const AutoCloseKey&, vuerr::Status&) override {}
    void closeSession(const AutoCloseKey&, int32_t, vuerr::Status&) override {}
    int32_t invokeClose(const AutoCloseKey&) override { return 0; }
    std::optional<std::vector<uint64_t>> removeAbandoned(const AutoCloseRecordLookup&) override {
        return std::vector<uint64_t>{};
    }
};

bool expected(int32_t code) {
    // The codes are negative as int32_t (0xBFFA0013 is -1074135021), so the cast is needed for
    // them to match the unsigned labels.
    switch (static_cast<uint32_t>(code)) {
        case 0:
        case 0xBFFA0013:  // corrupt table
        case 0xBFFA0056:  // too large to grow
        case 0xBFFA402E:  // reserved
            return true;
        default:
            return false;
    }
}

struct Status : vuerr::Status {
    ~Status() { release(); }
};

// Clears the code and JSON after judging them, so each step starts without an error. A code left
// over would make ensureSize return early and hide the later steps.
void check(Status& status) {
    if (!expected(status.code)) std::abort();
    status.code = 0;
    status.resetJson("{}");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // The size word needs four bytes, so a shorter input is padded with zeros.
    if (bytes.size() < 4) bytes.resize(4);
    uint8_t device[16] = {};
    // Takes bytes 12 to 27 of the input as the device, so that the queries can match what the
    // table holds. An input under 28 bytes keeps the zero device.
    if (size >= 4 + 24) std::memcpy(device, data + 4 + 8, 16);

    ParityChecker checker;
    NoClose autoClose;
    SessionInformationTable table(std::make_unique<BytesMemory>(std::move(bytes)));
    SessionInformationManager manager(autoClose, checker, table);
    Status status;
    {
        ScopedLock guard(manager, status);
        std::vector<const uint8_t*> records;
        manager.getSessions(guard, device, records, status);
        check(status);
        std::vector<uint64_t> masks;
        manager.getChannelMasks(guard, device, masks, status);
        check(status);
        manager.hasMatchingSession(guard, device, 2, 0, ~0ull, status);
        check(status);
        // The code passed in is the one expected() lists as reserved, so a refused reservation
        // passes the check.
        manager.reserveForThisProcess(guard, device, static_cast<int32_t>(0xBFFA402E), 0, ~0ull, 0,
                                      status);
        check(status);
        manager.disableParentAutoClose(guard, 1, status);
        check(status);
        // Session 1 need not be in the table, so a removal that finds nothing must also end in an
        // expected code.
        manager.removeSessionForThisProcess(guard, 1, status);
        check(status);
        SessionDescription d;
        d.session = 3;
        d.channelMask = 1;
        d.resourceName = "Dev";
        manager.addSessionForThisProcess(guard, device, d, status);
        check(status);
        // Reads the records again after the removal and the append, because the earlier pointers
        // may be out of date when the encoder walks them.
        manager.getSessions(guard, device, records, status);
        check(status);
        uint64_t required = 0;
        char text[512];
        SessionInformationJSONEncoder().encode(records.data(), records.data() + records.size(),
                                               text, sizeof text, required, status);
        check(status);
        manager.isDeviceReserved(guard, device, status);
        check(status);
    }
    // Runs after the block because the guard must have been released first; unlike the calls
    // above, purge is given none.
    manager.purge(status);
    check(status);
    return 0;
}
