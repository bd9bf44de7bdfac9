/*
 * Models a board behind a driver-style library: a process-wide registry maps resource names and
 * session handles to boards, each with its own registers, FIFOs and bus engine. A library call
 * passes enter(), which counts it, injects planned faults and checks the session, then looks up
 * its register or FIFO and ends at the bus, a FIFO's source or its queue. Words written to the
 * instruction FIFO run on the bus at once, and their answers return through the bus registers.
 * Library calls take no lock themselves, so the caller has to hold the board's mutex. Locks go in
 * the order registry, boards, world time.
 */
#include "vufpgamodel/Board.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "VuFpga.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vufpgamodel/DatapathControlModel.h"
#include "vufpgamodel/DecimationModel.h"
#include "vufpgamodel/FetchChannelSelectModel.h"
#include "vufpgamodel/TriggerModel.h"
#include "vufpgamodel/Recording.h"
#include "vufpgamodel/WorldTime.h"
#include "vu_standin_fork.h"

namespace vufpgamodel {

namespace {

// Largest depth the model grants a FIFO.
constexpr size_t kMaxFifoDepth = size_t{1} << 20;

// Copies the first count elements, narrowing each to T, and leaves the queue as it is; the caller
// erases them afterwards. There must be at least count elements, which readFifo() has checked by
// then.
template <typename T>
void copyOut(void* data, const std::deque<uint64_t>& elements, size_t count) {
    T* out = static_cast<T*>(data);
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<T>(elements[i]);
}

// The model of a scope FPGA block, attached to the bus at its address space
// on the board target; left unattached (so never written) where the
// discovery table has no such space.
template <typename Model>
std::shared_ptr<Model> attachedBlock(BusEngine& bus) {
    // The block keeps a pointer to the target's window and its base there, so it belongs to this
    // one bus engine and has to be made again when reset() replaces the engine.
    constexpr auto target = static_cast<uint8_t>(DiscoveryTable::kBoardTarget);
    const SubsystemEntry* space = bus.discovery().table().find(Model::kType, 0);
    if (space == nullptr) return std::make_shared<Model>();
    auto model = std::make_shared<Model>(&bus.window(target), space->base);
    bus.attach(target, space->base, Model::kRegisters, model);
    return model;
}

}  // namespace

// Finds the i-th element still held, counted over all outstanding acquires from the oldest on.
// With acquires of 3 and 5 elements and 1 of the first released, i = 3 becomes 4, passes the first
// acquire's 3 and reads element 1 of the second.
uint64_t HostFifo::acquiredElement(size_t i) const {
    i += releasedOfFirst;
    for (const Acquisition& a : acquisitions) {
        if (i < a.count) {
            if (elementBits == 8) return a.bytes[i];
            uint64_t value = 0;
            // Wide elements lie in a byte buffer, so they are copied out rather than read through
            // a cast pointer, which would break the aliasing rules.
            std::memcpy(&value, a.bytes.data() + i * sizeof(uint64_t), sizeof(uint64_t));
            return value;
        }
        i -= a.count;
    }
    return 0;
}

// The three fields describe one state and have to be cleared together: a left-over releasedOfFirst
// would shift the elements of the next acquire. The buffers are freed, so pointers handed out by
// acquireElements() end here.
void HostFifo::dropAcquisitions() {
    acquisitions.clear();
    releasedOfFirst = 0;
    acquiredCount = 0;
}

namespace {

// Each board's session numbers lie in their own range above its base.
constexpr uint32_t kSessionRange = uint32_t{1} << 20;

// The library marks handles of other kinds than a session with this bit (the
// device library refuses a session handle that has it): a session's never has.
constexpr uint32_t kNotASessionBit = 0x2000;

// The boards by resource name, in the order they were made; board k's
// sessions lie above k * kSessionRange.
struct Boards {
    // Guards both containers. It is not recursive, so code holding it must not call forResource()
    // or forSession(), nor instance(), whose first call goes through forResource().
    std::mutex mutex;
    // Boards are added and not removed, and each sits behind its own pointer, so references to a
    // board and the pointers in byResource stay good as the deque grows.
    std::deque<std::unique_ptr<Board>> all;
    std::map<std::string, Board*, std::less<>> byResource;
};

Boards& boards() {
    // Never destroyed: a driver call from an exit handler, or from a thread
    // still running while the process ends, still reaches its board.
    static Boards& registry = *new Boards;
    return registry;
}

// Across a fork the forking thread holds every lock of the models (the
// registry's, each board's, the world time's), so that a child never starts
// with a lock that another thread of its parent held in the middle of a
// call: the child has no such thread to release it. The child's thread
// releases them as the parent's does (BoardLock.h). Unless the stand-ins'
// handlers are switched off (vu_standin_fork.h): the forking thread's
// decision holds for the whole fork.
bool heldForFork = false;

void lockAllForFork() {
    // Stored rather than asked again on unlocking: if the switch changed during the fork,
    // unlockAll() would release locks that were not taken, or leave taken ones held.
    heldForFork = vu_standin_fork_handlers_on() != 0;
    if (!heldForFork) return;
    Boards& registry = boards();
    registry.mutex.lock();
    // Same order as resetAll() and setRecordingOfAll(): registry first, then boards. Holding the
    // registry also keeps the list of boards from growing between locking and unlocking.
    for (const auto& board : registry.all) board->mutex().lock();
    WorldTime::instance().mutexForFork().lock();
}

// Runs in both the parent and the child, and releases in the reverse order of lockAllForFork().
void unlockAll() {
    if (!heldForFork) return;
    Boards& registry = boards();
    WorldTime::instance().mutexForFork().unlock();
    for (auto board = registry.all.rbegin(); board != registry.all.rend(); ++board)
        (*board)->mutex().unlock();
    registry.mutex.unlock();
}

// Registered as the library loads, before the libraries that call the boards
// register theirs: fork handlers take their locks in the reverse order of
// registration, so the boards' locks are taken last, once no thread holds a
// lock of those libraries while it waits inside a board call (the device
// library's session manager, held for a whole open, among them).
[[maybe_unused]] const bool forkHandlersRegistered =
    pthread_atfork(lockAllForFork, unlockAll, unlockAll) == 0;

}  // namespace

Board& Board::instance() {
    // The static reference keeps later calls from taking the registry's lock; the first call does
    // take it.
    static Board& board = forResource(kDefaultResource);
    return board;
}

// Returns the board of this name, making it on first use. The registry stays locked throughout, so
// two threads asking for a new name at once get the same board.
Board& Board::forResource(std::string_view resource) {
    Boards& registry = boards();
    std::lock_guard lock(registry.mutex);
    if (const auto found = registry.byResource.find(resource); found != registry.byResource.end()) {
        return *found->second;
    }
    const auto make = [&registry](std::string_view name) -> Board& {
        const size_t index = registry.all.size();
        // The constructor runs reset() with the registry locked, so nothing that reset() calls may
        // look up a board by name. The base follows from the index: board 0 gets 0, board 1 gets
        // 1048576, board 2 gets 2097152.
        registry.all.push_back(
            std::unique_ptr<Board>(new Board(static_cast<uint32_t>(index) * kSessionRange)));
        Board& board = *registry.all.back();
        board.index_ = index;
        board.resourceName_ = std::string(name);
        // Set after the constructor has already run its reset(), so it governs later resets. Other
        // boards leave the shared world time alone when they are reset.
        board.resetsWorld_ = name == kDefaultResource;
        registry.byResource.emplace(board.resourceName_, &board);
        return board;
    };
    // The default resource's board is always the first one.
    if (registry.all.empty() && resource != kDefaultResource) make(kDefaultResource);
    return make(resource);
}

Board& Board::forSession(uint32_t session) {
    // Undoes the handle numbering: handles start at base + 1, hence the subtraction before the
    // division. Session 1 gives 0 / 1048576 = 0, session 1048577 gives 1048576 / 1048576 = 1.
    // Session 0 is taken apart because subtracting 1 would wrap.
    const size_t index = session == 0 ? 0 : (session - 1) / kSessionRange;
    {
        Boards& registry = boards();
        std::lock_guard lock(registry.mutex);
        if (index < registry.all.size()) return *registry.all[index];
    }
    // Called after the inner scope has released the registry, since instance() may need that lock
    // itself.
    return instance();
}

void Board::resetAll() {
    // Makes sure that the default board exists, and does so before the lock is taken, because
    // making it locks the registry.
    instance();
    Boards& registry = boards();
    std::lock_guard lock(registry.mutex);
    for (const auto& board : registry.all) board->reset();
    // After the boards, so that whatever their resets did to the shared time is undone and all of
    // them start from the same point.
    WorldTime::instance().reset();
}

// Reaches the boards that exist now and the models they hold at this moment. A board made or reset
// later takes its setting from Recording::on() instead.
void Board::setRecordingOfAll(bool on) {
    Boards& registry = boards();
    std::lock_guard lock(registry.mutex);
    for (const auto& board : registry.all) {
        std::lock_guard boardLock(board->mutex_);
        board->logging_ = on;
        board->bus_.setRecording(on);
        // A board need not have each of these models, so the pointers are tested first.
        if (board->samplePath_.adc) board->samplePath_.adc->setLogging(on);
        if (board->acquisition_) board->acquisition_->setRecording(on);
        if (board->frontEndChips_) board->frontEndChips_->setRecording(on);
        if (board->settling_) board->settling_->setRecording(on);
        if (board->sync_.pulse) board->sync_.pulse->setRecording(on);
    }
}

Board::Board(uint32_t sessionBase) : sessionBase_(sessionBase) {
    reset();
}

void Board::reset() {
    // addFifo() and addRegister() below lock the same mutex again, so this relies on mutex_ being
    // recursive.
    std::lock_guard lock(mutex_);
    // Comes first, because the blocks below look up their base in this engine's discovery table
    // and attach to it. The new engine also brings a fresh table, which undoes an earlier
    // removeAcquisition().
    bus_ = BusEngine();
    clockChip_ = std::make_shared<ClockChipModel>();
    // Without an entry in the discovery table the model still exists, so other code can use the
    // pointer, but bus accesses do not reach it.
    if (const SubsystemEntry* clock = bus_.discovery().table().find(503, 0)) {
        bus_.attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), clock->base,
                    ClockChipModel::kWords, clockChip_);
    }
    filters_ = std::make_shared<FiltersModel>();
    if (const SubsystemEntry* filters = bus_.discovery().table().find(2005, 0)) {
        bus_.attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), filters->base,
                    FiltersModel::kRegisters, filters_);
    }
    decimation_ = attachedBlock<DecimationModel>(bus_);
    trigger_ = attachedBlock<TriggerModel>(bus_);
    fetchChannelSelect_ = attachedBlock<FetchChannelSelectModel>(bus_);
    datapathControl_ = attachedBlock<DatapathControlModel>(bus_);
    cpld_ = std::make_shared<CpldModel>();
    sync_ = SyncBlocks();
    sync_.attach(bus_, bus_.discovery().table());
    // Needs the CPLD model made above, and has to precede attachPublicSpace(), which captures the
    // ADC from samplePath_.
    samplePath_ = SamplePathModels::attach(bus_, *cpld_);
    attachPublicSpace();
    settling_ = std::make_shared<SettlingModel>();
    if (const SubsystemEntry* space = bus_.discovery().table().find(512, 0)) {
        bus_.attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), space->base,
                    SettlingModel::kRegisters, settling_);
    }
    frontEndChips_ = std::make_shared<FrontEndChips>();
    frontEndChips_->attach(bus_, *cpld_);
    // Aliasing pointer: it points at the phase DAC inside the front-end chips but shares ownership
    // of the whole object, so the DAC lives as long as the timing uses it.
    sync_.timing->connect(
        std::shared_ptr<const PhaseDacModel>(frontEndChips_, &frontEndChips_->phaseDac()),
        clockChip_);
    if (resetsWorld_) WorldTime::instance().reset();
    registers_.clear();
    fifos_.clear();
    // Handles given out before the reset are invalid from here on. As numbering restarts at base +
    // 1, the same values can be given out again to new sessions.
    sessions_.clear();
    nextSession_ = sessionBase_ + 1;
    signature_ = {0x56553337, 0x31300001, 0, 0};
    downloaded_ = running_ = false;
    functionFaults_.clear();
    resourceFaults_.clear();
    logging_ = Recording::on();
    calls_.clear();
    totalCalls_ = 0;
    // Comes after the lists are cleared, so the instruction FIFO gets number 0 and the bus
    // control, status and data registers get 0, 1 and 2.
    addFifo(kInstructionFifoName, Direction::kHostToTarget, 64);
    // addFifo() appends, so back() is the FIFO just added; the same holds for the registers that
    // follow.
    fifos_.back().instructions = true;
    addRegister(kBusControlName);
    registers_.back().role = HostRegister::Role::kBusControl;
    addRegister(kBusStatusName);
    registers_.back().role = HostRegister::Role::kBusStatus;
    addRegister(kBusDataName);
    registers_.back().role = HostRegister::Role::kBusData;
    // The old acquisition model is let go before a new one is installed. This is the last step,
    // when the bus, the blocks, the FIFO list and the registers are in place.
    acquisition_.reset();
    AcquisitionModel::install(*this);
}

