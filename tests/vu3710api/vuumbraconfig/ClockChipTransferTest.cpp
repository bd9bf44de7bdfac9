// The clock chip's register map moving words through the clock chip's
// address space of the board model.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codegen/armgen/umbraRegMaps/Lmk04828RegMap.h"
#include "vu3710api/codegen/MapTestSupport.h"
#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/ByteOffsetRegisterAccessor.h"

namespace clock_chip_transfer_test {

namespace {

using nVUAPALS100::tStatus;
using umbraRegMaps::tLmk04828RegMap;

constexpr const char* kFile = "./objects/codegen/armgen/umbraRegMaps/Lmk04828RegMap";
constexpr int64_t kInvalidParameter = -52005;

// The map works on byte addresses and the chip on words, with the byte offset accessor between
// them. Tests give the map its identifiers and check the chip words that appear on the bus.
class ClockChipTransferTest : public vutest::FpgaBusTest {
  protected:
    // The address space is found by walking down from the root through 2000 and 500 to 503. Each
    // step is skipped when the one before gave null, and the map then stays null, which the tests
    // assert on.
    ClockChipTransferTest() {
        vuifw::Context* root = subsystems.getContext(0, status);
        vuifw::Context* board = root != nullptr ? root->findSubsystem(2000, 0, status) : nullptr;
        vuifw::Context* group = board != nullptr ? board->findSubsystem(500, 0, status) : nullptr;
        space = group != nullptr ? group->findSubsystem(503, 0, status) : nullptr;
        EXPECT_EQ(status.code, 0);
        if (space == nullptr) return;
        space->getTargetAndBase(&target, &base, status);
        accessor = std::make_unique<vuumbraconfig::ByteOffsetRegisterAccessor>(bus, *space);
        map = std::make_unique<tLmk04828RegMap>(accessor.get(), 0, 0, 0xFFFFFFFF);
        // The chip ignores accesses while another device is selected, so this has to come before
        // any transfer.
        select(vufpgamodel::CpldModel::kClockChipDevice);
        engine().clearRecords();
    }

    vufpgamodel::ClockChipModel& chip() { return board->clockChip(); }
    // The CPLD routes the serial link to device.
    void select(uint8_t device) { board->cpld().write(vufpgamodel::CpldModel::kSpiSelect, device); }
    // Chip words the bus accessed, in order.
    std::vector<uint64_t> words(bool isWrite) {
        std::vector<uint64_t> result;
        for (const auto& access : engine().accesses()) {
            if (access.isWrite == isWrite && access.target == target) {
                result.push_back(access.address - base);
            }
        }
        return result;
    }
    // The map numbers its registers in bytes, four for each chip word, so chip address 0x142 is
    // looked up as 0x508.
    size_t indexOf(uint32_t chipAddress) const {
        return vutest::registerIndex(*map, chipAddress * 4);
    }
    void expectError(const tStatus& s, int64_t code, uint64_t line) const {
        EXPECT_STREQ(s.file, kFile);
        vutest::expectMapError(s, *map, code, line);
    }

