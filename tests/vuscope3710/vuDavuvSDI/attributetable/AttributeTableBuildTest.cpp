// The driver object's attribute table on the engine stand-in: what each row
// leaves in the engine and the map, the rows with rules of their own, and a
// table that stops at a failing row.
#include <gtest/gtest.h>

#include <string>

#include "vu3710API.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttributeGeneric.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/SimulateCheck.h"
#include "vuDavuvSDI/attributetable/AttributeRegistration.h"
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"
#include "vuscope3710/vuDavuvSDI/AttributeTableTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopesdi {
namespace {

using attributetable::Form;
using attributetable::IviAttributeRow;
using attributetable::iviAttributeRows;
using attributetable::Section;

// The tests build the driver object's attribute table and compare what the rows declare with what
// ends up in the driver's map and in the engine. Others then read and write single attributes to
// check defaults, limits and the recorded error. Most need buildTable first; those that define one
// attribute, register none or provoke a failing row go without it. A derived fixture repeats the
// setup on a real session, where writes reach the fake device. Expected codes are written in hex
// and turned into the signed status type here.
constexpr ViStatus code32(uint32_t code) {
    return static_cast<ViStatus>(code);
}

// Adds two lookups to the shared fixture. Both report a failed lookup as a test failure and still
// return, so one bad id does not end a loop over many rows.
class AttributeTable : public vutest::AttributeTableTest {
  protected:
    IviAttrFlags flagsOf(ViAttr id) {
        IviAttrFlags flags = 0;
        EXPECT_EQ(Ivi_GetAttributeFlags(sim_, id, &flags), VI_SUCCESS) << id;
        return flags;
    }
    std::string elaborationOf(int code) {
        vuhtl::String text;
        EXPECT_EQ(vumxlDavuvElaborations::getElaborationString(sim_, code, text), 0);
        // The characters belong to text, so they are copied before its storage is freed.
        std::string copy = text.c_str();
        text.freeStorage();
        return copy;
    }
};

TEST_F(AttributeTable, EveryRowIsRegisteredAndTheEngineFlagsAreTheRowsOwn) {
    buildTable();
    // The map must hold as many entries as the three sections have rows. An id used by two rows
    // would leave it smaller than this sum.
    const size_t defined = iviAttributeRows(Section::Table).size() +
                           iviAttributeRows(Section::Measurement).size() +
                           iviAttributeRows(Section::Device).size();
    EXPECT_EQ(driver_->attributeMap().size(), defined);
    for (Section section : {Section::Table, Section::Measurement, Section::Device}) {
        for (const IviAttributeRow& row : iviAttributeRows(section)) {
            EXPECT_NE(driver_->attributeMap().find(row.id), nullptr) << row.id;
            // Some rows exist in the driver's map alone. The engine knows nothing of them, so
            // asking it for their flags would fail.
            if (row.addedToEngine()) {
                EXPECT_EQ(flagsOf(row.id), row.engineFlags) << row.id;
            }
        }
    }
    // The loop above compares the engine with the rows, so an error in a row would pass. These
    // fixed values check a selection of rows independently.
    const std::pair<ViAttr, IviAttrFlags> flags[] = {
        {VUSCOPE_ATTR_VERTICAL_RANGE, 0x4420},
        {VUSCOPE_ATTR_P2P_ENABLED, 0x4020},
        {VUSCOPE_ATTR_HORZ_SAMPLE_RATE, 0x4024},
        {VUSCOPE_ATTR_SERIAL_NUMBER, 0x4030},
        {VUSCOPE_ATTR_SAMP_CLK_RELATIVE_DELAY, 0x4022},
        {VUSCOPE_ATTR_SIGNAL_COND_GAIN, 0x4430},
        // The measurement attributes take the flags of their objects.
        {VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, 0x4420},
        {VUSCOPE_ATTR_MEAS_LOW_REF, 0x4020},
        {VUSCOPE_ATTR_MAX_DIGITAL_GAIN, 0x4430},
    };
    for (const auto& [id, expected] : flags) EXPECT_EQ(flagsOf(id), expected) << id;
}

TEST_F(AttributeTable, RowsWithDefaultsAndRanges) {
    buildTable();
    ViInt32 poll = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(sim_, "", VUSCOPE_ATTR_POLL_INTERVAL, 0, &poll), VI_SUCCESS);
    EXPECT_EQ(poll, 1);
    // 32767 is the last accepted value and 32768 the first refused one, which fixes the upper
    // limit exactly.
    EXPECT_EQ(Ivi_SetAttributeViInt32(sim_, "", VUSCOPE_ATTR_POLL_INTERVAL, 0, 32767), VI_SUCCESS);
    EXPECT_LT(Ivi_SetAttributeViInt32(sim_, "", VUSCOPE_ATTR_POLL_INTERVAL, 0, 32768), 0);
    ViInt64 samples = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt64(sim_, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 0, &samples),
              VI_SUCCESS);
    EXPECT_EQ(samples, -1);
    ViChar source[32] = {};
    EXPECT_EQ(
        Ivi_GetAttributeViString(sim_, "", VUSCOPE_ATTR_TRIGGER_SOURCE, 0, sizeof source, source),
        VI_SUCCESS);
    EXPECT_STREQ(source, "VAL_IMMEDIATE");
    ViInt32 units = 0;
    EXPECT_EQ(Ivi_GetAttributeViInt32(sim_, "1", VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS, 0, &units),
              VI_SUCCESS);
    EXPECT_EQ(units, 1);
    // The attribute takes 0 and 1. The refusal of 2 comes between the read of the default 1 and
    // the write of 0, which must still succeed after it.
    EXPECT_LT(Ivi_SetAttributeViInt32(sim_, "1", VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS, 0, 2), 0);
    EXPECT_EQ(Ivi_SetAttributeViInt32(sim_, "1", VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS, 0, 0),
              VI_SUCCESS);
    // Engine attributes set by the table, not marked as set by the user.
    ViBoolean deferred = VI_TRUE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(sim_, "", 1050704, 0, &deferred), VI_SUCCESS);
    EXPECT_EQ(deferred, VI_FALSE);
    EXPECT_FALSE(Ivi_AttributeWasSetByUser(sim_, VI_NULL, 1050704));
}

