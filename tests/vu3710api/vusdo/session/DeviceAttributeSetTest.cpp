#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <type_traits>
#include <memory>
#include <string>
#include <vector>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/ValueTypes.h"
#include "midt/AttributeWrapper.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vusdo/hardware/RecordingHardware.h"
#include "vu3710api/vusdo/session/SessionPolicyFixture.h"
#include "vu3710api/vusdo/session/SessionTestDoubles.h"
#include "vusdo/session/ClockingTerminalNames.h"
#include "vuDavuv3710Attributes.h"
#include "vusdo/session/DeviceAttributeIdentifiers.h"
#include "vusdo/session/DeviceAttributeSet.h"
#include "testing/SourceDir.h"

namespace device_attribute_set_test {

namespace {

using session_test::kDuplicate;
using session_test::kNotFound;
using session_test::kNotSettable;
using session_test::kRunning;
using session_test::kWrongType;

using vusdo::clockingTerminalName;

// The names the table's default expressions use.
const vusdo::DeviceDefaults defaults = session_test::distinctDeviceDefaults();
constexpr int32_t deviceChannelCount = 2;

enum class Kind { Standard, ReadOnly, Fetch, FetchVerify, Mapped, OnTheFly, Plain };

// A session's registry, state machine, policy blocks and hardware.
class DeviceAttributeSetTest : public ::testing::Test,
                               protected session_test::SessionPolicyFixture {
  public:
    std::unique_ptr<vusdo::DeviceAttributeSet> makeSet(int32_t channelCount) {
        return std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies,
                                                           channelCount, defaults, &hardware);
    }

    // Checks one registered attribute against its table row: identity, value
    // type, default, graph membership and the behaviour of its kind.
    template <typename T>
    void checkRow(const char* constant, int32_t identifier, const char* channel, Kind kind,
                  const T& expected) {
        SCOPED_TRACE(std::string(constant) + " on channel \"" + channel + "\"");
        ASSERT_TRUE(registry.contains(identifier, channel));
        auto* attribute = dynamic_cast<atat::Attribute<T>*>(&registry.find(identifier, channel));
        ASSERT_NE(attribute, nullptr) << "wrong value type";
        EXPECT_EQ(attribute->getId(), identifier);
        EXPECT_STREQ(attribute->getChannelName(), channel);
        EXPECT_TRUE(attribute->getDefault() == expected);
        EXPECT_TRUE(attribute->getDesired() == expected);
        EXPECT_TRUE(attribute->getCoerced() == expected);

        auto* wrapper = dynamic_cast<midt::internal::AttributeWrapper<T>*>(attribute);
        const bool inGraph = wrapper != nullptr && wrapper->getOwner() != nullptr;
        EXPECT_EQ(inGraph, kind != Kind::Plain);
        EXPECT_EQ(attribute->isDirty(), kind != Kind::Plain);

        checkRead(*attribute, kind);
        checkWriteWhileRunning(*attribute, kind);
    }

    // Reads in state 1: the smart-state getter verifies first, the fetch
    // getter resolves the fetch parameters, the on-the-fly getter asks the
    // hardware, and the others just read.
    template <typename T>
    void checkRead(atat::Attribute<T>& attribute, Kind kind) {
        machine.invalidate();
        delegate.log.clear();
        const int verifiesBefore = verifier.calls;
        const size_t offsetReadsBefore = hardware.count("getTimebaseAdjustment");
        attribute.get();
        const bool verified = !delegate.log.empty() && delegate.log.front() == "verify";
        EXPECT_EQ(verified,
                  kind == Kind::Standard || kind == Kind::ReadOnly || kind == Kind::Mapped);
        EXPECT_EQ(verifier.calls - verifiesBefore, kind == Kind::FetchVerify ? 1 : 0);
        EXPECT_EQ(hardware.count("getTimebaseAdjustment") - offsetReadsBefore,
                  kind == Kind::OnTheFly ? 1u : 0u);
    }

