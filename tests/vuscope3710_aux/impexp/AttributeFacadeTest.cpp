/*
 * Checks how an attribute facade is constructed, read and written over an engine session, and how
 * the factory picks the facade's value type. The fixture registers a few attributes in the
 * session, puts a scriptable wrapper around it and gives the facade that wrapper plus a reader
 * that ends in the driver getter stub. Writes are verified in the engine's call log and reads in
 * the arguments the stub last received. Refusals are caught as raised reports, whose codes and
 * entries are compared.
 */
#include "impexp/importexport/AttributeFacade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "impexp/importexport/AttributeFacadeFactory.h"
#include "impexp/importexport/GetDesiredAttributeHelper.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "vuscope3710_aux/AuxTesting.h"
#include "vuscope3710_aux/impexp/DriverGetterStubAccess.h"

namespace {

using impexp::AttributeKey;

constexpr ViAttr kRange = 1250001;
constexpr ViAttr kHidden = 1250002;
constexpr ViAttr kLongName = 1250003;
constexpr ViAttr kUnsupported = 1250004;

// The engine wrapper with answers that the engine stand-in does not give.
class ScriptedWrapper : public miivi::IviWrapper {
  public:
    using IviWrapper::IviWrapper;
    // A negative setByUser forwards to the real wrapper; zero or more is returned as the answer,
    // which allows values other than VI_TRUE and VI_FALSE.
    ViBoolean attributeWasSetByUser(ViConstString channel, ViAttr id) override {
        return setByUser >= 0 ? static_cast<ViBoolean>(setByUser)
                              : IviWrapper::attributeWasSetByUser(channel, id);
    }
    // With the flag set, the call reports success but leaves *type untouched, so the caller sees
    // whatever it had put there.
    ViStatus getAttributeType(ViAttr id, ViInt32* type, ViInt32 noThrow) override {
        return leaveTypeUnfilled ? 0 : IviWrapper::getAttributeType(id, type, noThrow);
    }
    int setByUser = -1;
    bool leaveTypeUnfilled = false;
};

class AttributeFacadeTest : public auxtest::EngineSessionTest {
  protected:
    // The base class goes first because the calls below need its session vi_. The channel table is
    // built before the per-channel attribute that is used on CH0 and CH1.
    void SetUp() override {
        EngineSessionTest::SetUp();
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "CH0,CH1", VI_FALSE, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(Ivi_AddRepeatedAttributeViReal64(vi_, "Channel", kRange, "VERTICAL_RANGE", 1.0,
                                                   0, nullptr, nullptr, nullptr, 0),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kHidden, "HIDDEN", 0, IVI_VAL_HIDDEN, nullptr,
                                          nullptr, nullptr),
                  VI_SUCCESS);
        // Longer than the 255 characters that getName returns, so that the cut can be observed.
        const std::string longName(300, 'N');
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kLongName, longName.c_str(), "", 0, nullptr,
                                           nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViInt32(vi_, kUnsupported, "UNSUPPORTED", 0,
                                          IVI_VAL_NOT_SUPPORTED, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        wrapper_ = std::make_unique<ScriptedWrapper>(vi_);
    }