// The size and order settings of the measurements take 0 up to the limit
// the public header states, per channel; negative or larger values fail.
TEST_F(AttributeTable, MeasurementSizesAndOrdersAreLimitedAtTheWrite) {
    buildTable();
    // The limit is a double because one of the attributes is real; the whole-number limits fit in
    // it exactly.
    struct Limit {
        ViAttr id;
        double max;
    };
    const Limit limits[] = {
        {VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, VUSCOPE_VAL_MEAS_LAST_ACQ_HISTOGRAM_SIZE_MAX},
        {VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, VUSCOPE_VAL_MEAS_VOLTAGE_HISTOGRAM_SIZE_MAX},
        {VUSCOPE_ATTR_MEAS_TIME_HISTOGRAM_SIZE, VUSCOPE_VAL_MEAS_TIME_HISTOGRAM_SIZE_MAX},
        {VUSCOPE_ATTR_MEAS_POLYNOMIAL_INTERPOLATION_ORDER, VUSCOPE_VAL_MEAS_POLYNOMIAL_INTERPOLATION_ORDER_MAX},
        {VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR, VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX},
        {VUSCOPE_ATTR_MEAS_FILTER_ORDER, VUSCOPE_VAL_MEAS_FILTER_ORDER_MAX},
        {VUSCOPE_ATTR_MEAS_FILTER_TAPS, VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.id);
        // The sampling factor is the one ViReal64 attribute in the list. The others are ViInt32
        // and must be written through the call of that type.
        const bool real = limit.id == VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR;
        const auto write = [&](double value) {
            return real ? Ivi_SetAttributeViReal64(sim_, "1", limit.id, 0, value)
                        : Ivi_SetAttributeViInt32(sim_, "1", limit.id, 0, static_cast<ViInt32>(value));
        };
        for (double accepted : {limit.max, 1.0, 0.0}) EXPECT_EQ(write(accepted), VI_SUCCESS) << accepted;
        // The refused values are one below zero, one just above the limit and one far beyond it.
        // For the real attribute, just above is limit * 1.0001; the whole-number ones use limit +
        // 1 and the largest ViInt32, which the cast can still represent.
        for (double refused : {-1.0, real ? limit.max * 1.0001 : limit.max + 1, real ? 1e300 : 2147483647.0}) {
            EXPECT_EQ(write(refused), IVI_ERROR_INVALID_VALUE) << refused;
            // The recorded error is dropped after each refusal, so that the next write starts
            // without one.
            Ivi_ClearErrorInfo(sim_);
        }
    }
    EXPECT_LE(VUSCOPE_VAL_MEAS_LAST_ACQ_HISTOGRAM_SIZE_MAX, 1 << 20) << "8 MB of bins at most";
}