    // Writes the default back while an acquisition runs and the hardware is
    // busy: state-bound kinds refuse while running, read-only ones always,
    // fetch settings store without leaving the running state.
    template <typename T>
    void checkWriteWhileRunning(atat::Attribute<T>& attribute, Kind kind) {
        machine.initiate();
        hardwareIsDone.done = false;
        const T value = attribute.getDefault();
        int32_t code = 0;
        try {
            attribute.setDesired(value);
        } catch (const vuerr::ExceptionBase& error) {
            code = error.code();
        }
        switch (kind) {
            case Kind::Standard:
            case Kind::Mapped:
            case Kind::OnTheFly:
                EXPECT_EQ(code, kRunning);
                break;
            case Kind::ReadOnly:
            case Kind::Plain:
                EXPECT_EQ(code, kNotSettable);
                break;
            case Kind::Fetch:
            case Kind::FetchVerify:
                EXPECT_EQ(code, 0);
                EXPECT_EQ(machine.getState(), amiss::kStateRunning);
                break;
        }
        hardwareIsDone.done = true;
        machine.abort();
        attribute.reset();
        EXPECT_TRUE(attribute.getDesired() == value);
    }

    // The attribute kind as its behaviour shows it (never as the table says):
    // outside the graph, asking the hardware, fetch-verifying, storing while
    // running, refusing every write, or smart-state (the mapped one also
    // moves the start-trigger kind 5011).
    template <typename T>
    std::string observedKind(atat::Attribute<T>& attribute) {
        auto* wrapper = dynamic_cast<midt::internal::AttributeWrapper<T>*>(&attribute);
        if (wrapper == nullptr || wrapper->getOwner() == nullptr) return "Plain";
        machine.invalidate();
        const int verifiesBefore = verifier.calls;
        const size_t offsetReadsBefore = hardware.count("getTimebaseAdjustment");
        attribute.get();
        if (hardware.count("getTimebaseAdjustment") != offsetReadsBefore) return "OnTheFly";
        if (verifier.calls != verifiesBefore) return "FetchVerify";

        machine.initiate();
        hardwareIsDone.done = false;
        int32_t code = 0;
        try {
            attribute.setDesired(attribute.getDefault());
        } catch (const vuerr::ExceptionBase& error) {
            code = error.code();
        }
        hardwareIsDone.done = true;
        machine.abort();
        attribute.reset();
        if (code == 0) return "Fetch";
        if (code == kNotSettable) return "ReadOnly";
        if constexpr (std::is_same_v<T, std::string>) {
            auto& kind = registry.getPublicAPIAttribute<int>(5011, "");
            const int before = kind.getValue();
            attribute.setDesired(before == 5 ? "VAL_IMMEDIATE" : "VAL_SW_TRIG_FUNC");
            const bool mapped = kind.getValue() != before;
            attribute.reset();
            if (mapped) return "Mapped";
        }
        return code == kRunning ? "Standard" : "refuses with " + std::to_string(code);
    }