// Stores the model and joins it to the blocks made by the latest reset(). A null model just clears
// the pointer.
void Board::holdAcquisition(std::shared_ptr<AcquisitionModel> model) {
    std::lock_guard lock(mutex_);
    acquisition_ = std::move(model);
    if (acquisition_) {
        acquisition_->connect(fetchChannelSelect_, trigger_, decimation_, datapathControl_);
    }
}

void Board::removeAcquisition() {
    std::lock_guard lock(mutex_);
    // Takes the entry out of the discovery table, so the board no longer lists the subsystem;
    // acquisition_ itself is kept.
    bus_.discovery().table().removeBoardChild(AcquisitionModel::kSubsystem, 0);
}

// Expects cpld_, clockChip_ and samplePath_ to be set already, since the status model and the
// callbacks below capture them by value.
void Board::attachPublicSpace() {
    constexpr auto target = static_cast<uint8_t>(DiscoveryTable::kBoardTarget);
    const SubsystemEntry* space = bus_.discovery().table().find(502, 0);
    const uint64_t base = space != nullptr ? space->base : 0;
    publicStatus_ = std::make_shared<PublicStatusModel>(
        cpld_, clockChip_, bus_.window(target), base,
        [adc = samplePath_.adc] { return adc->startUpComplete(); });
    if (space != nullptr) {
        bus_.attach(target, base, CpldModel::kRegisters, cpld_);
        // Attached after the CPLD on purpose: the bus searches the latest attachment first, so the
        // status model answers wherever the two ranges overlap.
        bus_.attach(target, base + PublicStatusModel::kFirst, PublicStatusModel::kSize,
                    publicStatus_);
    }
    clockChip_->setSelected(
        [cpld = cpld_] { return cpld->selects(CpldModel::kClockChipDevice); });
    // A weak pointer, because the status model is itself built from the clock chip: a strong one
    // could tie the two into a cycle that keeps both alive.
    clockChip_->setResetListener([status = std::weak_ptr<PublicStatusModel>(publicStatus_)] {
        if (const auto model = status.lock()) model->clockChipReset();
    });
}