    vuifw::SubsystemMap subsystems{bus, status};
    vuifw::Context* space = nullptr;
    uint8_t target = 0;
    uint64_t base = 0;
    // The map keeps a pointer to the accessor. Declared in this order, the map is destroyed first
    // and never outlives what it points to.
    std::unique_ptr<vuumbraconfig::ByteOffsetRegisterAccessor> accessor;
    std::unique_ptr<tLmk04828RegMap> map;
};

TEST_F(ClockChipTransferTest, WriteAllDirtySendsTheWritableRegistersInChipOrder) {
    ASSERT_NE(map, nullptr);
    map->writeAll(false, status);
    const std::vector<uint64_t> written = words(true);
    // 123 writable registers and the seven read-only ones listed below make up the 130 that a full
    // refresh reads.
    ASSERT_EQ(written.size(), 123u);
    EXPECT_EQ(written.front(), 0x000u);
    EXPECT_EQ(engine().accesses().front().value, 0x00u);
    EXPECT_EQ(written.back(), 0x188u);
    // Strictly rising addresses prove both the chip order and that no register is sent twice.
    for (size_t i = 1; i < written.size(); ++i) EXPECT_LT(written[i - 1], written[i]);
    for (uint64_t readOnly : {0x003, 0x004, 0x005, 0x006, 0x00C, 0x00D, 0x184}) {
        for (uint64_t word : written) EXPECT_NE(word, readOnly);
    }
    EXPECT_EQ(chip().registerValue(0x143), 0x91u);

    engine().clearRecords();
    // The first pass cleared the dirty marks, so an unforced second pass has nothing to send;
    // passing true sends every writable register regardless.
    map->writeAll(false, status);
    EXPECT_TRUE(words(true).empty());
    map->writeAll(true, status);
    EXPECT_EQ(words(true).size(), 123u);

    engine().clearRecords();
    map->refreshAll(status);
    EXPECT_EQ(words(false).size(), 130u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ClockChipTransferTest, StrobesActOnceAndReadZero) {
    ASSERT_NE(map, nullptr);
    // Flushing the initial dirty state first leaves the strobes as the only writes the test sees.
    map->writeAll(false, status);
    chip().setRegister(0x140, 0x55);  // a value the reset takes back
    engine().clearRecords();

    map->setAndWrite(0x38000000, 1, false, status);  // RESET
    ASSERT_EQ(words(true), std::vector<uint64_t>{0x000});
    EXPECT_EQ(engine().accesses().back().value, 0x80u);
    EXPECT_EQ(chip().resets(), 1u);
    EXPECT_EQ(chip().registerValue(0x140), 0x07u);
    // The 9 is there to be overwritten: a zero afterwards must come from the map and not from the
    // initial value.
    uint64_t value = 9;
    map->get(0x38000000, value, status);
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(map->record(indexOf(0x000)).dirty);
    // The same value is sent a second time without force. The strobe's shadow fell back to 0 after
    // the first write, so 1 counts as a change again, unlike an ordinary field that keeps its
    // value.
    map->setAndWrite(0x38000000, 1, false, status);
    EXPECT_EQ(words(true).size(), 2u);
    EXPECT_EQ(chip().resets(), 2u);

    engine().clearRecords();
    map->setAndWrite(0x00000508, 5, false, status);  // DDLYd_STEP_CNT
    // 0x508 divided by four is chip word 0x142.
    ASSERT_EQ(words(true), std::vector<uint64_t>{0x142});
    EXPECT_EQ(engine().accesses().back().value, 0x05u);
    EXPECT_EQ(chip().dynamicDelaySteps(), 5u);
    // The top bit of the identifier asks for the whole register, and the mask keeps the four bits
    // the strobe occupies.
    map->get(0x80000508, value, status);
    EXPECT_EQ(value & 0xF, 0u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ClockChipTransferTest, AValueAlreadyHeldIsSentOnlyWhenForced) {
    ASSERT_NE(map, nullptr);
    map->writeAll(false, status);
    engine().clearRecords();
    // 0x400 is chip word 0x100, and 2 is the value its field already holds after the full write,
    // so nothing is sent until the last flag forces it.
    map->setAndWrite(0x00000400, 2, false, status);
    EXPECT_TRUE(words(true).empty());
    map->setAndWrite(0x00000400, 2, true, status);
    EXPECT_EQ(words(true), std::vector<uint64_t>{0x100});
    EXPECT_EQ(status.code, 0);
}

TEST_F(ClockChipTransferTest, RefusedIdentifiersTouchNoHardware) {
    ASSERT_NE(map, nullptr);
    struct Case {
        const char* what;
        int op;  // 0 readField, 1 writeRegister, 2 refreshRegister, 3 setFieldAndWrite
        uint32_t id;
        uint64_t line;
    };
    // Bit 30 marks the read view of a register: 0x4000000C reads chip word 0x003, while 0x0000000C
    // is its write key, which a read-only register does not accept. The last number is the source
    // line the error must carry, which tells the refusing functions apart.
    const Case cases[] = {
        {"RESET", 0, 0x38000000, 22973},
        {"DDLYd_STEP_CNT", 0, 0x00000508, 22973},
        {"write key of a read-only register", 1, 0x0000000C, 24748},
        {"read view of 0x100", 1, 0x40000400, 24748},
        {"write key of a read-only register", 2, 0x0000000C, 25152},
        {"read-only identifier", 3, 0x4000000C, 24364},
        {"read-only whole identifier", 3, 0xC0000610, 24364},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tStatus s;
        // A refused read must clear its output, so it starts from something other than 0.
        uint64_t value = 7;
        switch (c.op) {
            case 0: map->read(c.id, value, s); break;
            case 1: map->write(c.id, true, s); break;
            case 2: map->refresh(c.id, s); break;
            default: map->setAndWrite(c.id, 1, true, s); break;
        }
        expectError(s, kInvalidParameter, c.line);
        if (c.op == 0) {
            EXPECT_EQ(value, 0u);
            tStatus shadow;
            // The same identifier is fine for get, which answers from the shadow; the refusal
            // concerns only the trip to the hardware.
            map->get(c.id, value, shadow);
            EXPECT_EQ(shadow.code, 0);
        }
    }
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(ClockChipTransferTest, AcceptedKeysReachTheirWords) {
    ASSERT_NE(map, nullptr);
    // The extra bits 24 to 29 do not change the register addressed: the write still goes to chip
    // word 0x100.
    map->write(0x3F000400, false, status);
    EXPECT_EQ(words(true), std::vector<uint64_t>{0x100});
    map->refresh(0x4000000C, status);
    EXPECT_EQ(words(false), std::vector<uint64_t>{0x003});
    // The value is changed behind the map's back, so reading 0x42 proves that read fetches from
    // the chip and does not return the shadow.
    chip().setRegister(0x144, 0x42);
    uint64_t value = 0;
    map->read(0x80000510, value, status);
    EXPECT_EQ(value, 0x42u);
    EXPECT_EQ(words(false).back(), 0x144u);
    map->read(0x4000000C, value, status);
    EXPECT_EQ(value, 0x06u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(ClockChipTransferTest, RegistersOutsideTheWindowStayDirty) {
    ASSERT_NE(map, nullptr);
    // The last constructor argument is 0 here where the fixture passes 0xFFFFFFFF, which leaves
    // every register outside the window.
    tLmk04828RegMap closed{accessor.get(), 0, 0, 0};
    struct Case {
        uint32_t chip;
        uint64_t writeLine;  // 0: read-only
        uint64_t refreshLine;
    };
    const Case cases[] = {
        {0x000, 3867, 3891}, {0x100, 4763, 4787}, {0x108, 4763, 4787}, {0x130, 4763, 4787},
        {0x101, 4973, 4997}, {0x132, 4973, 4997}, {0x142, 8506, 8530}, {0x149, 10217, 10241},
        {0x188, 18465, 18489}, {0x002, 4039, 4063}, {0x003, 0, 4174},  {0x184, 0, 18128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.chip);
        if (c.writeLine != 0) {
            tStatus write;
            closed.write(c.chip * 4, false, write);
            expectError(write, -52006, c.writeLine);
        }
        tStatus refresh;
        // Read-only registers are refreshed through their read view, so 0x003 becomes 0x4000000C;
        // with the plain write key the refusal would be a different error.
        closed.refresh(c.chip * 4 | (c.writeLine == 0 ? 0x40000000u : 0), refresh);
        expectError(refresh, -52006, c.refreshLine);
    }
    tStatus all;
    closed.writeAll(false, all);
    // The full write reports the error of chip word 0x000, the first it tries, with the same line
    // as the single write above.
    expectError(all, -52006, 3867);
    for (size_t i = 0; i < closed.registerCount(); ++i) EXPECT_TRUE(closed.record(i).dirty);
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(ClockChipTransferTest, OneFailingWordLeavesOnlyItsRegisterDirty) {
    ASSERT_NE(map, nullptr);
    engine().failAddress(target, base + 0x13A, 1, true);
    engine().failAddress(target, base + 0x150, static_cast<uint64_t>(-50400), true);
    map->writeAll(false, status);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA8189));
    // The faults sit in the middle of the sequence, yet all 123 words are attempted: one failing
    // register does not keep the later ones from being sent.
    EXPECT_EQ(words(true).size(), 123u);
    for (size_t i = 0; i < map->registerCount(); ++i) {
        const uint32_t chipAddress = map->descriptor().registers[i].address / 4;
        const bool failed = chipAddress == 0x13A || chipAddress == 0x150;
        const bool readOnly = (map->descriptor().registers[i].access & arm::kWritable) == 0;
        // Read-only registers also remain dirty, because a full write does not send them and
        // nothing has read them yet.
        EXPECT_EQ(map->record(i).dirty, failed || readOnly) << std::hex << chipAddress;
    }

    // A failed refresh in readField gives the previous shadow's field.
    tStatus set;
    // 0x4E8 is chip word 0x13A, which still fails. Setting the shadow to 0x0B first gives the
    // failed read a recognisable value to fall back on.
    map->set(0x000004E8, 0x0B, set);  // SYSREF_DIV_HIGH
    EXPECT_EQ(set.code, 0);
    tStatus read;
    uint64_t value = 0;
    map->read(0x000004E8, value, read);
    EXPECT_EQ(read.code, static_cast<int32_t>(0xBFFA8189));
    EXPECT_EQ(value, 0x0Bu);
    engine().clearAddressFaults();
}

TEST_F(ClockChipTransferTest, AWarningStaysOnlyUntilAnError) {
    ASSERT_NE(map, nullptr);
    // A positive code is a warning. It does not stop the transfer and survives a successful one,
    // but a negative code replaces it.
    status.setCode(5, "test", "warning", 1);
    map->writeAll(false, status);
    EXPECT_EQ(status.code, 5);
    EXPECT_EQ(words(true).size(), 123u);
    engine().failAddress(target, base + 0x100, 1);
    // The write has to be forced: after the first pass nothing is dirty, so an unforced one would
    // never reach the failing word.
    map->writeAll(true, status);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA8189));
}

TEST_F(ClockChipTransferTest, TheChipIgnoresItsReadOnlyWordsAndUnselectedWrites) {
    tStatus s;
    vuumbraconfig::ByteOffsetRegisterAccessor& a = *accessor;
    // The accessor is used directly here, without the map's own refusal of read-only registers, so
    // it is the chip that drops the write.
    a.write(0x003 * 4, 0x99, s);
    EXPECT_EQ(a.read(0x003 * 4, s), 0x06u);
    // Only the CPLD's select register routes the link to the chip.
    for (const uint8_t other : {vufpgamodel::CpldModel::kDeselected, uint8_t{0}, uint8_t{2}}) {
        select(other);
        a.write(0x150 * 4, 0x99, s);
        // An unselected chip answers 0 and the bus reports no error, so the status gives no hint
        // that a transfer went nowhere.
        EXPECT_EQ(a.read(0x150 * 4, s), 0u);
    }
    select(0x11);  // the CPLD decodes the low four bits
    // Reading 0x03 and not 0x99 shows that the writes made under the other selects never landed.
    EXPECT_EQ(a.read(0x150 * 4, s), 0x03u);
    EXPECT_EQ(s.code, 0);
}

}  // namespace

}  // namespace clock_chip_transfer_test
