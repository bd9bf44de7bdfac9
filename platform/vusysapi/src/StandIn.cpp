// Stand-in of the system-configuration library: a framework over the fixture
// resources of vusysapi_standin.h.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "vu_standin_fork_mutex.h"
#include "vusysapi.h"
#include "vusysapi_standin.h"

namespace vusys {
namespace {

// Serves framework, filter, enumerator, resource and operations objects from one in-memory State,
// which the control functions near the end fill. A client creates a Framework, gets a Filter from
// it, searches with findHardware, walks the Enumerator and reads typed properties from each
// Resource, which holds just an index into State. One non-recursive mutex guards State. The
// constructors and destructors of the objects lock it too, so objects must be created and
// destroyed while the calling thread does not hold it. The two test hooks are atomics outside that
// mutex.
struct Failure {
    int32_t code;
};
struct Identifier {
    uint8_t bytes[16];
};
using Value = std::variant<int32_t, uint32_t, double, std::wstring, Identifier, Date, Failure>;

// Holds one value per property id. The type a value is stored with decides which getter finds it,
// because Resource::read asks for that exact type and converts nothing.
struct ResourceData {
    std::map<uint32_t, Value> properties;
};

// A digitizer known to the reconfigurable-I/O expert (index 0) and the scope
// driver (index 1) under alias: a real vu3710 module (its product code)
// whose FPGA resource is "RIO0" and whose route-control device is
// "PXI1Slot2", as the board-model stand-ins serve them. A route-control
// device name is one part: a terminal is "/" + device + "/" + terminal.
ResourceData digitizer(const wchar_t* alias, const wchar_t* identifierText, uint8_t idByte) {
    ResourceData r;
    Identifier identifier{{idByte, 0x37, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
    r.properties[0x1022000] = identifier;
    r.properties[0x1000000] = std::wstring(identifierText);
    r.properties[0x1024000] = int32_t{1};
    r.properties[0x12000000] = int32_t{0};
    // Stored unsigned, so getUInt32Property finds it, while getInt32Property answers
    // kPropertyMissing for the same id.
    r.properties[0x103E000] = uint32_t{0x7820};
    r.properties[0x1009000] = int32_t{0};
    r.properties[0x1007000] = std::wstring(L"1A2B");
    r.properties[0x101C000] = int32_t{2};
    r.properties[0x101E000] = std::wstring(L"vu-tarn");
    r.properties[0x101E001] = std::wstring(L"vuscope3710");
    // This text and the alias below are the two that a search filter can match here, since
    // isNameProperty rejects the other ids: a search for RIO0 finds the device, one for
    // vuscope3710 does not.
    r.properties[0x101D000] = std::wstring(L"RIO0");
    r.properties[0x101F001] = std::wstring(alias);
    r.properties[0x1600A001] = std::wstring(L"PXI1Slot2");
    r.properties[0x1016000] = 31.5;
    r.properties[0x1012000] = 24.25;
    r.properties[0x1015000] = Date{2026, 3, 14, 9, 26, 53};
    r.properties[0x1011000] = Date{2025, 11, 2, 10, 0, 0};
    return r;
}

// What a process starts with: the one device of useOneDevice.
struct State {
    // Guards the fields below. It is not recursive: a function that holds it must not call
    // countCall, setProperty or addDigitizer, nor create or destroy an Object.
    std::mutex mutex;
    std::vector<ResourceData> resources{digitizer(L"PXI1Slot2", L"{3710-0001}", 0x11)};
    int32_t creationCode = 0;
    bool creationWithoutObject = false;
    // 0 lets findHardware search; another value is returned in place of a search.
    int32_t findResult = 0;
    int32_t selfTestCode = 0;
    std::wstring selfTestText;
    // Kept apart from the text so that a null result and an empty result text stay distinct.
    bool selfTestHasText = false;
    int32_t selfCalCode = 0;
    std::wstring selfCalText;
    bool selfCalHasText = false;
    standin::Counters counters{};
    std::wstring lastTarget;
    std::wstring lastExperts;
};

State& state() {
    // Never destroyed: a driver call from an exit handler still reads it.
    static State& s = *new State;
    return s;
}

// Hands the mutex to the fork handlers as a function, which they take as a template argument; it
// must return the same mutex that the entries lock.
std::mutex& stateLock() {
    return state().mutex;
}

// Held across a fork (registered as the library loads).
[[maybe_unused]] const bool forkHandlersRegistered =
    vu_standin_fork::HeldAcrossFork<stateLock>::registerAsLinked();

// Atomic rather than guarded by the state mutex, so that a test can replace or clear the hook
// while another thread is parked in it with the mutex held.
std::atomic<void (*)()> callHook{nullptr};
std::atomic<void (*)(const char*, const void*)> entryHook{nullptr};

// Each entry of the library tells the test's entry hook who called it.
#define VUSYS_ENTRY(name)                                                      \
    do {                                                                       \
        if (auto hook = entryHook.load()) hook(name, __builtin_return_address(0)); \
    } while (false)

// A call into the library, counted; the test's hook runs inside the lock.
void countCallLocked() {
    ++state().counters.calls;
    if (void (*hook)() = callHook.load()) hook();
}

// Takes and drops the lock on its own, so entries call it before they lock the state for their
// work. Between the two another thread may change the fixture.
void countCall() {
    std::lock_guard<std::mutex> lock(state().mutex);
    countCallLocked();
}

// Builds the block described in vusysapi.h and returns the address after the length word. With a
// 4-byte wchar_t, "RIO0" takes 4 + 5 * 4 = 24 bytes, the word holds 4, and the caller must free
// the address 4 bytes before the returned one. Returns null when malloc fails. It takes no lock,
// so it may run with the state mutex held.
wchar_t* allocateText(const std::wstring& text) {
    auto* block = static_cast<uint32_t*>(
        std::malloc(sizeof(uint32_t) + (text.size() + 1) * sizeof(wchar_t)));
    if (block == nullptr) return nullptr;
    *block = static_cast<uint32_t>(text.size());
    auto* characters = reinterpret_cast<wchar_t*>(block + 1);
    std::wmemcpy(characters, text.data(), text.size());
    characters[text.size()] = L'\0';
    return characters;
}

// Compares one wide character at a time with towlower, which follows the current C locale. Texts
// of different length are unequal at once, which also keeps b[i] in range.
bool equalNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
            return false;
    return true;
}

// Reference counting shared by every object; the object deletes itself.
template <typename Interface>
class Object : public Interface {
  public:
    // Locks the state mutex to count the object, which is why findHardware and
    // findResourceByIdentifier close their locked block before they use new.
    Object() {
        std::lock_guard<std::mutex> lock(state().mutex);
        ++state().counters.liveObjects;
    }
    // Virtual because release deletes through this class: the interfaces have no virtual
    // destructor, and members of the derived class, such as the texts of a Filter, must be
    // destroyed as well.
    virtual ~Object() {
        std::lock_guard<std::mutex> lock(state().mutex);
        --state().counters.liveObjects;
    }
    Result queryInterface(const InterfaceId&, void** out) override {
        VUSYS_ENTRY("queryInterface");
        // Clears the result even on refusal, so that a caller does not pick up a stale pointer.
        // Framework overrides this method to hand out the operations interface.
        if (out != nullptr) *out = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override {
        VUSYS_ENTRY("addRef");
        return ++references_;
    }
    uint32_t release() override {
        VUSYS_ENTRY("release");
        // The count is kept in a local because references_ is gone once the object has deleted
        // itself. The last release locks the state mutex through the destructor.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

  private:
    // Starts at 1: the creator hands this reference to the client, which needs no addRef of its
    // own and ends it with one release.
    uint32_t references_ = 1;
};

// Answers the operations the driver does not call.
template <typename Interface>
class WithReservedSlots : public Object<Interface> {
  public:
    Result reserved3() override { return kNotImplemented; }
    Result reserved4() override { return kNotImplemented; }
    Result reserved5() override { return kNotImplemented; }
    Result reserved6() override { return kNotImplemented; }
    Result reserved7() override { return kNotImplemented; }
    Result reserved8() override { return kNotImplemented; }
    Result reserved9() override { return kNotImplemented; }
    Result reserved10() override { return kNotImplemented; }
    Result reserved11() override { return kNotImplemented; }
    Result reserved12() override { return kNotImplemented; }
};

class Resource final : public WithReservedSlots<IResource> {
  public:
    explicit Resource(size_t index) : index_(index) {}

    Result reserved13() override { return kNotImplemented; }
    Result reserved14() override { return kNotImplemented; }
    Result getInt32Property(uint32_t id, int32_t* out) override {
        VUSYS_ENTRY("getInt32Property");
        return read(id, out);
    }
    Result getIndexedInt32Property(uint32_t id, int32_t* out) override {
        VUSYS_ENTRY("getIndexedInt32Property");
        return read(id, out);
    }
    Result getUInt32Property(uint32_t id, uint32_t* out) override {
        VUSYS_ENTRY("getUInt32Property");
        return read(id, out);
    }
    Result getDoubleProperty(uint32_t id, double* out) override {
        VUSYS_ENTRY("getDoubleProperty");
        return read(id, out);
    }
    Result getIdentifierProperty(uint32_t id, uint8_t out[16]) override {
        VUSYS_ENTRY("getIdentifierProperty");
        // Read into an Identifier first, since read looks for a type the property variant can hold
        // and a bare byte array is none. On failure the caller's bytes stay as they were.
        Identifier value{};
        const Result result = read(id, &value);
        if (result == kOk) std::memcpy(out, value.bytes, 16);
        return result;
    }
    Result getStringProperty(uint32_t id, wchar_t** out) override {
        VUSYS_ENTRY("getStringProperty");
        std::wstring value;
        const Result result = read(id, &value);
        // The text was copied out under the lock, so the block is allocated after the lock is
        // gone. The caller owns it; a failed read leaves *out untouched.
        if (result == kOk) *out = allocateText(value);
        return result;
    }
    Result getDateProperty(uint32_t id, Date* out) override {
        VUSYS_ENTRY("getDateProperty");
        return read(id, out);
    }

  private:
    template <typename T>
    Result read(uint32_t id, T* out) {
        // Must come before the lock below, as countCall locks the same mutex.
        countCall();
        if (out == nullptr) return kInvalidArgument;
        std::lock_guard<std::mutex> lock(state().mutex);
        // A resource can outlive its fixture: after vusys_standin_reset its index is past the end
        // and reads answer kPropertyMissing. Once new resources are added, the same object reads
        // whichever one now has its index.
        if (index_ >= state().resources.size()) return kPropertyMissing;
        const auto& properties = state().resources[index_].properties;
        const auto found = properties.find(id);
        if (found == properties.end()) return kPropertyMissing;
        // An injected failure is checked before the type, so it answers its code to each typed
        // getter alike.
        if (const auto* failure = std::get_if<Failure>(&found->second)) return failure->code;
        const auto* value = std::get_if<T>(&found->second);
        // A property stored with another type counts as missing; *out is written on success alone.
        if (value == nullptr) return kPropertyMissing;
        *out = *value;
        return kOk;
    }

    size_t index_;
};

// Walks the indices that findHardware collected. The list is fixed at the search, so resources
// added later do not appear in it.
class Enumerator final : public Object<IEnumResources> {
  public:
    explicit Enumerator(std::vector<size_t> indices) : indices_(std::move(indices)) {}

    Result next(uint32_t count, IResource** out, uint32_t* fetched) override {
        VUSYS_ENTRY("next");
        countCall();
        // Each new Resource starts with one reference, which passes to the caller. With two
        // matches left, next(5) hands out both, sets *fetched to 2 and returns kNothingFound, so a
        // caller must look at *fetched and not at the code alone. out must have room for count
        // pointers.
        uint32_t n = 0;
        while (n < count && position_ < indices_.size()) out[n++] = new Resource(indices_[position_++]);
        if (fetched != nullptr) *fetched = n;
        return n == count ? kOk : kNothingFound;
    }
    Result reset() override {
        VUSYS_ENTRY("reset");
        position_ = 0;
        return kOk;
    }

  private:
    std::vector<size_t> indices_;
    size_t position_ = 0;
};

class Filter final : public WithReservedSlots<IFilter> {
  public:
    // Ignores the property id: each call adds one more text, and a resource passes when it matches
    // one of them.
    Result setStringProperty(uint32_t, const wchar_t* text) override {
        VUSYS_ENTRY("setStringProperty");
        countCall();
        if (text == nullptr) return kInvalidArgument;
        texts.emplace_back(text);
        return kOk;
    }

    std::vector<std::wstring> texts;
};

// Accepts 0x101D000 to 0x101DFFF and 0x101F000 to 0x101FFFF. The range between them, which holds
// 0x101E000 and 0x101E001, is left out.
bool isNameProperty(uint32_t id) {
    return (id >= 0x101D000 && id < 0x101E000) || (id >= 0x101F000 && id < 0x1020000);
}

// One match between a name property and a filter text is enough. An empty filter text matches
// nothing, so a filter that holds just empty texts passes no resource, unlike a filter without
// texts. The caller must hold the state mutex.
bool passes(const ResourceData& resource, const Filter* filter) {
    if (filter == nullptr || filter->texts.empty()) return true;
    for (const auto& [id, value] : resource.properties) {
        const auto* text = std::get_if<std::wstring>(&value);
        if (text == nullptr || !isNameProperty(id)) continue;
        for (const auto& wanted : filter->texts)
            if (!wanted.empty() && equalNoCase(*text, wanted)) return true;
    }
    return false;
}

class Operations final : public Object<IOperations> {
  public:
    Result selfTest(const wchar_t*, int32_t, wchar_t** result) override {
        VUSYS_ENTRY("selfTest");
        countCall();
        std::lock_guard<std::mutex> lock(state().mutex);
        // The text is set whatever the code is, so a test can script a failure that still carries
        // a result text. The caller frees it as described in vusysapi.h.
        if (result != nullptr)
            *result = state().selfTestHasText ? allocateText(state().selfTestText) : nullptr;
        return state().selfTestCode;
    }
    Result selfCalibrate(const wchar_t*, wchar_t** result) override {
        VUSYS_ENTRY("selfCalibrate");
        countCall();
        std::lock_guard<std::mutex> lock(state().mutex);
        if (result != nullptr)
            *result = state().selfCalHasText ? allocateText(state().selfCalText) : nullptr;
        return state().selfCalCode;
    }
};

class Framework final : public Object<IFramework> {
  public:
    Result queryInterface(const InterfaceId& id, void** out) override {
        VUSYS_ENTRY("queryInterface");
        countCall();
        if (out == nullptr) return kInvalidArgument;
        *out = nullptr;
        // Identifiers are compared byte by byte over their 16 bytes. Each successful query creates
        // a separate Operations object with its own count, which does not keep the framework
        // alive.
        if (std::memcmp(id.bytes, kOperationsInterfaceId.bytes, 16) != 0) return kNoInterface;
        *out = static_cast<IOperations*>(new Operations());
        return kOk;
    }
    Result reserved3() override { return kNotImplemented; }
    Result findHardware(const wchar_t* target, int32_t, IFilter* filter,
                        IEnumResources** out) override {
        VUSYS_ENTRY("findHardware");
        countCall();
        if (out == nullptr) return kInvalidArgument;
        *out = nullptr;
        // Collects matches under the lock and builds the Enumerator after it, because the
        // Enumerator's constructor locks the same mutex. The indices keep the order in which
        // resources were added.
        std::vector<size_t> found;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            // Recorded before the scripted result is looked at, so a failing search leaves its
            // target too. The target does not narrow the search.
            state().lastTarget = target != nullptr ? target : L"";
            if (state().findResult != 0) return state().findResult;
            // The cast relies on the filter coming from createFilter of this library; a null
            // filter stays null and passes every resource.
            const auto* ours = static_cast<Filter*>(filter);
            for (size_t i = 0; i < state().resources.size(); ++i)
                if (passes(state().resources[i], ours)) found.push_back(i);
        }
        if (found.empty()) return kNothingFound;
        *out = new Enumerator(std::move(found));
        return kOk;
    }
    Result refreshProperties(IResource* resource, uint32_t, const uint32_t* ids,
                             int32_t) override {
        VUSYS_ENTRY("refreshProperties");
        countCall();
        // Nothing needs reloading, since a Resource reads the current fixture values at each call;
        // just the two pointers are checked.
        return resource != nullptr && ids != nullptr ? kOk : kInvalidArgument;
    }
    Result findResourceByIdentifier(const wchar_t* identifier, IResource** out) override {
        VUSYS_ENTRY("findResourceByIdentifier");
        countCall();
        if (identifier == nullptr || out == nullptr) return kInvalidArgument;
        *out = nullptr;
        // SIZE_MAX stands for no match and also keeps the loop going, so the first resource with
        // the identifier wins. Unlike a filter text, the identifier must match in case. A resource
        // whose identifier is absent or replaced by an injected failure is skipped.
        size_t match = SIZE_MAX;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            for (size_t i = 0; i < state().resources.size() && match == SIZE_MAX; ++i) {
                const auto& properties = state().resources[i].properties;
                const auto found = properties.find(0x1000000);
                if (found == properties.end()) continue;
                const auto* text = std::get_if<std::wstring>(&found->second);
                if (text != nullptr && *text == identifier) match = i;
            }
        }
        if (match == SIZE_MAX) return kNothingFound;
        *out = new Resource(match);
        return kOk;
    }
    Result reserved7() override { return kNotImplemented; }
    Result reserved8() override { return kNotImplemented; }
    Result reserved9() override { return kNotImplemented; }
    Result createFilter(IFilter** out) override {
        VUSYS_ENTRY("createFilter");
        countCall();
        if (out == nullptr) return kInvalidArgument;
        *out = new Filter();
        return kOk;
    }
};

// T must be exactly one of the variant's types, as it fixes which getter will find the value.
// Setting an id again replaces the value and its type, so a plain value also ends an earlier
// injected failure. An index without a resource is ignored.
template <typename T>
void setProperty(uint32_t resource, uint32_t id, T value) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (resource < state().resources.size()) state().resources[resource].properties[id] = value;
}

void copyText(const std::wstring& text, wchar_t* out, uint32_t size) {
    if (out == nullptr || size == 0) return;
    // Leaves one place for the terminator: with size 5, "PXI1Slot2" is cut to the 4 characters
    // "PXI1" and the NUL goes to out[4]. The test for size 0 above keeps size - 1 from wrapping
    // round.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

// A digitizer known to the reconfigurable-I/O expert (index 0) and the scope
// driver (index 1) under alias.
uint32_t addDigitizer(const wchar_t* alias, const wchar_t* identifierText, uint8_t idByte) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().resources.push_back(digitizer(alias, identifierText, idByte));
    return static_cast<uint32_t>(state().resources.size() - 1);
}

}  // namespace

}  // namespace vusys