TEST_F(AttributeTable, BitfilePathIsAStringTheUserCannotWrite) {
    // The attribute is defined by a call of its own that is given the path, so the test works
    // without building the table. It must still enter both the engine and the map.
    ASSERT_EQ(attributetable::defineBitfilePathAttribute(*driver_, sim_, "/data/board.lvbitx"),
              VI_SUCCESS);
    ViChar path[64] = {};
    EXPECT_EQ(
        Ivi_GetAttributeViString(sim_, "", VUSCOPE_ATTR_FPGA_BITFILE_PATH, 0, sizeof path, path),
        VI_SUCCESS);
    EXPECT_STREQ(path, "/data/board.lvbitx");
    EXPECT_EQ(flagsOf(VUSCOPE_ATTR_FPGA_BITFILE_PATH), 0x4030u);
    EXPECT_NE(driver_->attributeMap().find(VUSCOPE_ATTR_FPGA_BITFILE_PATH), nullptr);
}

TEST_F(AttributeTable, UnsupportedDelayReadFailsNamingTheAttribute) {
    buildTable();
    // Takes away whatever building the table may have recorded, so that the error examined below
    // comes from the read.
    takeError(sim_);
    ViReal64 delay = 0;
    EXPECT_EQ(Ivi_GetAttributeViReal64(sim_, "", VUSCOPE_ATTR_TRIGGER_TO_LBUS_DELAY, 0, &delay),
              code32(0xBFFA0012u));
    const vutest::RecordedError error = takeError(sim_);
    EXPECT_EQ(error.primary, code32(0xBFFA0012u));
    // The text has to contain the attribute's id as eight hex digits, which lets a caller see
    // which attribute was refused.
    EXPECT_NE(error.elaboration.find("0x00118C60"), std::string::npos) << error.elaboration;
}