    hardware_test::RecordingHardware hardware;
};

// One row of the attribute table, with its check.
struct TableRow {
    const char* constant;
    int32_t identifier;
    bool perChannel;
    void (*check)(DeviceAttributeSetTest&, const char* channel);
};

#define VU_TEST_ROW(perChannel, member, id, constant, T, kind, samples, value)                  \
    TableRow{#constant, id, perChannel, [](DeviceAttributeSetTest& test, const char* channel) { \
                 test.checkRow<T>(#constant, id, channel, Kind::kind, static_cast<T>(value));   \
             }},
#define VU_TEST_ROW_Session(...) VU_TEST_ROW(false, __VA_ARGS__)
#define VU_TEST_ROW_Channel(...) VU_TEST_ROW(true, __VA_ARGS__)
#define VU_TEST_GROUP(record, list, scope) list(VU_TEST_ROW_##scope)

const std::vector<TableRow>& tableRows() {
    static const std::vector<TableRow> rows{VU_DEVICE_ATTRIBUTE_GROUPS(VU_TEST_GROUP)};
    return rows;
}

size_t countRows(bool perChannel) {
    size_t count = 0;
    for (const TableRow& row : tableRows()) count += row.perChannel == perChannel ? 1 : 0;
    return count;
}

TEST_F(DeviceAttributeSetTest, EveryRowIsRegisteredWithItsTypeKindAndDefault) {
    // The device's 177 session-wide and 25 per-channel attributes.
    EXPECT_EQ(countRows(false), 177u);
    EXPECT_EQ(countRows(true), 25u);
    auto set = makeSet(deviceChannelCount);
    EXPECT_EQ(registry.size(), countRows(false) + 2 * countRows(true));
    for (const TableRow& row : tableRows()) {
        if (row.perChannel) {
            row.check(*this, "0");
            row.check(*this, "1");
            EXPECT_FALSE(registry.contains(row.identifier, ""));
            EXPECT_FALSE(registry.contains(row.identifier, "2"));
        } else {
            row.check(*this, "");
        }
    }
    set.reset();
    EXPECT_EQ(registry.size(), 0u);
}

// Constants of the table are checked against the values the device needs,
// independently of the table's default column.
TEST_F(DeviceAttributeSetTest, PlainConstantsRefuseWritesAndNeverVerify) {
    auto set = makeSet(deviceChannelCount);
    struct Case {
        int32_t identifier;
        unsigned int value;
    };
    for (const Case& c : {Case{8848, 50331648u}, Case{8849, 16826368u}}) {
        auto& face = registry.getPublicAPIAttribute<unsigned int>(c.identifier, "");
        EXPECT_EQ(face.getValue(), c.value);
        const auto error = atat_test::captureError([&] { face.setValue(7u); });
        EXPECT_EQ(error.code, kNotSettable);
        EXPECT_EQ(face.getValue(), c.value);
    }

    auto& channelCount = registry.getPublicAPIAttribute<int>(VUSCOPE_ATTR_CHANNEL_COUNT, "");
    for (int value : {2, 3}) {
        const auto error = atat_test::captureError([&] { channelCount.setValue(value); });
        EXPECT_EQ(error.code, kNotSettable);
    }
    ASSERT_EQ(machine.getState(), amiss::kStateUnverified);
    delegate.log.clear();
    EXPECT_EQ(channelCount.getValue(), 2);
    EXPECT_TRUE(delegate.log.empty());
    registry.find(VUSCOPE_ATTR_CHANNEL_COUNT, "").reset();
    EXPECT_EQ(channelCount.getValue(), 2);
}

// Defaults come from the record's values alone, whatever its presence flags
// say, and are taken once: a reset after the record changed restores the
// value of construction time.
TEST_F(DeviceAttributeSetTest, DefaultsFromTheRecordIgnoreItsFlagsAndAreTakenOnce) {
    vusdo::DeviceDefaults record;
    record.inputImpedance.value = 50.0;
    record.binarySampleWidth.value = 8;
    record.maxRealTimeSampleRate.value = 2.5e9;
    record.referenceClockSource.value = 3;
    auto set = std::make_unique<vusdo::DeviceAttributeSet>(registry, policies, mappedPolicies, 1,
                                                           record, &hardware);
    record.inputImpedance.set(1e6);
    record.binarySampleWidth.set(16);
    record.maxRealTimeSampleRate.set(1e9);
    record.referenceClockSource.set(1);

    auto expectDefault = [&](int32_t identifier, const char* channel, auto expected) {
        SCOPED_TRACE(identifier);
        using T = decltype(expected);
        auto* attribute = dynamic_cast<atat::Attribute<T>*>(&registry.find(identifier, channel));
        ASSERT_NE(attribute, nullptr);
        attribute->reset();
        EXPECT_EQ(attribute->getDesired(), expected);
        EXPECT_EQ(attribute->getDefault(), expected);
    };
    expectDefault(VUSCOPE_ATTR_INPUT_IMPEDANCE, "0", 50.0);
    expectDefault(VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, "", 8);
    expectDefault(VUSCOPE_ATTR_HORZ_SAMPLE_RATE, "", 2.5e9);
    expectDefault(VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, "", std::string("VAL_PXI_CLK"));
}

TEST_F(DeviceAttributeSetTest, AbsoluteSampleClockOffsetAsksTheHardwareAtEveryRead) {
    auto set = makeSet(deviceChannelCount);
    auto& offset = set->sampleClockOffset.absoluteSampleClockOffset.getWrapper();
    hardware.clear();
    offset.get();
    offset.get();
    EXPECT_EQ(hardware.count("getTimebaseAdjustment"), 2u);
}

TEST_F(DeviceAttributeSetTest, ArmSourceWritesKeepTheSyncStartTriggerKindInStep) {
    auto set = makeSet(deviceChannelCount);
    auto& armSource =
        registry.getPublicAPIAttribute<std::string>(VUSCOPE_ATTR_ACQ_ARM_SOURCE, "");
    auto& startKind = set->syncLibrary.synchronizationStartTriggerType.getWrapper();
    armSource.setValue("VAL_SW_TRIG_FUNC");
    EXPECT_EQ(startKind.getDesired(), static_cast<vuquorin_TriggerType>(5));
    armSource.setValue("VAL_PFI_1");
    EXPECT_EQ(startKind.getDesired(), static_cast<vuquorin_TriggerType>(2));
}

TEST_F(DeviceAttributeSetTest, ChannelRecordsFollowTheChannelCount) {
    for (int32_t count : {0, 11}) {
        SCOPED_TRACE(count);
        auto set = makeSet(count);
        EXPECT_EQ(registry.size(), countRows(false) + static_cast<size_t>(count) * countRows(true));
        ASSERT_EQ(set->channels.size(), static_cast<size_t>(count));
        for (int32_t index = 0; index < count; ++index) {
            EXPECT_EQ(set->channels[index].channelIndex, index);
            EXPECT_EQ(set->channels[index].channelName, std::to_string(index));
        }
        EXPECT_EQ(
            registry.getPublicAPIAttribute<int>(VUSCOPE_ATTR_CHANNEL_COUNT, "").getValue(),
            count);
        set.reset();
        EXPECT_EQ(registry.size(), 0u);
    }
}

TEST_F(DeviceAttributeSetTest, SecondSetOnTheSameRegistryFailsAtItsFirstAttribute) {
    auto set = makeSet(deviceChannelCount);
    const size_t registered = registry.size();
    const auto error = atat_test::captureError([&] { makeSet(deviceChannelCount); });
    EXPECT_EQ(error.code, kDuplicate);
    ASSERT_FALSE(error.entries.empty());
    EXPECT_EQ(error.entries.front(),
              atat_test::identifierUsage(VUSCOPE_ATTR_FETCH_RELATIVE_TO));
    EXPECT_EQ(registry.size(), registered);
}

// A key taken before the set is built fails the construction where that key
// comes up; everything built up to there is unwound.
TEST_F(DeviceAttributeSetTest, FailedConstructionLeavesOnlyWhatWasRegisteredBefore) {
    struct Case {
        int32_t identifier;
        const char* channel;
    };
    const Case cases[] = {
        {VUSCOPE_ATTR_FETCH_RELATIVE_TO, ""},            // first row
        {VUSCOPE_ATTR_MAX_REAL_TIME_SAMPLING_RATE, ""},  // a plain row
        {VUSCOPE_ATTR_SYNC_VERSION_8849, ""},            // a plain row of another group
        {VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, ""},           // a group in the middle
        {VUSCOPE_ATTR_READY_FOR_REF_EVENT_TERMINAL_NAME, ""},  // last session row
        {VUSCOPE_ATTR_CHANNEL_ENABLED, "2"},                   // the third channel record
        {VUSCOPE_ATTR_CABLE_SENSE_MODE, "3"},  // the last row of the last record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.identifier) + "@" + c.channel);
        atat::Attribute<int> taken(c.identifier, c.channel, false, 0);
        atat::AttributeRegistration registration(registry, taken);
        const auto error = atat_test::captureError([&] { makeSet(4); });
        EXPECT_EQ(error.code, kDuplicate);
        EXPECT_EQ(registry.size(), 1u);
        EXPECT_EQ(&registry.find(c.identifier, c.channel), &taken);
    }
}

// The golden snapshot of what the built set registers: one line per attribute
// and channel, "identifier<TAB>channel<TAB>value type<TAB>kind<TAB>default",
// taken from the registry and the attributes' behaviour (never from the
// table's columns). A change of the table shows here as a diff of the
// checked-in snapshot, which is rewritten by running this test with
// VU_WRITE_GOLDEN set to the snapshot's path.

template <typename T>
std::string defaultText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return "\"" + value + "\"";
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    } else {
        return std::to_string(value);
    }
}