// The stand-in's controls (vusysapi_standin.h).
using namespace vusys;

extern "C" {

void vusys_standin_reset() noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    State& s = state();
    s.resources.clear();
    s.creationCode = 0;
    s.creationWithoutObject = false;
    s.findResult = 0;
    s.selfTestCode = s.selfCalCode = 0;
    // Clearing the flags is enough to make the operations answer a null text; the old texts are
    // kept but no longer handed out.
    s.selfTestHasText = s.selfCalHasText = false;
    // Objects still held by clients survive a reset and are subtracted when they are destroyed.
    // With two alive, a count set to 0 would end at -2; carried over, it returns to 0. The hooks
    // are not touched by a reset either.
    const int32_t live = s.counters.liveObjects;
    s.counters = VusysStandInCounters{};
    s.counters.liveObjects = live;
    s.lastTarget.clear();
    s.lastExperts.clear();
}

void vusys_standin_setFrameworkCreation(int32_t code, bool nullObject) noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().creationCode = code;
    state().creationWithoutObject = nullObject;
}

uint32_t vusys_standin_addResource() noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().resources.emplace_back();
    return static_cast<uint32_t>(state().resources.size() - 1);
}

void vusys_standin_setInt32(uint32_t r, uint32_t id, int32_t v) noexcept { setProperty(r, id, v); }
void vusys_standin_setUInt32(uint32_t r, uint32_t id, uint32_t v) noexcept { setProperty(r, id, v); }
void vusys_standin_setDouble(uint32_t r, uint32_t id, double v) noexcept { setProperty(r, id, v); }
void vusys_standin_setString(uint32_t r, uint32_t id, const wchar_t* v) noexcept {
    setProperty(r, id, std::wstring(v != nullptr ? v : L""));
}
void vusys_standin_setIdentifier(uint32_t r, uint32_t id, const uint8_t* v) noexcept {
    Identifier value{};
    // value must point to 16 readable bytes; they are copied, so the caller's array may go
    // afterwards.
    std::memcpy(value.bytes, v, 16);
    setProperty(r, id, value);
}
void vusys_standin_setDate(uint32_t r, uint32_t id, const Date* v) noexcept { setProperty(r, id, *v); }
void vusys_standin_setFailure(uint32_t r, uint32_t id, int32_t code) noexcept {
    // Replaces the stored value rather than hiding it, so the value must be set again to end the
    // failure.
    setProperty(r, id, Failure{code});
}

