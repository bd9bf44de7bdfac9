/*
 * Checks the attribute table against totals, order, flags, callbacks and defaults that are written
 * out here a second time. The tests read it in two ways: iviAttributeRows() walks the whole table
 * or one section, and findIviAttributeRow() looks up one identifier. Some checks hold only
 * together, for example a count in one test and a number range in another. The rows are only read,
 * so the tests need no order among themselves. A deliberate change to the table usually means
 * changing the matching numbers here too.
 */
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "vu3710API.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi::attributetable {
namespace {

// An unknown identifier is recorded as a failure and answered with an empty static row. The
// caller's other expectations can then still run without a null pointer, and the returned
// reference stays valid.
const IviAttributeRow& row(std::uint32_t id) {
    const IviAttributeRow* found = findIviAttributeRow(id);
    if (found == nullptr) {
        ADD_FAILURE() << "no row " << id;
        static const IviAttributeRow none{};
        return none;
    }
    return *found;
}

// The Table and Device sections share one numbering, 219 + 6 = 225 rows. Bitfile and measurement
// rows carry the number 0 and stay out of the totals.
bool numbered(const IviAttributeRow& r) {
    return r.section == Section::Table || r.section == Section::Device;
}

// The totals confirm each other. The forms add up to 135 + 2 + 20 + 19 + 6 + 18 + 25 = 225, and
// the written types to 40 + 35 + 26 + 26 + 10 = 137, which is the 135 W rows and the 2 WSpecial
// rows.
TEST(IviAttributeTable, TotalsByFormCapabilityAndSection) {
    std::map<Form, int> forms;
    std::map<Capability, int> capabilities;
    std::map<ValueType, int> writtenTypes;
    int rows = 0, engineAdds = 0;
    for (const IviAttributeRow& r : iviAttributeRows()) {
        if (!numbered(r)) {
            continue;
        }
        ++rows;
        ++forms[r.form];
        ++capabilities[r.capability];
        engineAdds += r.addedToEngine() ? 1 : 0;
        if (r.form == Form::W || r.form == Form::WSpecial) {
            ++writtenTypes[r.type];
        }
    }
    EXPECT_EQ(rows, 225);
    // 225 rows less the 25 of form E.
    EXPECT_EQ(engineAdds, 200);
    // Comparing whole maps also catches a form that should not occur: an M row among the numbered
    // ones would add a key and fail.
    EXPECT_EQ(forms, (std::map<Form, int>{{Form::W, 135}, {Form::WSpecial, 2}, {Form::R0x4, 20},
                                          {Form::R0x10, 19}, {Form::R0x10Special, 6}, {Form::D, 18},
                                          {Form::E, 25}}));
    EXPECT_EQ(capabilities[Capability::Channel], 32);
    EXPECT_EQ(capabilities[Capability::P2PStreams], 19);
    EXPECT_EQ(writtenTypes, (std::map<ValueType, int>{{ValueType::Int32, 40}, {ValueType::Real64, 35},
                                                      {ValueType::Boolean, 26}, {ValueType::String, 26},
                                                      {ValueType::Int64, 10}}));
    // The four sections make up the full table: 1 + 219 + 32 + 6 = 258 rows.
    EXPECT_EQ(iviAttributeRows(Section::Bitfile).size(), 1u);
    EXPECT_EQ(iviAttributeRows(Section::Table).size(), 219u);
    EXPECT_EQ(iviAttributeRows(Section::Measurement).size(), 32u);
    EXPECT_EQ(iviAttributeRows(Section::Device).size(), 6u);
}

TEST(IviAttributeTable, RowsAreNumberedInDefinitionOrder) {
    // Bitfile path first, rows 1 to 219, the measurement attributes, rows 220 to 225.
    auto all = iviAttributeRows();
    // This must be fatal, because front() and all[100] below need the rows to exist.
    ASSERT_EQ(all.size(), 258u);
    EXPECT_EQ(all.front().id, VUSCOPE_ATTR_FPGA_BITFILE_PATH);
    int expected = 1;
    for (const IviAttributeRow& r : all) {
        if (numbered(r)) {
            // The counter moves on only at numbered rows, so it passes over the 32 measurement
            // rows and expects 220 right after 219.
            EXPECT_EQ(r.number, expected++);
        } else {
            EXPECT_EQ(r.number, 0);
        }
    }
    EXPECT_EQ(iviAttributeRows(Section::Table).back().id, VUSCOPE_ATTR_FREEZE_ADC_INTERLEAVING_ENGINE);
    EXPECT_EQ(iviAttributeRows(Section::Device).front().number, 220);
    EXPECT_EQ(iviAttributeRows(Section::Device).front().id, VUSCOPE_ATTR_TRIG_HIGH_DAC);
    // Row 100 is the one whose refused add the initialisation tests rely on.
    EXPECT_EQ(all[100].number, 100);
    // Index and number agree because the bitfile row takes index 0. That holds only up to row 219:
    // row 220 stands at index 252, behind the measurement rows.
    EXPECT_EQ(all[100].id, VUSCOPE_ATTR_POLL_INTERVAL);
}

// Literal results for single rows, as a check on the rule that the next test computes. A channel
// row adds 0x400, so 0x4020 becomes 0x4420 and 0x4024 becomes 0x4424. The 0x4022 row is 0x4020
// with an added flag of 0x2, which only forms D and M may have.
TEST(IviAttributeTable, EngineFlagsOfSampleRows) {
    const struct {
        std::uint32_t id;
        std::uint32_t flags;
    } cases[] = {
        {VUSCOPE_ATTR_VERTICAL_RANGE, 0x4420},         {VUSCOPE_ATTR_P2P_ENABLED, 0x4020},
        {VUSCOPE_ATTR_HORZ_SAMPLE_RATE, 0x4024},       {VUSCOPE_ATTR_SERIAL_NUMBER, 0x4030},
        {VUSCOPE_ATTR_SAMP_CLK_RELATIVE_DELAY, 0x4022}, {VUSCOPE_ATTR_SIGNAL_COND_GAIN, 0x4430},
        {VUSCOPE_ATTR_FPGA_BITFILE_PATH, 0x4030},      {VUSCOPE_ATTR_CABLE_SENSE_VOLTAGE, 0x4424},
        {VUSCOPE_ATTR_P2P_SAMPLES_TRANSFERRED, 0x4030}, {VUSCOPE_ATTR_TRIGGER_TO_LBUS_DELAY, 0x4030},
        {VUSCOPE_ATTR_MAX_DIGITAL_GAIN, 0x4430},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(row(c.id).engineFlags, c.flags);
    }
}

// States what each form implies, so a row whose callbacks, reset or flags do not fit its form
// fails with its identifier in the trace.
TEST(IviAttributeTable, EveryFormCarriesItsCallbacksAndFlags) {
    for (const IviAttributeRow& r : iviAttributeRows()) {
        SCOPED_TRACE(r.id);
        // Only the Channel capability brings this bit. Stream rows have a capability too but must
        // not get it.
        const std::uint32_t multiChannel = r.capability == Capability::Channel ? 0x400 : 0;
        switch (r.form) {
            case Form::W:
            case Form::WSpecial:
                EXPECT_EQ(r.read, Callback::Typed);
                // Compares two truth values: a W row must have the typed write callback and a
                // WSpecial row must not. The next line then rules out None, so a WSpecial row
                // needs a write callback of its own.
                EXPECT_EQ(r.write == Callback::Typed, r.form == Form::W);
                EXPECT_NE(r.write, Callback::None);
                EXPECT_TRUE(r.resetThroughDevice);
                EXPECT_EQ(r.engineFlags, 0x4020 | multiChannel);
                break;
            case Form::R0x4:
            case Form::R0x10:
            case Form::R0x10Special:
                // The same pattern on the read side: R0x10Special rows must have a read callback
                // other than the typed one.
                EXPECT_EQ(r.read == Callback::Typed, r.form != Form::R0x10Special);
                EXPECT_NE(r.read, Callback::None);
                EXPECT_EQ(r.write, Callback::None);
                EXPECT_FALSE(r.resetThroughDevice);
                EXPECT_EQ(r.engineFlags, (r.form == Form::R0x4 ? 0x4024u : 0x4030u) | multiChannel);
                break;
            case Form::D:
            case Form::M:
                // Callbacks are not checked for these two forms because they vary by row:
                // VUSCOPE_ATTR_MEAS_LOW_REF, for instance, is an M row with a special write
                // callback and no read callback.
                EXPECT_FALSE(r.resetThroughDevice);
                EXPECT_EQ(r.engineFlags, 0x4020 | r.addedFlags | multiChannel);
                break;
            case Form::E:
                // Form E rows carry no flags. Their reset setting is left open here, since 1050004
                // is reset through the device.
                EXPECT_EQ(r.engineFlags, 0u);
                EXPECT_EQ(r.capability, Capability::None);
                break;
        }
        // An action is allowed on form E only, but a form E row need not have one: 5 of the 25 do.
        EXPECT_EQ(r.action != Action::None && r.form != Form::E, false);
        // UpTo is the general range table. A range table of another kind must appear on exactly
        // this one attribute.
        EXPECT_EQ(r.range != RangeTable::None && r.range != RangeTable::UpTo,
                  r.id == VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS);
        // The limit and UpTo go together in both directions, so a limit of 0 cannot be used with
        // UpTo.
        EXPECT_EQ(r.range == RangeTable::UpTo, r.limit > 0) << r.id;
    }
}

TEST(IviAttributeTable, RowsGivenInFull) {
    const IviAttributeRow& poll = row(VUSCOPE_ATTR_POLL_INTERVAL);
    EXPECT_EQ(poll.form, Form::D);
    EXPECT_EQ(poll.defaultValue.integer, 1);
    EXPECT_EQ(poll.range, RangeTable::UpTo);
    // Compared with the public header's constant, so the table and the header cannot drift apart.
    EXPECT_EQ(poll.limit, VUSCOPE_VAL_POLL_INTERVAL_MAX);
    EXPECT_EQ(row(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES).defaultValue.integer, -1);
    const IviAttributeRow& source = row(VUSCOPE_ATTR_TRIGGER_SOURCE);
    EXPECT_STREQ(source.defaultValue.text, "VAL_IMMEDIATE");
    EXPECT_EQ(source.read, Callback::None);
    EXPECT_EQ(source.write, Callback::TriggerSource);
    EXPECT_STREQ(row(VUSCOPE_ATTR_SERIAL_NUMBER).defaultValue.text, "0");
    // EXPECT_STREQ treats a null pointer and "" as different, so an empty default must be a real
    // empty string.
    EXPECT_STREQ(row(VUSCOPE_ATTR_ACCESSORY_NAME).defaultValue.text, "");
    EXPECT_EQ(row(VUSCOPE_ATTR_ACCESSORY_SESSION_FOR_DAVUV).type, ValueType::Session);
    EXPECT_EQ(row(VUSCOPE_ATTR_USE_SPEC_INITIAL_X).defaultValue.integer, 1);
    EXPECT_EQ(row(VUSCOPE_ATTR_SIGNAL_COND_GAIN).defaultValue.real, 1.0);
    EXPECT_EQ(row(VUSCOPE_ATTR_HORZ_NUM_RECORDS).write, Callback::Typed);
    const IviAttributeRow& start = row(VUSCOPE_ATTR_ACQUISITION_START_TIME);
    EXPECT_EQ(start.objectClass, ObjectClass::Composite);
    EXPECT_EQ(start.read, Callback::AcquisitionStartTime);
    EXPECT_EQ(start.write, Callback::AcquisitionStartTime);
    const IviAttributeRow& bitfile = row(VUSCOPE_ATTR_FPGA_BITFILE_PATH);
    EXPECT_TRUE(bitfile.defaultValue.fromBitfile);
    EXPECT_EQ(bitfile.read, Callback::None);
    EXPECT_EQ(bitfile.write, Callback::None);
}

TEST(IviAttributeTable, SpecialCallbacksObjectClassesAndActions) {
    EXPECT_EQ(row(VUSCOPE_ATTR_MIN_SAMPLE_RATE).write, Callback::MinSampleRate);
    EXPECT_EQ(row(VUSCOPE_ATTR_HORZ_TIME_PER_RECORD).write, Callback::TimePerRecord);
    // Relies on these identifiers being consecutive. A gap in the range would be reported by row()
    // as a missing row.
    for (std::uint32_t id = VUSCOPE_ATTR_TRIGGER_TO_STAR_DELAY; id <= VUSCOPE_ATTR_TRIGGER_FROM_PFI_DELAY; ++id) {
        EXPECT_EQ(row(id).form, Form::R0x10Special) << id;
        EXPECT_EQ(row(id).read, Callback::NotSupported) << id;
    }
    std::set<std::uint32_t> authFlag;
    for (const IviAttributeRow& r : iviAttributeRows()) {
        if (r.objectClass == ObjectClass::AuthFlag) {
            authFlag.insert(r.id);
        }
    }
    // Comparing sets fails on a missing attribute as well as on an extra one.
    EXPECT_EQ(authFlag, (std::set<std::uint32_t>{VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                                 VUSCOPE_ATTR_FETCH_RECORD_MODE, VUSCOPE_ATTR_FETCH_NUM_RECORDS}));
    const struct {
        std::uint32_t id;
        Action action;
    } actions[] = {{1050004, Action::DeviceCache},
                   {1050005, Action::CheckSimulate},
                   {1050510, Action::DeviceStringRead},
                   {1050603, Action::SetNullAddress},
                   {1050704, Action::SetFalse}};
    int withAction = 0;
    for (const IviAttributeRow& r : iviAttributeRows()) {
        withAction += r.action != Action::None ? 1 : 0;
    }
    // The count closes the list: with five rows in all and the five below confirmed one by one, no
    // other row can have an action.
    EXPECT_EQ(withAction, 5);
    for (const auto& a : actions) {
        EXPECT_EQ(row(a.id).form, Form::E) << a.id;
        EXPECT_EQ(row(a.id).action, a.action) << a.id;
    }
    EXPECT_TRUE(row(1050004).resetThroughDevice);
}

// The range 194 to 212 holds 19 numbers. With the total of 19 stream rows and the gapless
// numbering checked above, the run has no holes and no other rows in it.
TEST(IviAttributeTable, StreamRowsAreOneRunWithoutMultiChannelFlag) {
    for (const IviAttributeRow& r : iviAttributeRows()) {
        if (r.capability == Capability::P2PStreams) {
            EXPECT_GE(r.number, 194) << r.id;
            EXPECT_LE(r.number, 212) << r.id;
            EXPECT_EQ(r.engineFlags & 0x400, 0u) << r.id;
        }
    }
}

TEST(IviAttributeTable, MeasurementRows) {
    auto meas = iviAttributeRows(Section::Measurement);
    EXPECT_EQ(meas.front().id, VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL);
    EXPECT_EQ(meas.back().id, VUSCOPE_ATTR_MEAS_ARRAY_OFFSET);
    const struct {
        std::uint32_t id;
        Callback write;
    } session[] = {{VUSCOPE_ATTR_MEAS_LOW_REF, Callback::MeasLowRef},
                   {VUSCOPE_ATTR_MEAS_MID_REF, Callback::MeasMidRef},
                   {VUSCOPE_ATTR_MEAS_HIGH_REF, Callback::MeasHighRef}};
    int perChannel = 0;
    for (const IviAttributeRow& r : meas) {
        EXPECT_EQ(r.form, Form::M);
        EXPECT_EQ(r.read, Callback::None);
        perChannel += r.capability == Capability::Channel ? 1 : 0;
    }
    // The section has 32 rows, so 29 per channel leave just the three session-wide reference
    // levels listed above.
    EXPECT_EQ(perChannel, 29);
    for (const auto& s : session) {
        EXPECT_EQ(row(s.id).capability, Capability::None) << s.id;
        EXPECT_EQ(row(s.id).objectClass, ObjectClass::Composite) << s.id;
        EXPECT_EQ(row(s.id).write, s.write) << s.id;
    }
    EXPECT_EQ(row(VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS).range, RangeTable::RefLevelUnits);
    EXPECT_STREQ(row(VUSCOPE_ATTR_MEAS_OTHER_CHANNEL).defaultValue.text, "0");
    // The comparison is exact, which works as long as the table gives the same decimal, since both
    // then round to the same double.
    EXPECT_EQ(row(VUSCOPE_ATTR_MEAS_TIME_HISTOGRAM_LOW_TIME).defaultValue.real, -0.0005);
}

TEST(IviAttributeTable, NamesAndIdentifiersAreUnique) {
    std::set<std::string> names;
    std::set<std::uint32_t> ids;
    int engineNamed = 0;
    for (const IviAttributeRow& r : iviAttributeRows()) {
        EXPECT_TRUE(ids.insert(r.id).second) << r.id;
        // Only form E rows may lack a name. With 23 nameless rows among 25, two of that form do
        // have one.
        if (r.name == nullptr) {
            ++engineNamed;
            EXPECT_EQ(r.form, Form::E) << r.id;
        } else {
            EXPECT_EQ(std::strncmp(r.name, "VUSCOPE_ATTR_", 13), 0) << r.name;
            EXPECT_TRUE(names.insert(r.name).second) << r.name;
        }
    }
    EXPECT_EQ(engineNamed, 23);
    // The lookup reports an unknown identifier as null, which is what row() depends on.
    EXPECT_EQ(findIviAttributeRow(0), nullptr);
    // The std::string makes this compare characters, not the addresses of two literals.
    EXPECT_EQ(findIviAttributeRow(VUSCOPE_ATTR_POLL_INTERVAL)->name, std::string("VUSCOPE_ATTR_POLL_INTERVAL"));
}

}  // namespace
}  // namespace vuscopesdi::attributetable