// Appends and returns the index, which is the number that library calls use for the register.
// Names are not checked for duplicates; look-ups by name find the first.
uint32_t Board::addRegister(const std::string& name) {
    std::lock_guard lock(mutex_);
    HostRegister reg;
    reg.name = name;
    registers_.push_back(std::move(reg));
    return static_cast<uint32_t>(registers_.size() - 1);
}

uint32_t Board::addFifo(const std::string& name, Direction direction, unsigned elementBits) {
    std::lock_guard lock(mutex_);
    HostFifo fifo;
    fifo.name = name;
    fifo.direction = direction;
    fifo.elementBits = elementBits;
    // Endpoints follow the FIFO's number, taken before it is appended: FIFO 2 gets 0x10002. They
    // are unique as long as FIFOs are not removed one by one.
    fifo.endpoint = 0x10000 + static_cast<uint32_t>(fifos_.size());
    fifos_.push_back(std::move(fifo));
    return static_cast<uint32_t>(fifos_.size() - 1);
}

// An unknown name adds a plain register, so a test can set a value up before the host looks for
// it. fifo() throws instead, because a FIFO needs a direction and a width.
HostRegister& Board::hostRegister(const std::string& name) {
    const auto it = std::find_if(registers_.begin(), registers_.end(),
                                 [&](const HostRegister& r) { return r.name == name; });
    if (it == registers_.end()) return registers_.at(addRegister(name));
    return *it;
}