    // Held by pointer because the session it wraps exists only after the base class's SetUp.
    std::unique_ptr<ScriptedWrapper> wrapper_;
    auxtest::DriverGetterStub stub_;
    impexp::GetDesiredAttributeHelper reader_{auxtest::DriverGetterStub::kPath, "vuDavuv3710_"};
};

// The constructor itself raises, before a value is read or written. The reported file and line are
// compared too, so a change to what the facade reports there must be repeated here.
TEST_F(AttributeFacadeTest, AnUnavailableAttributeRaises) {
    const auto unavailable = auxtest::raised([&] {
        impexp::AttributeFacade<int> facade(*wrapper_, reader_, {kUnsupported, ""});
    });
    EXPECT_EQ(unavailable.code, static_cast<int32_t>(0xBFFA000Cu));
    EXPECT_EQ(unavailable.file, "impexp/importexport/AttributeFacade");
    EXPECT_EQ(unavailable.line, 58);
    EXPECT_EQ(unavailable.entries,
              std::vector<std::string>{"kUsageTypeAttributeId=" + std::to_string(kUnsupported) +
                                       "/uint32_t"});
}

TEST_F(AttributeFacadeTest, AChannelTheEngineRefusesRaisesWithoutRecording) {
    const auto unknownChannel = auxtest::raised([&] {
        impexp::AttributeFacade<double> facade(*wrapper_, reader_, {kRange, "CH7"});
    });
    EXPECT_EQ(unknownChannel.code, static_cast<int32_t>(0xBFFA0046u));
    EXPECT_EQ(unknownChannel.line, 64);
    EXPECT_EQ(unknownChannel.entries,
              (std::vector<std::string>{
                  "kUsageTypeAttributeId=" + std::to_string(kRange) + "/uint32_t",
                  "kUsageTypeChannelName=CH7/string"}));

    Ivi_ClearErrorInfo(vi_);  // what the engine itself recorded for the unknown channel
    // CH0 is a valid channel, so the refusal comes from this scripted result alone. The value is
    // positive as a signed status, which shows that a non-zero result is refused even when it is
    // not negative.
    IviStandIn_SetNextResult("Ivi_ValidateAttrForRepCapName", 0x3FFA0001);
    EXPECT_EQ(auxtest::raised([&] {
                  impexp::AttributeFacade<double> facade(*wrapper_, reader_, {kRange, "CH0"});
              }).code,
              static_cast<int32_t>(0xBFFA0046u));
    // The facade raises without leaving an error in the session; the clearing above makes sure
    // that zero is not masked by the CH7 case.
    EXPECT_EQ(takeErrorInfo(vi_).primary, 0);
}

TEST_F(AttributeFacadeTest, ReadsNameTypeAndUserSetting) {
    impexp::AttributeFacade<double> range(*wrapper_, reader_, {kRange, "CH1"});
    EXPECT_EQ(range.getName(), "VERTICAL_RANGE");
    EXPECT_EQ(range.getType(), 4);
    EXPECT_FALSE(range.wasSetByUser());
    range.setValue(2.0);
    EXPECT_TRUE(range.wasSetByUser());
    // Just the exact value 1 counts as set by the user: 2 and 255 are non-zero and still read as
    // false.
    for (int answer : {0, 2, 255}) {
        wrapper_->setByUser = answer;
        EXPECT_FALSE(range.wasSetByUser()) << answer;
    }
    impexp::AttributeFacade<std::string> longName(*wrapper_, reader_, {kLongName, ""});
    EXPECT_EQ(longName.getName(), std::string(255, 'N'));
}

TEST_F(AttributeFacadeTest, WritesEveryTimeWithOptionFlags1AndReadsTheDesiredValue) {
    impexp::AttributeFacade<double> range(*wrapper_, reader_, {kRange, "CH0"});
    // The same value is set twice on purpose: both calls must reach the engine, so the facade may
    // not skip a write that changes nothing.
    range.setValue(4.0);
    range.setValue(4.0);
    int writes = 0;
    // The log also holds calls to other engine functions, hence the filter by name before counting
    // and comparing.
    for (int i = 0; i < IviStandIn_CallLogSize(); ++i) {
        IviStandInCall call;
        ASSERT_TRUE(IviStandIn_CallLogEntry(i, &call));
        if (std::strcmp(call.function, "Ivi_SetAttributeViReal64") != 0) continue;
        ++writes;
        EXPECT_EQ(call.optionFlags, 1);
        EXPECT_STREQ(call.channelName, "CH0");
    }
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(range.getValue(), 4.0);
    // The read went through the driver's getter, with option 1 and the facade's channel.
    EXPECT_EQ(stub_.lastOptions(), 1);
    EXPECT_STREQ(stub_.lastChannel(), "CH0");
}

// The factory returns an untyped facade, so the casts reveal which value type it chose: double for
// the real attribute, std::string for the text one.
TEST_F(AttributeFacadeTest, TheFactoryTypesFacadesByTheEnginesCode) {
    impexp::AttributeFacadeFactory factory(*wrapper_, reader_);
    const auto range = factory.create({kRange, "CH1"});
    ASSERT_TRUE(boost::dynamic_pointer_cast<impexp::IviAttributeInterface<double>>(range));
    EXPECT_EQ(range->getKey(), (AttributeKey{kRange, "CH1"}));
    EXPECT_TRUE(boost::dynamic_pointer_cast<impexp::IviAttributeInterface<std::string>>(
        factory.create({kLongName, ""})));

    // A type query that succeeds without filling in a type gives an empty pointer, not an
    // exception. The flag is reset so that the next query reaches the engine, which fails for the
    // unregistered id 4242.
    wrapper_->leaveTypeUnfilled = true;
    EXPECT_FALSE(factory.create({kRange, "CH1"}));
    wrapper_->leaveTypeUnfilled = false;
    EXPECT_LT(auxtest::raised([&] { factory.create({4242, ""}); }).code, 0);
}

}  // namespace