TEST_F(AttributeTable, SimulationStateCannotChange) {
    buildTable();
    takeError(sim_);
    // Writing the state the session already has succeeds; the write in the other direction is the
    // one refused.
    EXPECT_EQ(Ivi_SetAttributeViBoolean(sim_, "", 1050005, 0, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViBoolean(sim_, "", 1050005, 0, VI_FALSE), code32(0xBFFA0062u));
    vutest::RecordedError error = takeError(sim_);
    EXPECT_EQ(error.primary, code32(0xBFFA0062u));
    EXPECT_EQ(error.elaboration, elaborationOf(3089));
    EXPECT_NE(error.elaboration, "");

    // A real session: asked to simulate.
    EXPECT_EQ(vuscopecommon::checkSimulateCallback(vi_, "", 1050005, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(vuscopecommon::checkSimulateCallback(vi_, "", 1050005, VI_TRUE), code32(0xBFFA0062u));
    error = takeError(vi_);
    EXPECT_EQ(error.primary, code32(0xBFFA0062u));
    EXPECT_EQ(error.elaboration, elaborationOf(3090));
    EXPECT_NE(error.elaboration, elaborationOf(3089));
}

// The engine calls the callbacks of its own attributes on a real session only.
class RealSessionAttributeTable : public AttributeTable {
  protected:
    // The flag must be set before the base setup runs, because that is where the session is
    // opened. In the tests of this fixture sim_ therefore names a real session, despite its name.
    void SetUp() override {
        simulate_ = false;
        AttributeTable::SetUp();
    }
};

TEST_F(RealSessionAttributeTable, EngineCacheSwitchLivesInTheDevice) {
    buildTable();
    EXPECT_EQ(Ivi_SetAttributeViBoolean(sim_, "", 1050004, 0, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(device(1050004), "false");
    // The value is changed in the device behind the engine's back. Reading true afterwards shows
    // that the engine asks the device and does not return the false it was given before.
    fake().setBoolean(handle(), "", 1050004, true);
    ViBoolean cache = VI_FALSE;
    EXPECT_EQ(Ivi_GetAttributeViBoolean(sim_, "", 1050004, 0, &cache), VI_SUCCESS);
    EXPECT_EQ(cache, VI_TRUE);
    // Its object resets it in the device too.
    const int resets = fake().callCount("vu3710API_ResetAttribute");
    EXPECT_EQ(driver_->attributeMap().find(1050004)->reset(VI_NULL, 0), VI_SUCCESS);
    EXPECT_EQ(fake().callCount("vu3710API_ResetAttribute"), resets + 1);
}

TEST_F(RealSessionAttributeTable, RealSessionCannotStartSimulating) {
    buildTable();
    takeError(sim_);
    // The mirror image of the simulated case: here false is the present state and passes, while
    // true is refused with message 3090.
    EXPECT_EQ(Ivi_SetAttributeViBoolean(sim_, "", 1050005, 0, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(Ivi_SetAttributeViBoolean(sim_, "", 1050005, 0, VI_TRUE), code32(0xBFFA0062u));
    EXPECT_EQ(takeError(sim_).elaboration, elaborationOf(3090));
}

TEST_F(RealSessionAttributeTable, FirmwareRevisionIsReadFromTheDevice) {
    buildTable();
    // The string is planted after the table is built, so it can only reach the caller through a
    // read from the device.
    fake().setString(handle(), "", 1050510, "FPGA 3.1");
    ViChar revision[32] = {};
    EXPECT_EQ(Ivi_GetAttributeViString(sim_, "", 1050510, 0, sizeof revision, revision),
              VI_SUCCESS);
    EXPECT_STREQ(revision, "FPGA 3.1");
}

TEST_F(AttributeTable, FailingRowEndsTheTableAndKeepsWhatCameBefore) {
    // The id is taken in the engine beforehand, so the row that wants to add it fails and the
    // build stops there.
    ASSERT_EQ(Ivi_AddAttributeViInt32(sim_, VUSCOPE_ATTR_POLL_INTERVAL, "TAKEN", 0, 0, VI_NULL,
                                      VI_NULL, VI_NULL),
              VI_SUCCESS);
    EXPECT_EQ(driver_->buildAttributeTable(sim_), code32(0xBFFA0044u));
    const auto rows = iviAttributeRows(Section::Table);
    // Pins the failing row's position, on which the counts below depend. If rows are inserted or
    // moved before it, this line fails first and explains the rest.
    ASSERT_EQ(rows[99].id, static_cast<uint32_t>(VUSCOPE_ATTR_POLL_INTERVAL));
    // Rows 0 to 99 make 100 entries, so the failing row's object is already in the map when the
    // engine refuses it.
    EXPECT_EQ(driver_->attributeMap().size(), 100u);
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_NE(driver_->attributeMap().find(rows[i].id), nullptr) << rows[i].number;
    }
    // The engine is checked up to row 98 only, because the attribute found under row 99's id is
    // the one this test added.
    for (size_t i = 0; i < 99; ++i) {
        IviAttrFlags flags = 0;
        if (rows[i].addedToEngine()) {
            EXPECT_EQ(Ivi_GetAttributeFlags(sim_, rows[i].id, &flags), VI_SUCCESS)
                << rows[i].number;
        }
    }
    IviAttrFlags flags = 0;
    // Row 100 was never reached, so neither the engine nor the map may know it.
    EXPECT_LT(Ivi_GetAttributeFlags(sim_, rows[100].id, &flags), 0);
    EXPECT_EQ(driver_->attributeMap().find(rows[100].id), nullptr);
}

TEST_F(AttributeTable, RegisteringNoObjectIsOutOfMemory) {
    takeError(sim_);
    // A null object is treated as a failed allocation: the out-of-memory status is returned and
    // recorded, and the map stays empty.
    EXPECT_EQ(driver_->registerAttribute(sim_, nullptr), code32(0xBFFF003Cu));
    EXPECT_EQ(takeError(sim_).primary, code32(0xBFFF003Cu));
    EXPECT_EQ(driver_->attributeMap().size(), 0u);
}

TEST_F(AttributeTable, FindReal64TellsMissingFromOtherType) {
    buildTable();
    vuscopecommon::iAPIAttributeGeneric<ViReal64>* object = nullptr;
    auto& map = driver_->attributeMap();
    // The three lookups cover a real attribute, an id no row has, and an id that exists with
    // another value type. The last two return different codes, so a caller can tell a wrong id
    // from a wrong type.
    EXPECT_EQ(map.findReal64(VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, object), VI_SUCCESS);
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(map.findReal64(999999, object), code32(0xBFFA000Cu));
    EXPECT_EQ(map.findReal64(VUSCOPE_ATTR_POLL_INTERVAL, object), code32(0xBFFA4001u));
}

}  // namespace
}  // namespace vuscopesdi