HostFifo& Board::fifo(const std::string& name) {
    const auto it = std::find_if(fifos_.begin(), fifos_.end(),
                                 [&](const HostFifo& f) { return f.name == name; });
    if (it == fifos_.end()) throw std::out_of_range("no FIFO named " + name);
    return *it;
}

// Plans code as the result of a library call. The first skip calls pass, then times calls fail; a
// negative times fails without end. A second plan for the same name replaces the first.
void Board::failFunction(const std::string& function, int32_t code, int64_t times, uint64_t skip) {
    std::lock_guard lock(mutex_);
    functionFaults_[function] = Fault{code, times, skip};
}

// As failFunction(), but keyed by the name of a register or FIFO, so it hits whichever library
// call uses that resource.
void Board::failResource(const std::string& resource, int32_t code, int64_t times, uint64_t skip) {
    std::lock_guard lock(mutex_);
    resourceFaults_[resource] = Fault{code, times, skip};
}

void Board::clearFaults() {
    std::lock_guard lock(mutex_);
    functionFaults_.clear();
    resourceFaults_.clear();
}

// Counts the calls still in the log, so calls made with logging off or before clearCalls() are
// missing; totalCalls_ includes them until the next reset.
size_t Board::callCount(std::string_view function) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(),
                      [&](const LibraryCall& c) { return c.function == function; }));
}

