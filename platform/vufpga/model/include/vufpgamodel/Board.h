// The board model behind the FPGA interface library stand-in: sessions, the
// bitfile's named registers and FIFOs, the register-bus engine with its
// blocks, a log of library calls and injectable faults. One board per resource
// name, each with its own session numbers; every library entry point is one
// method here. It starts no thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vufpgamodel/BoardLock.h"
#include "vufpgamodel/BusEngine.h"
#include "vufpgamodel/ClockChipModel.h"
#include "vufpgamodel/FiltersModel.h"
#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/FifoSource.h"
#include "vufpgamodel/SyncBlocks.h"
#include "vufpgamodel/PublicStatusModel.h"
#include "vufpgamodel/SamplePathModels.h"
#include "vufpgamodel/FrontEndChips.h"
#include "vufpgamodel/SettlingModel.h"

namespace vufpgamodel {

// Names of the register-bus resources of the default scenario.
inline constexpr const char* kBusControlName = "fifo reg bus ctrl 0";
inline constexpr const char* kBusStatusName = "fifo reg bus status 0";
inline constexpr const char* kBusDataName = "fifo reg bus data 0";
inline constexpr const char* kInstructionFifoName = "reg.host instruction fifo 0";

class AcquisitionModel;
class DatapathControlModel;
class DecimationModel;
class FetchChannelSelectModel;
class TriggerModel;

enum class Direction { kHostToTarget, kTargetToHost };

struct HostRegister {
    enum class Role { kPlain, kBusControl, kBusStatus, kBusData };
    std::string name;
    uint64_t value = 0;
    Role role = Role::kPlain;
};

// A FIFO of the bitfile. A target-to-host FIFO holds at most its configured
// depth (unbounded until configured): an element pushed into a full FIFO is
// lost and counted. Elements handed out by acquire calls stay in the FIFO, and
// take up room there, until they are released, oldest first; several acquires
// may be outstanding at once.
struct HostFifo {
    // The elements of one acquire call, stored where the host reads or writes
    // them in place.
    struct Acquisition {
        std::vector<uint8_t> bytes;
        size_t count = 0;
    };

    std::string name;
    Direction direction = Direction::kTargetToHost;
    unsigned elementBits = 64;
    bool instructions = false;  // feeds the bus engine
    size_t depth = 0;
    bool started = false;
    uint64_t commits = 0;
    uint32_t endpoint = 0;
    std::deque<uint64_t> elements;  // queued, oldest first
    // When set, a model block produces the (target-to-host) FIFO's elements
    // and `elements` is not used.
    std::shared_ptr<iFifoSource> source;
    std::map<uint32_t, uint64_t> properties;
    // Outstanding acquires, oldest first; the first may be partly released.
    std::deque<Acquisition> acquisitions;
    size_t releasedOfFirst = 0;
    size_t acquiredCount = 0;  // elements acquired and not yet released
    bool acquiredForWrite = false;
    uint64_t overflowed = 0;  // elements lost to a full FIFO

    // Room left before the FIFO is full.
    size_t room() const { return depth == 0 ? SIZE_MAX : depth - std::min(depth, elements.size()); }
    // Queues element (target to host); false, and counted, when the FIFO is full.
    bool push(uint64_t element) {
        if (room() == 0) {
            ++overflowed;
            return false;
        }
        elements.push_back(element);
        return true;
    }
    // Element i of the outstanding acquired elements.
    uint64_t acquiredElement(size_t i) const;
    void dropAcquisitions();
};

struct LibraryCall {
    std::string function;
    uint32_t session;
    uint32_t resource;  // register or FIFO number, 0xFFFFFFFF when none
    uint64_t argument;  // count, value or depth, as the function has one
};

class Board {
  public:
    static constexpr uint32_t kNoResource = 0xFFFFFFFF;

    // The resource whose board `instance()` returns.
    static constexpr const char* kDefaultResource = "RIO0";

    // The default resource's board.
    static Board& instance();
    // The board of resource name, made in the default scenario on first use;
    // it lives as long as the process.
    static Board& forResource(std::string_view resource);
    // The board that handed out session; the default board when none did.
    static Board& forSession(uint32_t session);
    // Resets every board made so far to the default scenario, and the world
    // time they share to its start (time 0, no sync pulse).
    static void resetAll();
    // Turns the records of every board made so far on or off (see Recording).
    static void setRecordingOfAll(bool on);