void vusys_standin_setFindResult(int32_t code) noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().findResult = code;
}

void vusys_standin_setSelfTest(int32_t code, const wchar_t* result) noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().selfTestCode = code;
    // A null result makes the operation answer a null pointer, while an empty text makes it answer
    // an allocated empty text.
    state().selfTestHasText = result != nullptr;
    state().selfTestText = result != nullptr ? result : L"";
}

void vusys_standin_setSelfCalibration(int32_t code, const wchar_t* result) noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().selfCalCode = code;
    state().selfCalHasText = result != nullptr;
    state().selfCalText = result != nullptr ? result : L"";
}

void vusys_standin_useOneDevice() noexcept {
    // The reset comes first because it removes the resources. It locks the mutex itself, as
    // addDigitizer does, so the fixture functions hold no lock of their own.
    vusys_standin_reset();
    addDigitizer(L"PXI1Slot2", L"{3710-0001}", 0x11);
}

void vusys_standin_useDuplicateAlias() noexcept {
    vusys_standin_reset();
    addDigitizer(L"PXI1Slot2", L"{3710-0001}", 0x11);
    const uint32_t second = addDigitizer(L"PXI1Slot2", L"{3710-0002}", 0x22);
    // Both devices start with RIO0. Renaming the second one lets a search for RIO1 find it alone,
    // while a search for PXI1Slot2 finds both.
    vusys_standin_setString(second, 0x101D000, L"RIO1");
}