void Board::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Returns the planned code or 0 for no fault, and uses the plan up as it goes. With times = 2 and
// skip = 1, call 1 passes, calls 2 and 3 fail and call 4 passes, as times has reached 0.
int32_t Board::takeFault(std::map<std::string, Fault, std::less<>>& faults, std::string_view key) {
    const auto it = faults.find(key);
    if (it == faults.end() || it->second.times == 0) return 0;
    if (it->second.skip > 0) {
        --it->second.skip;
        return 0;
    }
    // A negative times is left untouched, which is what makes such a fault permanent.
    if (it->second.times > 0) --it->second.times;
    return it->second.code;
}

// The common start of the library calls; a result other than 0 ends the call. The call is counted
// and logged first, so failed calls show up in the log too.
int32_t Board::enter(const char* function, uint32_t session, uint32_t resource, uint64_t argument,
                     bool needsSession) {
    ++totalCalls_;
    if (logging_) calls_.push_back(LibraryCall{function, session, resource, argument});
    // Asked before the session is checked, so a planned fault is returned, and used up, even for
    // an invalid session.
    if (const int32_t code = takeFault(functionFaults_, function)) return code;
    if (needsSession && sessions_.count(session) == 0) return VUFPGA_ERROR_INVALID_SESSION;
    return 0;
}

// Turns a FIFO number into its FIFO, or sets error and returns null; error is left alone on
// success. A bits of 0 accepts either width. The fault comes before the width check, so a call of
// the wrong width uses it up as well.
HostFifo* Board::fifoNumbered(uint32_t number, unsigned bits, int32_t& error) {
    if (number >= fifos_.size()) {
        error = VUFPGA_ERROR_RESOURCE_NOT_FOUND;
        return nullptr;
    }
    HostFifo& fifo = fifos_[number];
    if (const int32_t code = takeFault(resourceFaults_, fifo.name)) {
        error = code;
        return nullptr;
    }
    if (bits != 0 && bits != fifo.elementBits) {
        error = VUFPGA_ERROR_WRONG_ELEMENT_TYPE;
        return nullptr;
    }
    return &fifo;
}

int32_t Board::open(const char* bitfile, const char* resource, uint32_t* session) {
    // There is no session yet, so the check for one is switched off.
    if (const int32_t code = enter("VuFpgaDll_Open", 0, kNoResource, 0, false)) return code;
    if (bitfile == nullptr || resource == nullptr || session == nullptr) {
        return VUFPGA_ERROR_INVALID_ARGUMENT;
    }
    const uint32_t handle = takeFreeHandle();
    // 0 can mean failure because real handles start at base + 1.
    if (handle == 0) return VUFPGA_ERROR_OUT_OF_MEMORY;
    sessions_.insert(handle);
    *session = handle;
    return 0;
}

uint32_t Board::takeFreeHandle() {
    // The handles go round the board's range (base + 1 up to the next board's
    // base, not included), so that a closed session's handle comes back as
    // late as it can.
    for (uint32_t tried = 1; tried < kSessionRange; ++tried) {
        // nextSession_ moves on even when the candidate is refused, so the next search continues
        // from there. Handles with bit 0x2000 are passed over: after 8191 the next one given is
        // 16384.
        const uint32_t candidate = nextSession_;
        // Wraps inside the board's own range, which keeps forSession() right. For board 1, after
        // 2097151 the sum minus the base is 1048576, the range's size, so the next candidate is
        // 1048577.
        nextSession_ = candidate + 1 - sessionBase_ == kSessionRange ? sessionBase_ + 1
                                                                      : candidate + 1;
        if ((candidate & kNotASessionBit) == 0 && sessions_.count(candidate) == 0) {
            return candidate;
        }
    }
    return 0;
}

int32_t Board::close(uint32_t session) {
    if (const int32_t code = enter("VuFpgaDll_Close", session, kNoResource, 0)) return code;
    // Ends the handle alone; registers, FIFOs and their contents stay for the other sessions of
    // the board.
    sessions_.erase(session);
    return 0;
}

int32_t Board::download(uint32_t session) {
    if (const int32_t code = enter("VuFpgaDll_Download", session, kNoResource, 0)) return code;
    downloaded_ = true;
    // A fresh download stops the design; run() has to follow to set it running again.
    running_ = false;
    return 0;
}

int32_t Board::run(uint32_t session) {
    if (const int32_t code = enter("VuFpgaDll_Run", session, kNoResource, 0)) return code;
    running_ = true;
    return 0;
}

