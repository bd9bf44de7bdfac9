// The clocking primitive on the board model: construction, routing of the
// clock source, the sync hold and release, the output synchronisation and
// the dynamic-delay pulses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/ClockingRig.h"
#include "vuifw/SubsystemMap.h"

namespace {

using vumrecacq_test::raisedBy;
using Lines = std::vector<std::string>;

// Works on the log of writes in the order they happened: "sel" for a chip selection, "pub" for a
// public register, "cpld" for a CPLD register and no prefix for the clock chip.
class ClockingPrimitiveTest : public vutest::ClockingTest {
  protected:
    // A log shorter than n is returned as it is, so the comparison fails and prints what there
    // was.
    Lines firstLines(size_t n) {
        Lines lines = log();
        if (lines.size() > n) lines.resize(n);
        return lines;
    }
    // Matches a whole line anywhere in the log and says nothing about order.
    static bool contains(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ClockingPrimitiveTest, ConstructionWritesNothing) {
    ASSERT_NE(primitive, nullptr);
    EXPECT_TRUE(engine().accesses().empty());
    // A fresh shadow: every register dirty.
    const auto& map = primitive->clockChipMap();
    // Dirty registers are the ones a flush sends, so the first program goes out in full whatever
    // the chip held before.
    for (size_t i = 0; i < map.registerCount(); ++i) EXPECT_TRUE(map.record(i).dirty);
}

TEST_F(ClockingPrimitiveTest, TheCommitHoldsTheOutputsAndRoutesBeforeTheProgram) {
    ASSERT_NE(primitive, nullptr);
    // The return value is the source code written to CPLD register 6, here 1 for onboard.
    EXPECT_EQ(primitive->applyClockSettings(settings(0, 0)), 1u);
    // The outputs are held through 0x10E, 0x116, 0x8200 and 0x8208 before the CPLD changes the
    // source, so the switch happens under the hold. Setting the CPLD moves the selection to 10,
    // which is why the clock chip is selected again before its reset.
    const Lines expected = {"sel 1",    "10E=0xF8",           "sel 1",
                            "116=0x78", "pub 8200=0x00000000", "sel 1",
                            "10E=0xF0", "pub 8208=0x857A4001", "sel 10",
                            "cpld 6=0x01", "pub 8400=0x00000000", "sel 1",
                            "000=0x80", "149=0x02"};
    EXPECT_EQ(firstLines(expected.size()), expected);
    const Lines lines = log();
    // The initial sync under its own selection, then the CPLD clock output.
    const Lines tail(lines.end() - 9, lines.end());
    // The CPLD clock output in register 7 is set last, once the chip has been programmed and
    // synchronised.
    EXPECT_EQ(tail, (Lines{"sel 1", "143=0x91", "144=0xFF", "139=0x03", "143=0x92", "143=0x11",
                           "143=0x31", "143=0x11", "cpld 7=0x01"}));
}

TEST_F(ClockingPrimitiveTest, RoutingPerSource) {
    ASSERT_NE(primitive, nullptr);
    // code is the value for CPLD register 6, route the value for 0x8400, and returned what
    // applyClockSettings gives back.
    struct Case {
        const char* name;
        uint32_t clockType, reference, external;
        uint8_t code;
        uint32_t route;        // 0x8400
        const char* output;    // CPLD register 7, nullptr when not written
        uint8_t returned;
    };
    // Only two sources need a route other than 0: PXI Clock with 0x01 and DStar A with 0x10. PXI
    // Clock is also the one case that leaves CPLD register 7 alone and returns 0 instead of its
    // code, 2.
    const Case cases[] = {
        {"onboard", 0, 0, 0, 1, 0x00, "cpld 7=0x01", 1},
        {"Clock In reference", 0, 1, 0, 4, 0x00, "cpld 7=0x00", 4},
        {"PXI Clock reference", 0, 2, 0, 2, 0x01, nullptr, 0},
        {"AUX 0 reference", 0, 3, 0, 3, 0x00, "cpld 7=0x00", 3},
        {"external Clock In", 1, 0, 0, 8, 0x00, "cpld 7=0x00", 8},
        {"external DStar A", 1, 0, 1, 6, 0x10, "cpld 7=0x00", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping is static and can be checked without a commit; the log below then shows that
        // the commit used the same code.
        EXPECT_EQ(vuumbraconfig::ClockingPrimitive::clockSelectCode(c.clockType, c.reference,
                                                                    c.external),
                  c.code);
        rebuild();
        EXPECT_EQ(primitive->applyClockSettings(settings(c.clockType, c.reference, c.external)),
                  c.returned);
        const Lines lines = log();
        char select[16];
        // Width and uppercase digits must match the log's own format, since the lines are compared
        // as text: code 4 gives "cpld 6=0x04".
        std::snprintf(select, sizeof select, "cpld 6=0x%02X", unsigned{c.code});
        char route[32];
        std::snprintf(route, sizeof route, "pub 8400=0x%08X", c.route);
        EXPECT_TRUE(contains(lines, select));
        EXPECT_TRUE(contains(lines, route));
        // Looking at the last line is enough, because the output register is the final write of a
        // commit when it is written at all.
        const bool outputWritten = lines.back().rfind("cpld 7=", 0) == 0;
        EXPECT_EQ(outputWritten, c.output != nullptr);
        if (c.output != nullptr) {
            EXPECT_EQ(lines.back(), c.output);
        }
    }
}

TEST_F(ClockingPrimitiveTest, InvalidSourcesFailAfterTheHoldBeforeTheCpld) {
    ASSERT_NE(primitive, nullptr);
    struct Case {
        const char* name;
        uint32_t clockType, reference, external;
        uint32_t code;
        const char* line;
    };
    // Both values are the first past the valid range: references run from 0 to 3, external sources
    // from 0 to 1.
    const Case cases[] = {
        {"reference 4", 0, 4, 0, 0xBFFA831Cu, "\"line\":283"},
        {"external 2", 1, 0, 2, 0xBFFA831Eu, "\"line\":295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        const auto error =
            raisedBy([&] { primitive->applyClockSettings(settings(c.clockType, c.reference, c.external)); });
        EXPECT_EQ(error.code, static_cast<int32_t>(c.code));
        EXPECT_TRUE(error.has(c.line)) << error.json;
        EXPECT_TRUE(error.has("vuumbraconfig/ClockingPrimitive")) << error.json;
        const Lines lines = log();
        ASSERT_FALSE(lines.empty());
        // The last write is the hold in 0x8208, so the error leaves the outputs held and the old
        // source selected. Nothing is rolled back.
        EXPECT_EQ(lines.back().rfind("pub 8208=", 0), 0u) << lines.back();
        EXPECT_FALSE(contains(lines, "sel 10"));
    }
}

TEST_F(ClockingPrimitiveTest, ClockTypeTwoIsRoutedAsExternalThenRefused) {
    ASSERT_NE(primitive, nullptr);
    // Unlike an invalid source, this type is caught late. The routing treats it as external, so
    // DStar A gives code 6 and route 0x10, and the refusal follows before the chip reset. The
    // source has therefore already been switched when the error is raised.
    const auto error = raisedBy([&] { primitive->applyClockSettings(settings(2, 0, 1)); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8300u));
    EXPECT_TRUE(error.has("\"line\":446")) << error.json;
    EXPECT_TRUE(error.has("Invalid clocking configuration")) << error.json;
    const Lines lines = log();
    EXPECT_TRUE(contains(lines, "cpld 6=0x06"));
    EXPECT_EQ(lines.back(), "pub 8400=0x00000010");
}

TEST_F(ClockingPrimitiveTest, TheReleaseAfterACommitTouchesOnlyThePublicRegisters) {
    ASSERT_NE(primitive, nullptr);
    primitive->applyClockSettings(settings(0, 0));
    engine().clearRecords();
    primitive->finishClockSettings();
    // The release clears bit 0 of 0x8208, from 0x857A4001 to 0x857A4000, after setting 0x8200 to
    // 0x0F. No chip register is written because the commit has already sent their final values.
    EXPECT_EQ(log(), (Lines{"sel 1", "pub 8200=0x0000000F", "pub 8208=0x857A4000"}));
    engine().clearRecords();
    // A second release finds nothing changed and only selects the chip, so calling it twice does
    // no harm to the registers.
    primitive->finishClockSettings();
    EXPECT_EQ(log(), (Lines{"sel 1"}));
}

TEST_F(ClockingPrimitiveTest, PrepareThenSynchronizeTheOutputs) {
    ASSERT_NE(primitive, nullptr);
    primitive->applyClockSettings(settings(0, 0));
    primitive->finishClockSettings();
    engine().clearRecords();
    primitive->prepareSync();
    // The public hold comes first, then bit 3 turns off pairs 0/1 and 4/5: 0x70 becomes 0x78. Pair
    // 2/3 in 0x10E isn't touched.
    EXPECT_EQ(log(), (Lines{"pub 8208=0x857A4001", "pub 8200=0x00000000", "sel 1", "106=0x78",
                            "116=0x78"}));
    engine().clearRecords();
    primitive->synchronizeOutputs();
    // Here all three pairs are written, followed by 0x140. The public hold isn't released by this
    // call.
    EXPECT_EQ(log(), (Lines{"sel 1", "106=0x73", "10E=0x73", "116=0x73", "140=0x0F"}));
    engine().clearRecords();
    // These three calls share one log. The repeated synchronisation adds just "sel 1", the first
    // prepare adds a selection and two writes, and the second prepare adds a selection. Bit 3 on
    // top of 0x73 gives 0x7B.
    primitive->synchronizeOutputs();
    primitive->prepareSync();
    primitive->prepareSync();
    // The hold is still set; pairs 0/1 and 4/5 go off from their synchronised value.
    EXPECT_EQ(log(), (Lines{"sel 1", "sel 1", "106=0x7B", "116=0x7B", "sel 1"}));
}

TEST_F(ClockingPrimitiveTest, AFailedPublicWriteOfPrepareStillSelectsTheClockChip) {
    ASSERT_NE(primitive, nullptr);
    failPublicRegister(0x8208);
    EXPECT_EQ(raisedBy([&] { primitive->prepareSync(); }).code, static_cast<int32_t>(0xBFFA8189u));
    // The error is raised only at the end: the selection still goes out, but neither 0x8200 nor
    // the output pairs are written after the failure.
    EXPECT_EQ(log(), (Lines{"sel 1"}));
    engine().clearAddressFaults();
}

TEST_F(ClockingPrimitiveTest, OnlyTheSysrefWriteOfTheSynchronisationIsReported) {
    ASSERT_NE(primitive, nullptr);
    primitive->applyClockSettings(settings(0, 0));
    engine().clearRecords();
    // 0x10E is written in the middle of the synchronisation. Its failure raises nothing and
    // doesn't stop the writes after it, so a caller can't tell from the call that a pair was
    // missed.
    failChipRegister(0x10E);
    primitive->synchronizeOutputs();
    EXPECT_EQ(log(), (Lines{"sel 1", "106=0x73", "116=0x73", "140=0x0F"}));
    // The failed register stays dirty and goes with the next synchronisation.
    engine().clearRecords();
    primitive->synchronizeOutputs();
    EXPECT_EQ(log(), (Lines{"sel 1", "10E=0x73"}));

    failChipRegister(0x140);
    // 0x140 was sent above and is clean, so another synchronisation would skip it and never meet
    // the fault. Changing a field makes it dirty again.
    primitive->clockChipMap().set(umbraRegMaps::tLmk04828RegMap::kSYSREF_PD, 0, status);
    EXPECT_EQ(raisedBy([&] { primitive->synchronizeOutputs(); }).code,
              static_cast<int32_t>(0xBFFA8189u));
    engine().clearAddressFaults();
}

TEST_F(ClockingPrimitiveTest, PulsesWriteTheStepCountOncePerStep) {
    ASSERT_NE(primitive, nullptr);
    // Zero steps return before even the chip selection.
    primitive->issueLmkPulses(0);
    EXPECT_TRUE(engine().accesses().empty());
    primitive->issueLmkPulses(3);
    // A step is one write of count 1, so three steps are three equal writes and not one write of
    // 3. They go out although the value doesn't change between them.
    EXPECT_EQ(log(), (Lines{"sel 1", "142=0x01", "142=0x01", "142=0x01"}));
    EXPECT_EQ(board->clockChip().dynamicDelaySteps(), 3u);
    // The count in the shadow is back at 0 afterwards, so a later flush of this register doesn't
    // carry a leftover step.
    EXPECT_EQ(primitive->clockChipMap().get(umbraRegMaps::tLmk04828RegMap::kR508) & 0xF, 0u);

    engine().clearRecords();
    failChipRegister(0x142);
    EXPECT_EQ(raisedBy([&] { primitive->issueLmkPulses(5); }).code,
              static_cast<int32_t>(0xBFFA8189u));
    EXPECT_EQ(log(), (Lines{"sel 1"}));
    engine().clearAddressFaults();
}

TEST_F(ClockingPrimitiveTest, AMissingOrTooNewClockChipSpaceFailsTheConstruction) {
    ASSERT_NE(primitive, nullptr);
    // The CPLD's space has no clock-chip space below it.
    vuifw::Context* cpldSpace = group->findSubsystem(502, 0, status);
    // The constructor looks for the clock-chip space below the context it is given and raises when
    // there is none.
    EXPECT_EQ(raisedBy([&] {
                  vuumbraconfig::ClockingPrimitive wrong(bus, *cpldSpace, cpld.get(),
                                                         publicRegs.get());
              }).code,
              static_cast<int32_t>(0xBFFA8185u));

    ASSERT_TRUE(engine().discovery().table().setVersions(503, 0, 1, 1));
    // The map is built after the version change so that it picks up the new number; the fixture's
    // group was found before it.
    vuifw::SubsystemMap newer{bus, status};
    vuifw::Context* root = newer.getContext(0, status);
    vuifw::Context* newerGroup =
        root->findSubsystem(2000, 0, status)->findSubsystem(500, 0, status);
    ASSERT_EQ(status.code, 0);
    // Drops what the lookup recorded, so the empty log at the end speaks for the constructor
    // alone: the version is refused before anything is written.
    engine().clearRecords();
    const auto error = raisedBy([&] {
        vuumbraconfig::ClockingPrimitive tooNew(bus, *newerGroup, cpld.get(), publicRegs.get());
    });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA8187u));
    EXPECT_TRUE(error.has("\"line\":72")) << error.json;
    EXPECT_TRUE(error.has("Target Version is too new")) << error.json;
    EXPECT_TRUE(error.has("vuumbraconfig/ClockingPrimitive")) << error.json;
    EXPECT_TRUE(log().empty());
}

}  // namespace