    // The order in which the board was made, the default resource's board
    // first (0); it numbers the device behind the board's sessions.
    size_t index() const { return index_; }
    // The resource name the board was made for.
    const std::string& resourceName() const { return resourceName_; }

    // Restores the default scenario: no session, the four register-bus
    // resources, the healthy board's discovery table with every block model
    // and a running acquisition engine, no faults, empty log. The default
    // resource's board also restarts the world time.
    void reset();
    BoardLock& mutex() { return mutex_; }

    // Scenario.
    uint32_t addRegister(const std::string& name);
    uint32_t addFifo(const std::string& name, Direction direction, unsigned elementBits);
    // References stay valid until the next reset.
    HostRegister& hostRegister(const std::string& name);
    HostFifo& fifo(const std::string& name);
    BusEngine& bus() { return bus_; }
    // The clock chip, attached at the base of its address space (503) in the
    // default discovery table.
    ClockChipModel& clockChip() { return *clockChip_; }
    // The scope FPGA's filters block, attached at the base of its address
    // space (2005) in the default discovery table.
    FiltersModel& filters() { return *filters_; }
    // The scope FPGA's decimation (2001), trigger (2002), fetch channel
    // select (2003) and datapath control (2004) blocks, attached likewise;
    // the acquisition engine follows all four.
    DecimationModel& decimation() { return *decimation_; }
    TriggerModel& trigger() { return *trigger_; }
    FetchChannelSelectModel& fetchChannelSelect() { return *fetchChannelSelect_; }
    DatapathControlModel& datapathControl() { return *datapathControl_; }
    // The CPLD, attached at the base of the FPGA public address space (502).
    CpldModel& cpld() { return *cpld_; }
    // The synchronisation blocks, attached in their group (700).
    SyncBlocks& sync() { return sync_; }
    // The board's sample and trigger clocks in world time, moved by the
    // Lockstep generator, the phase DAC and the clock chip.
    BoardTiming& timing() { return *sync_.timing; }
    // The FPGA public registers above the CPLD (502): clock, link, power and
    // board status reacting to the clock chip, the CPLD and the ADC; the
    // clock chip takes words only while the CPLD selects it.
    PublicStatusModel& publicStatus() { return *publicStatus_; }
    // The ADC and the FPGA's correction and equalization blocks.
    const SamplePathModels& samplePath() const { return samplePath_; }
    // The settling block, attached at the base of its address space (512).
    SettlingModel& settling() { return *settling_; }
    // The chips behind the CPLD's device select, each at its window.
    FrontEndChips& frontEndChips() { return *frontEndChips_; }
    // The acquisition engine (subsystem 100, instance 0): the default
    // scenario's, or the last one installed in its place.
    AcquisitionModel& acquisition() { return *acquisition_; }
    // Makes model the board's engine, following the board's decimation,
    // trigger, fetch channel select and datapath control blocks.
    void holdAcquisition(std::shared_ptr<AcquisitionModel> model);
    // A board whose FPGA has no acquisition engine: its discovery entry goes.
    void removeAcquisition();
    void setSignature(const std::array<uint32_t, 4>& signature) { signature_ = signature; }
    bool downloaded() const { return downloaded_; }
    bool running() const { return running_; }
    size_t openSessions() const { return sessions_.size(); }

    // Faults: after `skip` calls that pass, the next `times` calls (-1: every
    // call) of function, or of any function on the register or FIFO named
    // resource, return code.
    void failFunction(const std::string& function, int32_t code, int64_t times = -1,
                      uint64_t skip = 0);
    void failResource(const std::string& resource, int32_t code, int64_t times = -1,
                      uint64_t skip = 0);
    void clearFaults();

    // Call log, kept while logging is on (see Recording).
    void setCallLogging(bool on) { logging_ = on; }
    const std::vector<LibraryCall>& calls() const { return calls_; }
    size_t callCount(std::string_view function) const;
    // Every library call since the last reset, logged or not.
    uint64_t totalCalls() const { return totalCalls_; }
    void clearCalls();