void vusys_standin_useCaseVariantAlias() noexcept {
    vusys_standin_reset();
    // Just the alias changes case; the route-control device name at 0x1600A001 stays PXI1Slot2. A
    // search for PXI1Slot2 still finds the device, because filters ignore case.
    addDigitizer(L"pxi1slot2", L"{3710-0001}", 0x11);
}

void vusys_standin_useFailedCreation(int32_t code) noexcept {
    vusys_standin_reset();
    // Set after the reset, which would put the code back to 0.
    vusys_standin_setFrameworkCreation(code, false);
}

VusysStandInCounters vusys_standin_counters() noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Returns a copy taken under the lock, so the counters in it belong to one moment.
    return state().counters;
}

void vusys_standin_lastSearchTarget(wchar_t* out, uint32_t size) noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    copyText(state().lastTarget, out, size);
}

void vusys_standin_lastExpertList(wchar_t* out, uint32_t size) noexcept {
    std::lock_guard<std::mutex> lock(state().mutex);
    copyText(state().lastExperts, out, size);
}

void vusys_standin_setCallHook(void (*hook)(void)) noexcept {
    callHook.store(hook);
}

void vusys_standin_setEntryHook(void (*hook)(const char*, const void*)) noexcept {
    entryHook.store(hook);
}

}  // extern "C"