int32_t Board::getBitfileSignature(uint32_t session, uint32_t* signature, size_t* count) {
    if (const int32_t code =
            enter("VuFpgaDll_GetBitfileSignature", session, kNoResource, count ? *count : 0)) {
        return code;
    }
    if (signature == nullptr || count == nullptr) return VUFPGA_ERROR_INVALID_ARGUMENT;
    // count is the buffer's size on entry and the signature's on return. When the buffer is too
    // small, the needed size is reported and nothing is copied, so the caller can try again.
    if (*count < signature_.size()) {
        *count = signature_.size();
        return VUFPGA_ERROR_BUFFER_TOO_SMALL;
    }
    std::copy(signature_.begin(), signature_.end(), signature);
    *count = signature_.size();
    return 0;
}

// Looks a name up and gives its index, the number the other calls expect. type goes into the call
// log and is not compared.
int32_t Board::find(const char* function, uint32_t session, const char* name, uint32_t type,
                    bool fifo, uint32_t* number) {
    if (const int32_t code = enter(function, session, kNoResource, type)) return code;
    if (name == nullptr || number == nullptr) return VUFPGA_ERROR_INVALID_ARGUMENT;
    if (fifo) {
        for (size_t i = 0; i < fifos_.size(); ++i) {
            if (fifos_[i].name == name) {
                *number = static_cast<uint32_t>(i);
                return 0;
            }
        }
    } else {
        for (size_t i = 0; i < registers_.size(); ++i) {
            if (registers_[i].name == name) {
                *number = static_cast<uint32_t>(i);
                return 0;
            }
        }
    }
    return VUFPGA_ERROR_RESOURCE_NOT_FOUND;
}

int32_t Board::readRegister(const char* function, uint32_t session, uint32_t reg, unsigned bits,
                            uint64_t* value) {
    if (const int32_t code = enter(function, session, reg, 0)) return code;
    if (value == nullptr) return VUFPGA_ERROR_INVALID_ARGUMENT;
    if (reg >= registers_.size()) return VUFPGA_ERROR_RESOURCE_NOT_FOUND;
    HostRegister& r = registers_[reg];
    if (const int32_t code = takeFault(resourceFaults_, r.name)) return code;
    // The bus registers are answered live by the bus engine, not from the stored value. Reading
    // the status has effects there: it counts the answer delay down and marks an error as shown.
    switch (r.role) {
        case HostRegister::Role::kBusStatus:
            *value = bus_.readStatus();
            break;
        case HostRegister::Role::kBusData:
            *value = bus_.readData();
            break;
        case HostRegister::Role::kBusControl:
            *value = bus_.control();
            break;
        case HostRegister::Role::kPlain:
            *value = r.value;
            break;
    }
    // A 32-bit read gives the low half: 0x100000005 reads as 5.
    if (bits == 32) *value &= 0xFFFFFFFFu;
    return 0;
}

int32_t Board::writeRegister(const char* function, uint32_t session, uint32_t reg, unsigned bits,
                             uint64_t value) {
    if (const int32_t code = enter(function, session, reg, value)) return code;
    if (reg >= registers_.size()) return VUFPGA_ERROR_RESOURCE_NOT_FOUND;
    HostRegister& r = registers_[reg];
    if (const int32_t code = takeFault(resourceFaults_, r.name)) return code;
    // Cut before the bus sees it, so upper bits passed to a 32-bit write neither reach the bus nor
    // are kept.
    if (bits == 32) value &= 0xFFFFFFFFu;
    if (r.role == HostRegister::Role::kBusControl) bus_.writeControl(static_cast<uint32_t>(value));
    r.value = value;
    return 0;
}

int32_t Board::configureFifo(uint32_t session, uint32_t fifo, size_t requested, size_t* granted) {
    if (const int32_t code = enter("VuFpgaDll_ConfigureFifo2", session, fifo, requested)) {
        return code;
    }
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    if (granted == nullptr || requested == 0) return VUFPGA_ERROR_INVALID_ARGUMENT;
    // Grants what is asked up to the limit: 2000000 elements become 1048576. Since 0 is refused
    // above, a depth of 0 means that the FIFO was not configured, and writeFifo() then uses the
    // limit.
    f->depth = std::min(requested, kMaxFifoDepth);
    if (f->source) f->source->setDepth(f->depth);
    *granted = f->depth;
    return 0;
}