    // Library entry points.
    int32_t open(const char* bitfile, const char* resource, uint32_t* session);
    int32_t close(uint32_t session);
    int32_t download(uint32_t session);
    int32_t run(uint32_t session);
    int32_t getBitfileSignature(uint32_t session, uint32_t* signature, size_t* count);
    // type is logged as the call's argument.
    int32_t find(const char* function, uint32_t session, const char* name, uint32_t type, bool fifo,
                 uint32_t* number);
    int32_t readRegister(const char* function, uint32_t session, uint32_t reg, unsigned bits,
                         uint64_t* value);
    int32_t writeRegister(const char* function, uint32_t session, uint32_t reg, unsigned bits,
                          uint64_t value);
    int32_t configureFifo(uint32_t session, uint32_t fifo, size_t requested, size_t* granted);
    int32_t startFifo(uint32_t session, uint32_t fifo);
    int32_t stopFifo(uint32_t session, uint32_t fifo);
    int32_t commitFifo(uint32_t session, uint32_t fifo);
    int32_t readFifo(const char* function, uint32_t session, uint32_t fifo, unsigned bits,
                     void* data, size_t count, size_t* remaining);
    int32_t writeFifo(const char* function, uint32_t session, uint32_t fifo, unsigned bits,
                      const void* data, size_t count, size_t* emptyRemaining);
    int32_t acquireElements(const char* function, uint32_t session, uint32_t fifo, unsigned bits,
                            bool forWrite, void** elements, size_t count, size_t* acquired,
                            size_t* remaining);
    int32_t releaseElements(uint32_t session, uint32_t fifo, size_t count);
    int32_t peerToPeerEndpoint(uint32_t session, uint32_t fifo, uint32_t* endpoint);
    int32_t setProperty(const char* function, uint32_t session, uint32_t fifo, uint32_t property,
                        uint64_t value);
    int32_t getProperty(const char* function, uint32_t session, uint32_t fifo, uint32_t property,
                        uint64_t* value);

  private:
    struct Fault {
        int32_t code;
        int64_t times;
        uint64_t skip;
    };

    // Session numbers of the board start at base + 1.
    explicit Board(uint32_t sessionBase);
    // The next handle of the board's range free for a new session (none in
    // use, never one the device library would take for no session), 0 when
    // every one is in use.
    uint32_t takeFreeHandle();
    // Logs the call and returns the error it must report, 0 when none.
    int32_t enter(const char* function, uint32_t session, uint32_t resource, uint64_t argument,
                  bool needsSession = true);
    static int32_t takeFault(std::map<std::string, Fault, std::less<>>& faults,
                             std::string_view key);
    HostFifo* fifoNumbered(uint32_t number, unsigned bits, int32_t& error);
    // The CPLD and the public registers at 502 (after the clock chip, the
    // CPLD and the ADC they follow); the clock chip's selection through the
    // CPLD.
    void attachPublicSpace();

    BoardLock mutex_;
    BusEngine bus_;
    std::shared_ptr<ClockChipModel> clockChip_;
    std::shared_ptr<FiltersModel> filters_;
    std::shared_ptr<DecimationModel> decimation_;
    std::shared_ptr<TriggerModel> trigger_;
    std::shared_ptr<FetchChannelSelectModel> fetchChannelSelect_;
    std::shared_ptr<DatapathControlModel> datapathControl_;
    std::shared_ptr<CpldModel> cpld_;
    SyncBlocks sync_;
    std::shared_ptr<PublicStatusModel> publicStatus_;
    SamplePathModels samplePath_;
    std::shared_ptr<SettlingModel> settling_;
    std::shared_ptr<FrontEndChips> frontEndChips_;
    std::shared_ptr<AcquisitionModel> acquisition_;
    // Deques: references to registers and FIFOs stay valid as more are added.
    std::deque<HostRegister> registers_;
    std::deque<HostFifo> fifos_;
    std::set<uint32_t> sessions_;
    uint32_t sessionBase_ = 0;
    size_t index_ = 0;
    std::string resourceName_;
    uint32_t nextSession_ = 1;
    std::array<uint32_t, 4> signature_{};
    bool downloaded_ = false;
    bool running_ = false;
    std::map<std::string, Fault, std::less<>> functionFaults_;
    std::map<std::string, Fault, std::less<>> resourceFaults_;
    bool logging_ = false;
    std::vector<LibraryCall> calls_;
    uint64_t totalCalls_ = 0;
    // Whether a reset also restarts the world time (the default board).
    bool resetsWorld_ = false;
};

inline Board& board() {
    return Board::instance();
}

// Resets every board when made and when left, so that every test starts from
// the default scenario and leaves it behind.
class ScopedBoard {
  public:
    ScopedBoard() { Board::resetAll(); }
    ~ScopedBoard() { Board::resetAll(); }
    ScopedBoard(const ScopedBoard&) = delete;
    ScopedBoard& operator=(const ScopedBoard&) = delete;
    Board& operator*() const { return Board::instance(); }
    Board* operator->() const { return &Board::instance(); }
};

}  // namespace vufpgamodel