extern "C" int32_t vusysInstantiateFramework3(int32_t a, int32_t b, int32_t c,
                                              const wchar_t* expertList,
                                              vusys::IFramework** out) {
        VUSYS_ENTRY("vusysInstantiateFramework3");
    using namespace vusys;
    int32_t code = 0;
    bool withoutObject = false;
    {
        // Counting, arguments and the scripted outcome are handled in one locked block, before out
        // is checked, so a call that fails is recorded as well. The call hook runs in here too,
        // while the lock is held.
        std::lock_guard<std::mutex> lock(state().mutex);
        State& s = state();
        ++s.counters.instantiations;
        countCallLocked();
        s.counters.lastInstantiateArgs[0] = a;
        s.counters.lastInstantiateArgs[1] = b;
        s.counters.lastInstantiateArgs[2] = c;
        s.lastExperts = expertList != nullptr ? expertList : L"";
        code = s.creationCode;
        withoutObject = s.creationWithoutObject;
    }
    if (out == nullptr) return kInvalidArgument;
    *out = nullptr;
    // A failure code takes precedence over the request for a missing object. With code 0 and that
    // request, the call returns kOk and leaves *out null.
    if (code != 0) return code;
    // Created after the lock is released, since the constructor locks the mutex to count the
    // object.
    if (!withoutObject) *out = new Framework();
    return kOk;
}