int32_t Board::startFifo(uint32_t session, uint32_t fifo) {
    if (const int32_t code = enter("VuFpgaDll_StartFifo", session, fifo, 0)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    f->started = true;
    return 0;
}

int32_t Board::stopFifo(uint32_t session, uint32_t fifo) {
    if (const int32_t code = enter("VuFpgaDll_StopFifo", session, fifo, 0)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    f->started = false;
    f->elements.clear();
    if (f->source) f->source->clear();
    // Frees the acquired buffers too, so pointers from earlier acquires must not be used after a
    // stop.
    f->dropAcquisitions();
    // For the instruction FIFO the waiting work is inside the bus: unread answers and a half-sent
    // extended instruction go with it.
    if (f->instructions) bus_.flush();
    return 0;
}

int32_t Board::commitFifo(uint32_t session, uint32_t fifo) {
    if (const int32_t code = enter("VuFpgaDll_CommitFifoConfiguration", session, fifo, 0)) {
        return code;
    }
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    ++f->commits;
    return 0;
}

int32_t Board::readFifo(const char* function, uint32_t session, uint32_t fifo, unsigned bits,
                        void* data, size_t count, size_t* remaining) {
    if (const int32_t code = enter(function, session, fifo, count)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, bits, error);
    if (f == nullptr) return error;
    // Null data is accepted as long as no elements are asked for.
    if (f->direction != Direction::kTargetToHost || (data == nullptr && count != 0)) {
        return VUFPGA_ERROR_INVALID_ARGUMENT;
    }
    // The model never waits (a source may let time pass when asked): too few
    // elements is a time-out at once.
    const size_t queued = f->source ? f->source->available(count) : f->elements.size();
    // Acquired elements remain queued until they are released, so they are taken off: 10 queued
    // with 4 acquired leaves 6. The min() keeps the unsigned subtraction from wrapping.
    const size_t available = queued - std::min(queued, f->acquiredCount);
    // All or nothing: a short queue gives up no elements, and remaining tells the caller how many
    // a retry could get.
    if (count > available) {
        if (remaining != nullptr) *remaining = available;
        return VUFPGA_ERROR_TIMEOUT;
    }
    if (f->source) {
        f->source->copy(data, 0, count);
        f->source->drop(count);
    } else if (bits == 8) {
        copyOut<uint8_t>(data, f->elements, count);
    } else {
        copyOut<uint64_t>(data, f->elements, count);
    }
    if (!f->source) {
        f->elements.erase(f->elements.begin(), f->elements.begin() + static_cast<ptrdiff_t>(count));
    }
    if (remaining != nullptr) *remaining = available - count;
    return 0;
}

int32_t Board::writeFifo(const char* function, uint32_t session, uint32_t fifo, unsigned bits,
                         const void* data, size_t count, size_t* emptyRemaining) {
    // Takes all the elements or none: the checks come before the first one is pushed.
    if (const int32_t code = enter(function, session, fifo, count)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, bits, error);
    if (f == nullptr) return error;
    if (f->direction != Direction::kHostToTarget || (data == nullptr && count != 0)) {
        return VUFPGA_ERROR_INVALID_ARGUMENT;
    }
    const size_t depth = f->depth != 0 ? f->depth : kMaxFifoDepth;
    if (count > depth) return VUFPGA_ERROR_TIMEOUT;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t element = bits == 8 ? static_cast<const uint8_t*>(data)[i]
                                           : static_cast<const uint64_t*>(data)[i];
        // Instructions run on the bus inside this call, so by the time it returns their answers
        // are already waiting there.
        if (f->instructions) {
            bus_.push(element);
        } else {
            f->elements.push_back(element);
        }
    }
    if (emptyRemaining != nullptr) {
        *emptyRemaining = f->instructions ? depth : depth - std::min(depth, f->elements.size());
    }
    return 0;
}

// Lends the caller a buffer instead of copying into its own. For a read the buffer holds copies of
// queued elements, which stay queued until released; for a write it is zeroed space whose contents
// are queued on release.
int32_t Board::acquireElements(const char* function, uint32_t session, uint32_t fifo, unsigned bits,
                               bool forWrite, void** elements, size_t count, size_t* acquired,
                               size_t* remaining) {
    if (const int32_t code = enter(function, session, fifo, count)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, bits, error);
    if (f == nullptr) return error;
    const Direction wanted = forWrite ? Direction::kHostToTarget : Direction::kTargetToHost;
    // Reads and writes cannot be held together, because one list and one count serve both. The
    // instruction FIFO is refused, as its words have to go through push().
    if (elements == nullptr || f->direction != wanted || f->instructions ||
        (f->acquiredCount != 0 && f->acquiredForWrite != forWrite)) {
        return VUFPGA_ERROR_INVALID_ARGUMENT;
    }
    size_t got = count;
    size_t left = 0;
    if (!forWrite) {
        // The model never waits: what has come by now is granted, fewer
        // elements than asked for when that is all there is; none at all is a
        // time-out.
        const size_t queued = f->source ? f->source->available(count) : f->elements.size();
        // With 10 queued and 4 already acquired, 6 are free: a request for 8 gets 6 and leaves 0,
        // a request for 5 gets 5 and leaves 1.
        const size_t free = queued - std::min(queued, f->acquiredCount);
        got = std::min(count, free);
        left = free - got;
        if (count != 0 && got == 0) {
            if (remaining != nullptr) *remaining = 0;
            if (acquired != nullptr) *acquired = 0;
            return VUFPGA_ERROR_TIMEOUT;
        }
    }
    HostFifo::Acquisition& a = f->acquisitions.emplace_back();
    a.count = got;
    // The buffer belongs to this acquisition and lasts until its last element is released or the
    // FIFO is stopped. It is sized once, so the pointer handed out stays good.
    a.bytes.assign(got * (f->elementBits / 8), 0);
    if (!forWrite) {
        if (f->source) {
            // Starts after the elements already held, so successive acquires follow on from each
            // other instead of showing the same elements twice.
            f->source->copy(a.bytes.data(), f->acquiredCount, got);
        } else {
            for (size_t i = 0; i < got; ++i) {
                const uint64_t element = f->elements[f->acquiredCount + i];
                if (bits == 8) {
                    a.bytes[i] = static_cast<uint8_t>(element);
                } else {
                    std::memcpy(a.bytes.data() + i * sizeof(uint64_t), &element, sizeof(uint64_t));
                }
            }
        }
    }
    *elements = a.bytes.data();
    f->acquiredCount += got;
    f->acquiredForWrite = forWrite;
    if (acquired != nullptr) *acquired = got;
    if (remaining != nullptr) *remaining = left;
    return 0;
}

// Gives back the oldest count elements, which may cover part of an acquire or run over several.
// Asking for more than is held changes nothing.
int32_t Board::releaseElements(uint32_t session, uint32_t fifo, size_t count) {
    if (const int32_t code = enter("VuFpgaDll_ReleaseFifoElements", session, fifo, count)) {
        return code;
    }
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    if (count > f->acquiredCount) return VUFPGA_ERROR_NOT_ACQUIRED;
    if (f->acquiredForWrite) {
        // What the caller wrote into its buffers enters the queue here, oldest first. This has to
        // precede the loop below, which frees buffers and shifts the indexes of acquiredElement().
        for (size_t i = 0; i < count; ++i) f->elements.push_back(f->acquiredElement(i));
    } else if (f->source) {
        f->source->drop(count);
    } else {
        f->elements.erase(f->elements.begin(), f->elements.begin() + static_cast<ptrdiff_t>(count));
    }
    // Oldest first; the elements of acquires not wholly released stay where they are.
    size_t left = count;
    // With acquires of 4 and 6, releasing 5 removes the first and sets releasedOfFirst to 1 for
    // the second, leaving 5 held. An empty acquire in front takes nothing and is removed on the
    // way.
    while (left > 0) {
        HostFifo::Acquisition& first = f->acquisitions.front();
        const size_t inFirst = std::min(left, first.count - f->releasedOfFirst);
        f->releasedOfFirst += inFirst;
        left -= inFirst;
        if (f->releasedOfFirst == first.count) {
            f->acquisitions.pop_front();
            f->releasedOfFirst = 0;
        }
    }
    f->acquiredCount -= count;
    return 0;
}

int32_t Board::peerToPeerEndpoint(uint32_t session, uint32_t fifo, uint32_t* endpoint) {
    if (const int32_t code = enter("VuFpgaDll_GetPeerToPeerFifoEndpoint", session, fifo, 0)) {
        return code;
    }
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    if (endpoint == nullptr) return VUFPGA_ERROR_INVALID_ARGUMENT;
    *endpoint = f->endpoint;
    return 0;
}

int32_t Board::setProperty(const char* function, uint32_t session, uint32_t fifo, uint32_t property,
                           uint64_t value) {
    if (const int32_t code = enter(function, session, fifo, value)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    // Any property number is accepted and stored without effect on the transfers here.
    f->properties[property] = value;
    return 0;
}

int32_t Board::getProperty(const char* function, uint32_t session, uint32_t fifo, uint32_t property,
                           uint64_t* value) {
    if (const int32_t code = enter(function, session, fifo, property)) return code;
    int32_t error = 0;
    HostFifo* f = fifoNumbered(fifo, 0, error);
    if (f == nullptr) return error;
    if (value == nullptr) return VUFPGA_ERROR_INVALID_ARGUMENT;
    // A property that was not set reads as 0; find() is used so that asking does not create an
    // entry.
    const auto it = f->properties.find(property);
    *value = it != f->properties.end() ? it->second : 0;
    return 0;
}

}  // namespace vufpgamodel