// The value type's name, the kind and the default of a registered attribute.
std::string describe(DeviceAttributeSetTest& test, iattr::AttributeBaseInterface& attribute) {
#define VU_TEST_DESCRIBE(T)                                                                 \
    if (auto* typed = dynamic_cast<atat::Attribute<T>*>(&attribute))                       \
        return std::string(#T) + "\t" + test.observedKind<T>(*typed) + "\t" +              \
               defaultText<T>(typed->getDefault());
    VU_ATTRIBUTE_VALUE_TYPES(VU_TEST_DESCRIBE)
#undef VU_TEST_DESCRIBE
    return "?\t?\t?";
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#') lines.push_back(line);
    return lines;
}

TEST_F(DeviceAttributeSetTest, BuiltSetMatchesTheGoldenSnapshot) {
    auto set = makeSet(deviceChannelCount);
    std::vector<std::string> observed;
    for (const TableRow& row : tableRows()) {
        const std::vector<const char*> channels =
            row.perChannel ? std::vector<const char*>{"0", "1"} : std::vector<const char*>{""};
        for (const char* channel : channels) {
            if (!registry.contains(row.identifier, channel)) {
                observed.push_back(std::to_string(row.identifier) + "\t" + channel +
                                   "\tnot registered");
                continue;
            }
            observed.push_back(std::to_string(row.identifier) + "\t" + channel + "\t" +
                               describe(*this, registry.find(row.identifier, channel)));
        }
    }
    std::sort(observed.begin(), observed.end());

    if (const char* target = std::getenv("VU_WRITE_GOLDEN")) {
        std::ofstream out(target);
        out << "# identifier\tchannel\tvalue type\tkind\tdefault\n";
        for (const std::string& line : observed) out << line << "\n";
        GTEST_SKIP() << "snapshot written to " << target;
    }
    const std::string source = vutest::sourceDir();
    const std::vector<std::string> golden =
        readLines(source + "/tests/vu3710api/vusdo/session/DeviceAttributeSet.golden");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(observed, golden);
    // Nothing registered beyond the snapshot.
    EXPECT_EQ(registry.size(), golden.size());
}

// A set built without hardware is refused with the internal error, leaving
// nothing registered, instead of failing at the first read of the offset.
TEST_F(DeviceAttributeSetTest, ASetWithoutHardwareIsRefused) {
    const auto error = atat_test::captureError([&] {
        vusdo::DeviceAttributeSet set(registry, policies, mappedPolicies, deviceChannelCount,
                                      defaults, nullptr);
    });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4001u));
    EXPECT_EQ(registry.size(), 0u);
}

// The identifiers are the public C header's macros; the C++ code uses the
// same names, so a file can include both.
TEST(DeviceAttributeIdentifiers, AreThePublicHeadersMacros) {
    static_assert(VUSCOPE_ATTR_TRIGGER_TYPE == 1250012);
    static_assert(VUSCOPE_ATTR_FETCH_RELATIVE_TO == 1150077);
    static_assert(VUSCOPE_ATTR_CABLE_SENSE_MODE == 1150138);
    const int32_t identifier = VUSCOPE_ATTR_SAMP_CLK_TIMEBASE_DIV;
    EXPECT_EQ(identifier, 1150089);
}

}  // namespace

}  // namespace device_attribute_set_test
